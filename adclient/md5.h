#pragma once
// MD5 digests and their text form (32 lowercase hexadecimal digits).
#include "base/types.h"

constexpr u32 ADC_MD5_SIZE = 16;
constexpr u32 ADC_MD5_HEX_CAPACITY = 33;

// An incremental digest.
struct Md5Context {
    alignas(8) u8 state[512];  // the cipher library's hash state
};

void Md5_Init(Md5Context* context);
void Md5_Process(Md5Context* context, const void* data, u32 length);
void Md5_Done(Md5Context* context, u8 (&digest)[ADC_MD5_SIZE]);

void Md5_Digest(const void* data, u32 length, u8 (&digest)[ADC_MD5_SIZE]);
// The digest's bytes as "%02x" each.
void Md5_Hex(const u8 (&digest)[ADC_MD5_SIZE], char (&out)[ADC_MD5_HEX_CAPACITY]);
