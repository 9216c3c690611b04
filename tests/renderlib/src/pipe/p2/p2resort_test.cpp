/*
 * Checks PipelineResort, which sorts fixed-size records in place by a 64-bit key at a given
 * offset. Scrambled builds repeatable input in which each payload is the record's starting index,
 * and Sort passes the layout of Record with a lowest key of 0. Results are compared with the
 * standard sort or with the untouched input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "renderlib/src/pipe/p2/p2resort.h"

namespace {

struct Record {
    u32 payload;
    u32 pad;
    u64 key;
};

std::vector<Record> Scrambled(u32 count, u64 spread) {
    std::vector<Record> records;
    // The state depends on count alone, so a second call with the same arguments rebuilds the same
    // records. The shift drops the generator's weak low bits and keeps keys below 2^53, even with
    // the widest spread.
    u64 state = 0x9E3779B97F4A7C15ull ^ count;
    for (u32 i = 0; i < count; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        records.push_back(Record{i, 0, (state >> 11) % spread});
    }
    return records;
}

void Sort(std::vector<Record>& records, u64 highest) {
    PipelineResort(records.data(), static_cast<u32>(records.size()), sizeof(Record), offsetof(Record, key), 0, highest);
}

TEST(Resort, SortsAscendingWhateverTheCount) {
    const struct {
        u32 count;
        u64 spread;
    } cases[] = {{0, 10}, {1, 10}, {2, 10}, {5, 10}, {6, 10}, {7, 3}, {40, 1000}, {200, 50}, {300, UINT64_MAX}};
    for (const auto& c : cases) {
        std::vector<Record> records = Scrambled(c.count, c.spread);
        std::vector<Record> expected = records;
        // Only keys are compared with this result, so the test does not demand any order among
        // records with equal keys.
        std::stable_sort(expected.begin(), expected.end(), [](const Record& a, const Record& b) { return a.key < b.key; });
        Sort(records, UINT64_MAX);
        ASSERT_EQ(records.size(), expected.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].key, expected[i].key) << c.count << " at " << i;
        }
        // The records move whole: each payload still travels with its key.
        std::vector<Record> original = Scrambled(c.count, c.spread);
        for (const Record& r : records) EXPECT_EQ(original[r.payload].key, r.key);
    }
}

TEST(Resort, KeysAboveTheHighestStillEndSorted) {
    // Keys range up to 2^20 - 1, far past the bound of 255 given below. The bound may therefore
    // guide the sort but must not limit what gets ordered.
    std::vector<Record> records = Scrambled(50, 1u << 20);
    Sort(records, 255);
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.key < b.key; }));
}

TEST(Resort, RefusedArgumentsLeaveTheArray) {
    const std::vector<Record> original = Scrambled(20, 100);
    std::vector<Record> records = original;
    // A lowest key equal to the highest leaves no range, so the call is refused.
    PipelineResort(records.data(), 20, sizeof(Record), offsetof(Record, key), 5, 5);
    // The key would take bytes 12 to 19 of a 16-byte record.
    PipelineResort(records.data(), 20, sizeof(Record), 12, 0, UINT64_MAX);  // key runs past the record
    PipelineResort(nullptr, 20, sizeof(Record), offsetof(Record, key), 0, UINT64_MAX);
    // Payloads start as 0 to 19 in order, so a single moved record shows up even where keys are
    // equal.
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].payload, original[i].payload);
}

}  // namespace
