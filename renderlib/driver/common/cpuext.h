#pragma once
// Instruction-set extensions of the processor; each test gives 1 or 0.
#include "base/types.h"

i32 CpuHasMMX();
// Also 1 for a processor that reports SSE2 without the SSE bit.
i32 CpuHasSSE();
i32 CpuHasSSE2();
i32 CpuHas3DNow();
