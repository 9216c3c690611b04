/*
 * Sums characters or bytes weighted by position and a running power of HASH_K, so their order
 * matters.
 */
#include "engine/core/hash.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

u32 Hash_String(const char* text, u32 skipBlanks, u32 upperCase) {
    if (!text) return 0;
    u32 hash = 0, power = 1, index = 0;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        // Skipped before index and power advance, so "a b" hashes like "ab".
        if (skipBlanks && IsBlank(c)) continue;
        if (upperCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        ++index;
        power *= HASH_K;
        // Sign extension matters above 0x7F: 0xE9 counts as -23.
        hash += static_cast<u32>(static_cast<i32>(static_cast<i8>(c))) * index * power;
    }
    return hash;
}

u32 Hash_Bytes(const void* bytes, u32 length) {
    const u8* p = static_cast<const u8*>(bytes);
    u32 hash = 0, power = 1;
    for (u32 i = 1; i <= length; ++i) {
        power *= HASH_K;
        // Adding one makes zero bytes count.
        hash += (u32{p[i - 1]} + 1) * i * power;
    }
    return hash;
}
