/*
 * Turns progress and volumes into a save record and back, and draws the record's summary on
 * screen. Progress is written twice: SaveRecord_DrawInfo reads the copy in the header, while
 * SaveRecord_Restore takes the one in the progress block. SaveRecord_Build sets no checksum; the
 * caller must do that after the last change to the bytes a sum covers. SaveRecord_Restore tests no
 * checksum either, so the check functions belong before it.
 */
#include "game/frontend/saverecord.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/appframe.h"
#include "base/endian.h"
#include "base/format.h"
#include "engine/core/hash.h"
#include "engine/core/language.h"
#include "engine/core/savegame.h"
#include "engine/core/text.h"
#include "engine/draw/font.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"

namespace {

// Header fields.
constexpr u32 kTimer = 64;
// These offsets are the file's layout: moving one makes existing saves read wrongly.
constexpr u32 kStars = 80;
// One word per engine class at 88, 92 and 96; a fourth would run into kClasses at 100.
constexpr u32 kCups = 88;
constexpr u32 kClasses = 100;
constexpr u32 kUnlocked = 104;
constexpr u32 kMaskA = 108;
constexpr u32 kMaskB = 112;
// Progress fields, from the progress block.
constexpr u32 kProgressStars = 0;
// Again three words, at 8, 12 and 16, with the class count right behind them at 20.
constexpr u32 kProgressCups = 8;
constexpr u32 kProgressClasses = 20;
constexpr u32 kProgressMaskA = 24;
constexpr u32 kProgressMaskB = 28;
// Options fields, from the options block.
constexpr u32 kEffects = 0;
constexpr u32 kMusic = 4;

// One bit per entry in a 32-bit mask, so this can't grow past 32.
constexpr u32 kFlagEntries = 24;
// 1 / 255, so byte 255 reads back as full volume.
constexpr f32 kByteToVolume = 0.003921569f;
constexpr u8 kInfoColour[4] = {255, 220, 0, 255};

// The sum of three hashes, which may wrap round in 32 bits. The last stretch stops at the total
// checksum, so the stored value is not part of its own sum.
u32 BlockHashes(const u8* record) {
    return Hash_Bytes(record, SAVE_HEADER_BYTES) +
           Hash_Bytes(record + SAVE_OPTIONS_OFFSET, SAVE_PROGRESS_OFFSET - SAVE_OPTIONS_OFFSET) +
           Hash_Bytes(record + SAVE_PROGRESS_OFFSET, SAVE_CHECKSUM_OFFSET - SAVE_PROGRESS_OFFSET);
}

void DrawFormatted(BitmapFont* font, f32 x, f32 y, const char* key, u32 value) {
    char text[TEXT_LINE_CAPACITY], line[TEXT_LINE_CAPACITY];
    Text_Get(key, 0, text, sizeof text);
    SaveRecord_FormatInfo(line, sizeof line, text, static_cast<i32>(value));
    // The finished line goes through "%s", so a percent sign left in a translation is printed and
    // not taken as a format.
    Font_Printf(font, x, y, "%s", line);
}

}  // namespace

u32 SaveRecord_VolumeByte(f32 volume) {
    // Just under the whole number before rounding up, so that a volume read
    // back from byte k (k / 255 in float) is stored as k again.
    const f32 scaled = std::ceil(volume * 255.0f - 0.001f);
    // Written as a negated test so that a NaN also gives 0 and never reaches the cast.
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255u : static_cast<u32>(scaled);
}

// A word above 255 (a file this game did not write) is full volume.
f32 SaveRecord_ByteVolume(u32 byte) { return static_cast<f32>(byte < 255 ? byte : 255) * kByteToVolume; }

// A translation is a format only when it is exactly one integer's: it can
// never read arguments it was not given.
void SaveRecord_FormatInfo(char* out, u32 capacity, const char* text, i32 value) {
    // Walks over one conversion: flags, width, precision, then the letter. "%5d stars" is used as
    // a format, while "%s", "100%%" and "%d of %d" are copied as they stand.
    const char* percent = std::strchr(text, '%');
    bool single = percent != nullptr;
    if (single) {
        // The loop below needs its own test for the end of the text, because strchr also finds the
        // closing zero of the flag list.
        const char* c = percent + 1;
        while (*c && std::strchr("-+ 0#", *c)) ++c;
        while (*c >= '0' && *c <= '9') ++c;
        if (*c == '.') {
            ++c;
            while (*c >= '0' && *c <= '9') ++c;
        }
        // The search for a second percent sign starts at the conversion letter, so one anywhere
        // later makes the text plain.
        single = (*c == 'd' || *c == 'i' || *c == 'u') && !std::strchr(c, '%');
    }
    if (single) Fmt_Print(out, capacity, text, value);
    else Fmt_Copy(out, capacity, text);
}

