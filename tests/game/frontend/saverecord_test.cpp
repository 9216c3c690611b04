/*
 * Saves a game's progress and volumes into a byte record, reads them back and checks the record
 * against a stored one. The fixture sets up the shared game state and context, Build turns them
 * into a record with both checksums filled in, and Restore writes a record back into them. The
 * remaining tests call the conversion, checksum and text functions directly, so they need no
 * fixture. Byte offsets written as plain numbers tie these tests to the record's layout, so moving
 * a field means changing them and the stored file together.
 */
#include "game/frontend/saverecord.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/appframe.h"
#include "base/endian.h"
#include "context_fixture.h"
#include "game/frontend/gamestate_internal.h"

namespace {

// A game with four cups, three classes and six entries open by stars.
class SaveRecordTest : public ContextTest {
protected:
    // The cup and class counts are the limits that restoring applies, so they have to be set
    // before a record is read. The entry count is no such limit for the flags: entry 23 is set and
    // read back although only six entries are counted here.
    void SetUp() override {
        ContextTest::SetUp();
        GameState().data.cupCount = 4;
        GameState().data.engineCount = 3;
        Context().entryCount = 6;
    }

    // Stars 1234, cups 3, 2, 1, three classes, flag A of entries 0, 5 and
    // 23, the time unlock of entries 1 and 2, effects at half and music full.
    void FixedState() {
        Progress_SetStars(1234);
        Progress_SetCupsUnlocked(0, 3);
        Progress_SetCupsUnlocked(1, 2);
        Progress_SetCupsUnlocked(2, 1);
        Progress_SetEngineClassesUnlocked(3);
        for (i32 entry : {0, 5, 23}) Progress_SetFlagA(entry, 1);
        for (i32 entry : {1, 2}) Progress_SetTimeUnlock(entry, 1);
        Context().effectsVolume = 0.5f;
        Context().musicVolume = 1.0f;
    }

    // The header checksum goes in before the total because the total covers the header, stored
    // checksum included. In the other order the total would already be stale when the header
    // changed.
    static std::vector<u8> Build() {
        std::vector<u8> record(SAVE_RECORD_BYTES, 0);
        SaveRecord_Build(record.data(), record.data() + SAVE_PROGRESS_OFFSET, record.data() + SAVE_OPTIONS_OFFSET);
        SaveRecord_SetHeaderChecksum(record.data());
        SaveRecord_SetChecksum(record.data());
        return record;
    }

