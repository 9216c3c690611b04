#include "renderlib/driver/common/cpuext.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

constexpr u32 ExtendedLeaves = 0x80000000u;

// EDX of the leaf, or 0 when the processor has no such leaf (or no CPUID:
// the highest leaf is then reported as 0).
u32 CpuidEdx(u32 leaf) {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (static_cast<u32>(__get_cpuid_max(leaf & ExtendedLeaves, nullptr)) < leaf) return 0;
    __cpuid(leaf, eax, ebx, ecx, edx);
    return edx;
#else
    (void)leaf;
    return 0;
#endif
}

}  // namespace

i32 CpuHasMMX() { return (CpuidEdx(1) & 0x800000u) ? 1 : 0; }

i32 CpuHasSSE() { return (CpuidEdx(1) & 0x6000000u) ? 1 : 0; }

i32 CpuHasSSE2() { return (CpuidEdx(1) & 0x4000000u) ? 1 : 0; }

i32 CpuHas3DNow() { return (CpuidEdx(ExtendedLeaves + 1) & 0x80000000u) ? 1 : 0; }