// Writes only the named fields; bytes between them keep what the caller's buffers held, and the
// checksums cover those bytes too.
void SaveRecord_Build(u8* header, u8* progress, u8* options) {
    // The date text must end before the timer at 64, which is written next.
    Time_GetDateString(reinterpret_cast<char*>(header));
    LE_WriteU32(header + kTimer, Time_GetMilliseconds());
    LE_WriteU32(header + kStars, Progress_GetStars());
    for (u32 c = 0; c < GAME_ENGINE_CLASSES; ++c) {
        const u32 cups = Progress_GetCupsUnlocked(static_cast<i32>(c));
        LE_WriteU32(header + kCups + 4 * c, cups);
        LE_WriteU32(progress + kProgressCups + 4 * c, cups);
    }
    // Kept in the header only, for the summary: on a restore the count follows again from the
    // stars and flags.
    LE_WriteU32(header + kUnlocked, Progress_CountUnlocked());
    LE_WriteU32(header + kClasses, Progress_GetEngineClassesUnlocked());
    // Entry i sets bit i, so entries 0 and 3 alone give 9. Any flag other than 0 is saved as 1.
    u32 maskA = 0, maskB = 0;
    for (u32 i = 0; i < kFlagEntries; ++i) {
        if (Progress_GetFlagA(static_cast<i32>(i))) maskA |= 1u << i;
        if (Progress_GetTimeUnlock(static_cast<i32>(i))) maskB |= 1u << i;
    }
    LE_WriteU32(header + kMaskA, maskA);
    LE_WriteU32(header + kMaskB, maskB);
    LE_WriteU32(progress + kProgressMaskA, maskA);
    LE_WriteU32(progress + kProgressMaskB, maskB);
    LE_WriteU32(progress + kProgressStars, Progress_GetStars());
    LE_WriteU32(progress + kProgressClasses, Progress_GetEngineClassesUnlocked());
    const GameContext* context = Game_GetContext();
    // Without a context both volumes are saved as 0.
    const f32 music = context ? context->musicVolume : 0.0f;
    const f32 effects = context ? context->effectsVolume : 0.0f;
    LE_WriteU32(options + kMusic, SaveRecord_VolumeByte(music));
    LE_WriteU32(options + kEffects, SaveRecord_VolumeByte(effects));
}

u32 SaveRecord_SetHeaderChecksum(u8* record) {
    // The hash stops right before the field it is stored in, so writing the sum does not change
    // it.
    const u32 sum = Hash_Bytes(record, SAVE_HEADER_CHECKSUM_OFFSET);
    LE_WriteU32(record + SAVE_HEADER_CHECKSUM_OFFSET, sum);
    return sum;
}

u32 SaveRecord_CheckHeader(const u8* header) {
    return LE_ReadU32(header + SAVE_HEADER_CHECKSUM_OFFSET) == Hash_Bytes(header, SAVE_HEADER_CHECKSUM_OFFSET);
}

void SaveRecord_SetChecksum(u8* record) { LE_WriteU32(record + SAVE_CHECKSUM_OFFSET, BlockHashes(record)); }

u32 SaveRecord_CheckTotal(const u8* record) { return LE_ReadU32(record + SAVE_CHECKSUM_OFFSET) == BlockHashes(record); }

