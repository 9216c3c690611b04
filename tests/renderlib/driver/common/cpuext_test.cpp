#include <gtest/gtest.h>

#include "renderlib/driver/common/cpuext.h"

namespace {

// The tests agree with what the compiler's own detection finds.
TEST(CpuExtensions, AgreeWithTheProcessor) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    EXPECT_EQ(CpuHasMMX(), __builtin_cpu_supports("mmx") ? 1 : 0);
    EXPECT_EQ(CpuHasSSE2(), __builtin_cpu_supports("sse2") ? 1 : 0);
    // SSE counts when either SSE or SSE2 is reported.
    EXPECT_EQ(CpuHasSSE(), __builtin_cpu_supports("sse") || __builtin_cpu_supports("sse2") ? 1 : 0);
#else
    EXPECT_EQ(CpuHasMMX(), 0);
    EXPECT_EQ(CpuHasSSE(), 0);
    EXPECT_EQ(CpuHasSSE2(), 0);
    EXPECT_EQ(CpuHas3DNow(), 0);
#endif
}

}  // namespace
