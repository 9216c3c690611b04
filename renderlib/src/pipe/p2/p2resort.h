#pragma once
// Sorting records in place by an unsigned key stored in each record.
#include "base/types.h"

// Ascending by the 64-bit key at keyOffset (pointers are keys by their
// address). Nothing moves when the array is null, the key does not fit in
// the stride, or lowestKey is not below highestKey.
void PipelineResort(void* array, u32 count, u32 stride, u32 keyOffset, u64 lowestKey, u64 highestKey);