// The header is not used. Stars, cups and classes go through the Progress setters, which cut
// values that are too large; the cup limit comes from the game data, so that must be loaded first.
void SaveRecord_Restore(const u8*, const u8* progress, const u8* options) {
    Progress_SetStars(LE_ReadU32(progress + kProgressStars));
    for (u32 c = 0; c < GAME_ENGINE_CLASSES; ++c) {
        Progress_SetCupsUnlocked(static_cast<i32>(c), LE_ReadU32(progress + kProgressCups + 4 * c));
    }
    // A game always has its first class open; a record holding none is not
    // one this game wrote.
    const u32 classes = LE_ReadU32(progress + kProgressClasses);
    Progress_SetEngineClassesUnlocked(classes == 0 ? 1 : classes);
    const u32 maskA = LE_ReadU32(progress + kProgressMaskA), maskB = LE_ReadU32(progress + kProgressMaskB);
    for (u32 i = 0; i < kFlagEntries; ++i) {
        Progress_SetFlagA(static_cast<i32>(i), (maskA >> i) & 1);
        Progress_SetTimeUnlock(static_cast<i32>(i), (maskB >> i) & 1);
    }
    GameContext* context = Game_GetContext();
    // The progress is already restored at this point; only the volumes are left out.
    if (!context) return;
    context->musicVolume = SaveRecord_ByteVolume(LE_ReadU32(options + kMusic));
    context->effectsVolume = SaveRecord_ByteVolume(LE_ReadU32(options + kEffects));
}

// Draws from the header alone and does not check it, so SaveRecord_CheckHeader should have passed.
// Without the context's first font nothing is drawn.
void SaveRecord_DrawInfo(const u8* header) {
    const GameContext* context = Game_GetContext();
    BitmapFont* font = context ? context->textFonts[0] : nullptr;
    if (!font) return;
    Font_SetColour(font, kInfoColour);
    Font_SetScale(font, 0.5f);
    const f32 line = Font_GetLineHeight(font);
    // The first line shows stars where the game uses or awards them, else the number of open
    // entries under the same text key; with neither rule the line is left out.
    if (GameData_GetUseCurrentStars() || GameData_HasSingleRaceMoneyAwards() || GameData_HasCupRaceMoneyAwards()) {
        DrawFormatted(font, 100.0f, line + 315.0f, "LS_MEMCARD_FILEINFO1", LE_ReadU32(header + kStars));
    } else if (GameData_GetUseTimeUnlock()) {
        DrawFormatted(font, 100.0f, line + 315.0f, "LS_MEMCARD_FILEINFO1", LE_ReadU32(header + kUnlocked));
    }
    if (GameData_GetCupCount() > 0) {
        u32 cups = 0;
        // Adds the cups of all classes: 4, 2 and 0 show as 6.
        for (u32 c = 0; c < GAME_ENGINE_CLASSES; ++c) cups += LE_ReadU32(header + kCups + 4 * c);
        DrawFormatted(font, 100.0f, line + 331.0f, "LS_MEMCARD_FILEINFO2", cups);
    }
    char stored[SAVE_TIME_TEXT_BYTES], stamp[64];
    // The text in the header may lack a closing zero, so a copy is made and its last byte forced
    // to 0 before it is read as a string.
    std::memcpy(stored, header, sizeof stored);
    stored[sizeof stored - 1] = 0;
    SaveRecord_FormatTime(stamp, sizeof stamp, stored, App_GetLanguage());
    Font_PrintfRight(font, 535.0f, line + 331.0f, "%s", stamp);
}

// English keeps the stored text in capitals. Other languages get numbers: day 5 of "Mar" starts as
// "05.03." in German and as "05/03/" in the rest, with the seconds dropped.
void SaveRecord_FormatTime(char* out, u32 capacity, const char* stored, u32 language) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char weekday[4] = {}, month[4] = {};
    int day = 0, hour = 0, minute = 0, second = 0, year = 0, month1 = 0;
    if (language != APP_LANGUAGE_ENGLISH &&
        std::sscanf(stored, "%3s %3s %d %d:%d:%d %d", weekday, month, &day, &hour, &minute, &second, &year) == 7) {
        // An unknown month name leaves month1 at 0, and the stored text is then used as for
        // English.
        for (int m = 0; m < 12; ++m)
            if (std::strcmp(month, kMonths[m]) == 0) month1 = m + 1;
    }
    if (month1 > 0) {
        Fmt_Print(out, capacity, language == APP_LANGUAGE_GERMAN ? "%02d.%02d.%04d %02d:%02d" : "%02d/%02d/%04d %02d:%02d",
                  day, month1, year, hour, minute);
        return;
    }
    Fmt_Copy(out, capacity, stored);
    // Cuts the text at its first newline; if there is none, this only writes the closing zero over
    // itself.
    out[std::strcspn(out, "\n")] = 0;
    // Only the letters a to z change; bytes of other alphabets stay as they are.
    for (char* c = out; *c; ++c) {
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    }
}
