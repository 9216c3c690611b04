#pragma once
// The C runtime's random generator, reproduced so that runs repeat exactly on
// every platform: state = state * 214013 + 2531011, result = bits 16-30.
#include "base/types.h"

constexpr int CRT_RAND_MAX = 32767;

int Crt_Rand();
void Crt_Srand(u32 seed);
