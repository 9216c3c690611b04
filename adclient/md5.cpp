/*
 * Wraps the cipher library's MD5 so that callers hold a plain byte buffer instead of its
 * hash_state; a digest runs Init, then Process as often as needed, then Done, and Md5_Digest does
 * all three for a single block.
 */
#include "adclient/md5.h"

#include <tomcrypt.h>

#include <cstdio>

static_assert(sizeof(hash_state) <= sizeof(Md5Context::state), "the digest state must fit its context");

void Md5_Init(Md5Context* context) { md5_init(reinterpret_cast<hash_state*>(context->state)); }

void Md5_Process(Md5Context* context, const void* data, u32 length) {
    md5_process(reinterpret_cast<hash_state*>(context->state), static_cast<const unsigned char*>(data), length);
}

void Md5_Done(Md5Context* context, u8 (&digest)[ADC_MD5_SIZE]) {
    md5_done(reinterpret_cast<hash_state*>(context->state), digest);
}

void Md5_Digest(const void* data, u32 length, u8 (&digest)[ADC_MD5_SIZE]) {
    Md5Context context;
    Md5_Init(&context);
    Md5_Process(&context, data, length);
    Md5_Done(&context, digest);
}

void Md5_Hex(const u8 (&digest)[ADC_MD5_SIZE], char (&out)[ADC_MD5_HEX_CAPACITY]) {
    // Each step writes two digits and a terminator that the next step overwrites; the last one
    // lands in out[32].
    for (u32 i = 0; i < ADC_MD5_SIZE; ++i) std::snprintf(out + 2 * i, 3, "%02x", digest[i]);
}
