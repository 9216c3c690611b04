#pragma once
// Lookup tables for fast square roots. Entry i stands for the float whose bit
// pattern is that of 1.0 with bits 14 to 23 replaced by the ten bits of i
// (i below 512 covers [0.5, 1.0), from 512 [1.0, 2.0)); it holds bits 13 to 22
// of the result, or 0x7fe000 when the result is exactly 1.0. Each table is
// filled on first request.
#include "base/types.h"

constexpr int kSqrtTableSize = 1024;
constexpr u32 kSqrtTableMask = 0x7fe000;

struct SqrtTables {
    // Of 1 / sqrt(x).
    // No step of the game uses this; tests do.
    static const u32* inverseSqrt();
    // Of sqrt(x).
    static const u32* sqrt();
};