    // Restoring does not depend on the checksums: the range test passes a record in which they
    // were left at zero, and its values are still applied. A caller who wants a damaged record
    // refused has to run the two checks first.
    static void Restore(const std::vector<u8>& record) {
        SaveRecord_Restore(record.data(), record.data() + SAVE_PROGRESS_OFFSET, record.data() + SAVE_OPTIONS_OFFSET);
    }
};

TEST_F(SaveRecordTest, AFixedStateGivesTheGoldenRecord) {
    FixedState();
    std::vector<u8> record = Build();
    // The time stamp is the 24-character date text, a line feed and zeros.
    const std::string stamp(reinterpret_cast<const char*>(record.data()));
    const std::string shape = "Aaa Aaa #9 99:99:99 9999\n";  // A upper, a lower, 9 digit, # digit or blank
    // The loop below indexes the stamp by the shape's length, so a wrong length has to end the
    // test here.
    ASSERT_EQ(stamp.size(), shape.size()) << stamp;
    for (size_t i = 0; i < shape.size(); ++i) {
        const char c = stamp[i], want = shape[i];
        const bool fits = want == 'A'   ? std::isupper(c)
                          : want == 'a' ? std::islower(c)
                          : want == '9' ? std::isdigit(c)
                          : want == '#' ? c == ' ' || std::isdigit(c)
                                        : c == want;
        EXPECT_TRUE(fits) << stamp << " at " << i;
    }
    // Without the moment of saving, the record is byte for byte the one laid
    // out by hand from the record's table (fixtures/game/save-golden.bin).
    std::memset(record.data(), 0, 68);
    // Both checksums were computed over the time stamp just cleared, so they are computed again,
    // header first, before the comparison with the stored file.
    SaveRecord_SetHeaderChecksum(record.data());
    SaveRecord_SetChecksum(record.data());
    std::ifstream file(ORX_SOURCE_DIR "/tests/fixtures/game/save-golden.bin", std::ios::binary);
    const std::vector<u8> golden{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(record, golden);
    EXPECT_EQ(SaveRecord_CheckHeader(golden.data()), 1u);
    EXPECT_EQ(SaveRecord_CheckTotal(golden.data()), 1u);
}

TEST_F(SaveRecordTest, EveryFieldComesBack) {
    struct State {
        const char* name;
        u32 stars;
        u32 cups[3];
        u32 classes;
        u32 maskA, maskB;
        f32 effects, music;
    };
    // The volumes are whole 255ths because they are stored as bytes: 0.5 would come back as
    // 128/255. Bit e of a mask stands for entry e, so 0x00800021 is entries 0, 5 and 23. The
    // emptiest state still has one class, since a stored zero is restored as one.
    const State states[] = {
        {"fixed", 1234, {3, 2, 1}, 3, 0x00800021u, 0x6u, 128.0f / 255.0f, 1.0f},
        {"every flag", 9999, {4, 4, 4}, 2, 0x00FFFFFFu, 0x00FFFFFFu, 0.0f, 48.0f / 255.0f},
        {"nothing", 0, {0, 0, 0}, 1, 0, 0, 1.0f, 0.0f},
    };
    for (const State& s : states) {
        GameState_Clear();
        GameState().data.cupCount = 4;
        Progress_SetStars(s.stars);
        for (i32 c = 0; c < 3; ++c) Progress_SetCupsUnlocked(c, s.cups[c]);
        Progress_SetEngineClassesUnlocked(s.classes);
        for (i32 e = 0; e < 24; ++e) {
            Progress_SetFlagA(e, (s.maskA >> e) & 1);
            Progress_SetTimeUnlock(e, (s.maskB >> e) & 1);
        }
        Context().effectsVolume = s.effects;
        Context().musicVolume = s.music;
        const std::vector<u8> record = Build();
        EXPECT_EQ(LE_ReadU32(&record[108]), s.maskA) << s.name;
        EXPECT_EQ(LE_ReadU32(&record[172]), s.maskB) << s.name;

        // Wiping the state, and setting both volumes to 0.25, which no row uses, means that a
        // field the restore skipped shows up as a mismatch instead of keeping its value from
        // before the save. The cup count is set again because restored cups are limited by it.
        GameState_Clear();
        GameState().data.cupCount = 4;
        Context().effectsVolume = Context().musicVolume = 0.25f;
        Restore(record);
        EXPECT_EQ(Progress_GetStars(), s.stars) << s.name;
        for (i32 c = 0; c < 3; ++c) EXPECT_EQ(Progress_GetCupsUnlocked(c), s.cups[c]) << s.name;
        EXPECT_EQ(Progress_GetEngineClassesUnlocked(), s.classes) << s.name;
        for (i32 e = 0; e < 24; ++e) {
            EXPECT_EQ(Progress_GetFlagA(e), (s.maskA >> e) & 1) << s.name << " entry " << e;
            EXPECT_EQ(Progress_GetTimeUnlock(e), (s.maskB >> e) & 1) << s.name << " entry " << e;
        }
        EXPECT_FLOAT_EQ(Context().effectsVolume, s.effects) << s.name;
        EXPECT_FLOAT_EQ(Context().musicVolume, s.music) << s.name;
    }
}

TEST_F(SaveRecordTest, OutOfRangeValuesAreLimitedOnRestore) {
    std::vector<u8> record(SAVE_RECORD_BYTES, 0);
    const struct {
        u32 offset, value;
    } fields[] = {{144, 50000}, {152, 99}, {164, 0xFFFFFFFFu}, {168, 0xFFFFFFFFu}, {120, 0xFFFF}};
    // Only these words differ from zero. The 99 cups are cut to the four of the set-up and the
    // class count of all ones to its three, while 50000 stars stop at GAME_MAX_STARS.
    for (const auto& f : fields) LE_WriteU32(&record[f.offset], f.value);
    Restore(record);
    EXPECT_EQ(Progress_GetStars(), GAME_MAX_STARS);
    EXPECT_EQ(Progress_GetCupsUnlocked(0), 4u);
    EXPECT_EQ(Progress_GetEngineClassesUnlocked(), 3u);
    EXPECT_EQ(Progress_GetFlagA(23), 1u);
    EXPECT_EQ(Context().effectsVolume, 1.0f);
    LE_WriteU32(&record[164], 0);  // no class at all: the first stays open
    Restore(record);
    EXPECT_EQ(Progress_GetEngineClassesUnlocked(), 1u);
}

TEST(SaveRecordVolumes, StoredAsBytesThatSaveBackAsThemselves) {
    const struct {
        f32 volume;
        u32 byte;
    } cases[] = {{1.0f, 255}, {0.5f, 128}, {0.0f, 0}, {0.0625f, 16}, {-0.5f, 0}, {1.5f, 255}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(SaveRecord_VolumeByte(c.volume), c.byte) << c.volume;
    EXPECT_EQ(SaveRecord_ByteVolume(255), 1.0f);
    // Rounding up makes this delicate: a product just above k through float error would become k +
    // 1, and the volume would creep up with each save and load.
    for (u32 k = 0; k < 256; ++k) EXPECT_EQ(SaveRecord_VolumeByte(SaveRecord_ByteVolume(k)), k);
    // Rounding up keeps a restored volume at or just above its sixteenth, which the sound options
    // need because they snap down to the grid after a step. From 128/255 a step up lands on
    // 0.5625; from 127/255 it would reach about 0.5605 and snap back to 0.5.
    for (u32 sixteenth = 0; sixteenth <= 16; ++sixteenth) {
        const u32 byte = SaveRecord_VolumeByte(static_cast<f32>(sixteenth) / 16.0f);
        EXPECT_EQ(byte, static_cast<u32>(std::ceil(sixteenth * 255.0 / 16.0))) << sixteenth;
    }
}

TEST(SaveRecordChecksums, OneChangedByteFailsItsBlock) {
    std::ifstream file(ORX_SOURCE_DIR "/tests/fixtures/game/save-golden.bin", std::ios::binary);
    const std::vector<u8> golden{std::istreambuf_iterator<char>(file), {}};
    // A file that cannot be opened gives an empty vector, and the loop would then index past its
    // end.
    ASSERT_EQ(golden.size(), SAVE_RECORD_BYTES);
    for (u32 at = 0; at < SAVE_RECORD_BYTES; ++at) {
        // Each round starts from a fresh copy, so exactly one byte is wrong. The total must notice
        // it anywhere, even in the stored checksums, while the header check must notice only bytes
        // below SAVE_HEADER_BYTES.
        std::vector<u8> record = golden;
        record[at] ^= 0x01;
        EXPECT_EQ(SaveRecord_CheckTotal(record.data()), 0u) << at;
        EXPECT_EQ(SaveRecord_CheckHeader(record.data()), at >= SAVE_HEADER_BYTES ? 1u : 0u) << at;
    }
}

TEST(SaveRecordInfo, ATranslationIsAFormatOnlyForOneInteger) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Stars: %d", "Stars: 42"}, {"%5d stars", "   42 stars"}, {"%-4i|", "42  |"},   {"%.3u", "042"},
        {"No format", "No format"}, {"%s stars", "%s stars"},      {"%d of %d", "%d of %d"}, {"%n", "%n"},
        {"100%", "100%"},           {"%ld", "%ld"},                {"%d%%", "%d%%"},
    };
    for (const auto& c : cases) {
        char out[64];
        SaveRecord_FormatInfo(out, sizeof out, c.text, 42);
        EXPECT_STREQ(out, c.shown) << c.text;
    }
}

// The slot's date in the player's language: English keeps the stored text
// in capitals, the others show the date in figures in their own order.
TEST(SaveRecordInfo, TheSlotDateIsShownInTheLanguage) {
    const struct {
        const char* stored;
        u32 language;
        const char* shown;
    } cases[] = {
        {"Mon Dec  1 21:05:09 2026\n", APP_LANGUAGE_ENGLISH, "MON DEC  1 21:05:09 2026"},
        {"Mon Dec  1 21:05:09 2026\n", APP_LANGUAGE_GERMAN, "01.12.2026 21:05"},
        {"Tue Mar 17 08:30:00 2026\n", APP_LANGUAGE_FRENCH, "17/03/2026 08:30"},
        {"Tue Mar 17 08:30:00 2026\n", APP_LANGUAGE_SPANISH, "17/03/2026 08:30"},
        {"Tue Mar 17 08:30:00 2026\n", APP_LANGUAGE_ITALIAN, "17/03/2026 08:30"},
        {"not a date", APP_LANGUAGE_GERMAN, "NOT A DATE"},
        {"Mon Foo  1 21:05:09 2026", APP_LANGUAGE_FRENCH, "MON FOO  1 21:05:09 2026"},
    };
    for (const auto& c : cases) {
        char out[64];
        SaveRecord_FormatTime(out, sizeof out, c.stored, c.language);
        EXPECT_STREQ(out, c.shown) << c.stored << " " << c.language;
    }
}

}  // namespace
