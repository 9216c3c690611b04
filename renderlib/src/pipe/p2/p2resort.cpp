/*
 * Sorts in two passes: a radix exchange on the key bits, from the highest key's top bit down,
 * brings records close to their place, and an insertion sort over the whole array finishes the
 * short runs left behind. Both passes move whole records by swapping bytes and need no heap
 * memory. Equal keys may change their relative order.
 */
#include "renderlib/src/pipe/p2/p2resort.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Runs of this many records or fewer are left to the insertion sort.
constexpr u32 SmallRun = 5;

class Records {
public:
    Records(void* array, u32 stride, u32 keyOffset)
        : base_(static_cast<u8*>(array)), stride_(stride), keyOffset_(keyOffset) {}

    u64 Key(u32 index) const {
        u64 key;
        std::memcpy(&key, base_ + static_cast<std::size_t>(index) * stride_ + keyOffset_, sizeof(key));
        return key;
    }

    void Swap(u32 a, u32 b) {
        if (a == b) return;
        u8* first = base_ + static_cast<std::size_t>(a) * stride_;
        std::swap_ranges(first, first + stride_, base_ + static_cast<std::size_t>(b) * stride_);
    }

private:
    u8* base_;
    u32 stride_;
    u32 keyOffset_;
};

// Splits [begin, end) into keys with the bit clear, then set; returns the
// first of the second part.
u32 Partition(Records& records, u32 begin, u32 end, u64 bit) {
    // Keys 5, 2, 7, 1 with bit 4 become 1, 2, 7, 5 after one swap, and the result is 2.
    u32 front = begin;
    u32 back = end;
    for (;;) {
        while (front < back && !(records.Key(front) & bit)) ++front;
        while (front < back && (records.Key(back - 1) & bit)) --back;
        if (front >= back) return front;
        records.Swap(front, back - 1);
    }
}

void RadixExchange(Records& records, u32 count, u64 highestKey) {
    struct Run {
        u32 begin;
        u32 end;
        u64 bit;
    };
    // Each level pushes at most one run besides the one it continues with.
    Run stack[2 * 64 + 2];
    u32 depth = 0;
    // highestKey is above lowestKey and therefore not zero, so the shift stays within 0 to 63. A
    // highest key of 12 starts at bit 8.
    stack[depth++] = Run{0, count, u64{1} << (63 - std::countl_zero(highestKey))};
    while (depth > 0) {
        const Run run = stack[--depth];
        const u32 split = Partition(records, run.begin, run.end, run.bit);
        const u64 next = run.bit >> 1;
        if (next == 0) continue;
        if (split - run.begin > SmallRun) stack[depth++] = Run{run.begin, split, next};
        if (run.end - split > SmallRun) stack[depth++] = Run{split, run.end, next};
    }
}

void InsertionSort(Records& records, u32 count) {
    u32 smallest = 0;
    for (u32 i = 1; i < count; ++i)
        if (records.Key(i) < records.Key(smallest)) smallest = i;
    records.Swap(0, smallest);
    // The smallest key already sits at index 0 and stops the inner loop there, which is why j
    // needs no lower bound and the loop can start at 2.
    for (u32 i = 2; i < count; ++i)
        for (u32 j = i; records.Key(j - 1) > records.Key(j); --j) records.Swap(j - 1, j);
}

}  // namespace

void PipelineResort(void* array, u32 count, u32 stride, u32 keyOffset, u64 lowestKey, u64 highestKey) {
    if (!array || static_cast<u64>(keyOffset) + sizeof(u64) > stride || lowestKey >= highestKey) return;
    Records records(array, stride, keyOffset);
    if (count > SmallRun) RadixExchange(records, count, highestKey);
    if (count >= 2) InsertionSort(records, count);
}
