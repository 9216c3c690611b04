#pragma once
// The data cache: converted files kept under "Data\Cache" in 2^b folders,
// named after the hash of their logical name.
#include "base/types.h"

constexpr u32 CACHE_DEFAULT_FOLDER_BITS = 6;

// Sets the folder bits (at most 16) and creates "Data\Cache", its folders
// and their platform folders; folders that exist are fine.
void Cache_Init(u32 bits);
// "Cache\ff\hhhhhhhh.ext" (or without ".ext" for a null format), with the
// folder the top bits of Hash_String(name, 0, 1) and the hash in eight hex
// digits; with withDataPrefix, "Data\" in front. 0 (and out empty) when it
// does not fit in capacity.
u32 Cache_MakePath(char* out, u32 capacity, const char* name, u32 withDataPrefix, const char* extFormat, ...)
    __attribute__((format(printf, 5, 6)));
// 1 when the cache file must be rebuilt: never while archives are mounted;
// always when the cache file does not open; otherwise when it was written
// before the source. 0 when the source does not open.
u32 Cache_IsStale(const char* source, const char* cache);
