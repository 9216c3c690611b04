#pragma once
// The engine's 32-bit name hash and byte hash: h = sum of c_i x i x K^i,
// modulo 2^32, with K = 0x600937.
#include "base/types.h"

constexpr u32 HASH_K = 0x600937u;

// Characters count as signed bytes. skipBlanks drops white space; upperCase
// folds 'a'..'z'. An empty or null text hashes to 0.
u32 Hash_String(const char* text, u32 skipBlanks, u32 upperCase);
// Bytes count as unsigned values plus one; 0 for no bytes.
u32 Hash_Bytes(const void* bytes, u32 length);
