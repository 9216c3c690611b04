#include "game/race/world/announcer.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/crand.h"

namespace {

std::vector<u32> Lines(u32 newLap, u32 lapCount, u32 place, u32 cheerPick, u32 placePick) {
    u32 lines[2] = {};
    const u32 n = Announcer_ChooseLapLines(newLap, lapCount, place, cheerPick, placePick, lines);
    return std::vector<u32>(lines, lines + n);
}

TEST(Announcer, LapAndPlaceLines) {
    const struct {
        u32 newLap, lapCount, place, cheerPick, placePick;
        std::vector<u32> lines;
    } cases[] = {
        {1, 3, 2, 0, 0, {198}},        // lap two starts
        {2, 3, 0, 0, 0, {201}},        // the final lap
        {1, 2, 0, 0, 0, {201}},        // a two-lap race goes straight to the final lap
        {2, 5, 1, 0, 0, {199}},        // lap three
        {3, 5, 1, 0, 0, {200}},        // lap four
        {4, 5, 1, 0, 0, {201}},
        {4, 8, 1, 0, 0, {}},           // lap five of a long race has no line
        {6, 8, 1, 0, 0, {}},
        {7, 8, 1, 0, 0, {201}},
        {3, 3, 0, 2, 1, {282, 203}},   // the winner: a cheer and a first-place call
        {3, 3, 1, 2, 2, {207}},        // second place's third line
        {3, 3, 3, 0, 0, {211}},        // fourth
        {3, 3, 4, 0, 0, {}},           // no call past fourth
        {0, 3, 0, 0, 0, {}},           // no lap done yet
        {4, 3, 0, 0, 0, {}},           // past the finish
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(c.newLap, c.lapCount, c.place, c.cheerPick, c.placePick), c.lines)
            << c.newLap << "/" << c.lapCount << " place " << c.place;
}

TEST(Announcer, TheTableNamesEveryLineOnce) {
    const AnnouncerEntry* table = Announcer_GetTable();
    EXPECT_EQ(table[0].id, ANNOUNCER_START_ENGINES);
    EXPECT_EQ(table[1].flags, 1024u);  // the go line is streamed
    for (u32 i = 0; i < ANNOUNCER_LINES; ++i) {
        const u32 expected = i < 20 ? 196 + i : 280 + (i - 20);
        EXPECT_EQ(table[i].id, expected);
    }
    // Second place has two recordings; its third id plays the second again.
    EXPECT_STREQ(table[11].file, table[10].file);
}

AnnouncerKart Kart(f32 x, f32 z, u32 exploding, u32 out = 0) {
    return {{x, 0.0f, z}, {0.0f, 0.0f, 1.0f}, out, exploding};
}

// Frames of 0.1 s until a line is said; how many frames that took (0: none
// within 200).
u32 FramesUntilALine(const std::vector<AnnouncerKart>& karts, f32* cooldown) {
    u32 lines[64];
    for (u32 frame = 1; frame <= 200; ++frame) {
        const u32 n = Announcer_Decide(karts.data(), static_cast<u32>(karts.size()), 0.1f, cooldown, lines);
        if (n > 0) {
            EXPECT_TRUE(lines[0] == ANNOUNCER_EXPLOSION_1 || lines[0] == ANNOUNCER_EXPLOSION_2);
            return frame;
        }
    }
    return 0;
}

TEST(Announcer, ExplosionsInViewAndNearAreCalledThenRest) {
    Crt_Srand(7);
    f32 cooldown = 0.0f;
    // A lone kart's own explosion can be called.
    EXPECT_GT(FramesUntilALine({Kart(0, 0, 1)}, &cooldown), 0u);
    EXPECT_EQ(cooldown, ANNOUNCER_COOLDOWN);
    // Twenty seconds of quiet after a line.
    EXPECT_EQ(FramesUntilALine({Kart(0, 0, 1)}, &cooldown), 0u);
    EXPECT_EQ(cooldown, 0.0f);
    EXPECT_GT(FramesUntilALine({Kart(0, 0, 0), Kart(0, 20, 1)}, &cooldown), 0u);  // ahead and near
    cooldown = 0.0f;
    const std::vector<AnnouncerKart> silent[] = {
        {Kart(0, 0, 0), Kart(0, 31, 1, 1)},  // the exploding kart is out and too far for itself
        {Kart(0, 0, 0), Kart(25, 5, 1, 1)},   // near but well to the side
        {Kart(0, 0, 0), Kart(0, -10, 1, 1)},  // behind the watcher; the exploding kart itself is out
        {Kart(0, 0, 0), Kart(25, 25, 0, 1)},  // nobody explodes
    };
    for (const auto& karts : silent) EXPECT_EQ(FramesUntilALine(karts, &cooldown), 0u);
}

}  // namespace
