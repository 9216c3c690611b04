#pragma once
// The save record: the player's progression and two volumes in one fixed
// 280-byte record of little-endian words, with a checksum over its header
// and one over the whole record, and the file operations that move it
// between memory and a save slot of a card.
//
//   0..119   header: time stamp text, millisecond timer, stars, cups per
//            engine class, engine classes, unlocked entries, flag masks A
//            and B, header checksum at 116
//   120..143 options: effects and music volumes as bytes
//   144..275 progress: stars, cups, engine classes, flag masks A and B
//   276      total checksum: the sum of the three blocks' byte hashes
#include "base/types.h"

constexpr u32 SAVE_RECORD_BYTES = 280;
constexpr u32 SAVE_HEADER_BYTES = 120;
constexpr u32 SAVE_OPTIONS_OFFSET = 120;
constexpr u32 SAVE_PROGRESS_OFFSET = 144;
constexpr u32 SAVE_HEADER_CHECKSUM_OFFSET = 116;
constexpr u32 SAVE_CHECKSUM_OFFSET = 276;
constexpr u32 SAVE_TIME_TEXT_BYTES = 64;

// Result codes of the file operations.
constexpr u32 MEMCARD_OK = 0;
constexpr u32 MEMCARD_NO_CARD = 4;    // the card is not among the cards
constexpr u32 MEMCARD_NO_SPACE = 8;   // too little free space
constexpr u32 MEMCARD_FAILED = 16;    // missing, wrong size, wrong checksum, or the write or read failed

// Fills a zeroed record from the live state; the three point at bytes 0,
// 144 and 120 of one record. No checksums.
void SaveRecord_Build(u8* header, u8* progress, u8* options);
// Stores the header checksum and returns it.
u32 SaveRecord_SetHeaderChecksum(u8* record);
// 1 when the 120-byte header holds its own checksum.
u32 SaveRecord_CheckHeader(const u8* header);
void SaveRecord_SetChecksum(u8* record);
u32 SaveRecord_CheckTotal(const u8* record);
// Writes the progress and the volumes back into the live state, each value
// limited by its setter.
void SaveRecord_Restore(const u8* header, const u8* progress, const u8* options);
// The two lines of slot information under the file select.
void SaveRecord_DrawInfo(const u8* header);
// The text formatted with the value when it holds exactly one integer
// conversion (%d, %i or %u with flags, width and precision) and no other
// '%'; otherwise the text as it stands.
void SaveRecord_FormatInfo(char* out, u32 capacity, const char* text, i32 value);
// The save's time as the slot shows it in the language (the language word
// of engine/core/language.h): the stored English text ("Mon Dec  1 21:05:09
// 2026") in capitals for English, the day, month and year in figures and
// the time for the other languages ("01.12.2026 21:05" in German,
// "01/12/2026 21:05" in French, Spanish and Italian); a text that does not
// read as a date is shown as it stands, in capitals.
void SaveRecord_FormatTime(char* out, u32 capacity, const char* stored, u32 language);
// A volume 0..1 as its stored byte, and back; a stored byte saves back as
// itself.
u32 SaveRecord_VolumeByte(f32 volume);
f32 SaveRecord_ByteVolume(u32 byte);

// The file operations leave their result code in the memory-card state.
// The record file of slot fileName on the card (a letter among the cards);
// skipSpaceCheck when it overwrites a save.
u32 MemCard_Save(char card, const char* fileName, u32 skipSpaceCheck);
// Reads, checks and restores; the live state stays as it was on failure.
u32 MemCard_Load(char card, const char* fileName);
// The 120-byte header of a whole save whose header checks.
u32 MemCard_ReadHeader(char card, const char* fileName, u8* out120);
// Removes the slot's save; 1 when it is gone.
u32 MemCard_DeleteSlot(char card, const char* fileName);
// 1 when a save folder of card letter + fileName exists (case ignored).
u32 MemCard_FileExists(char card, const char* fileName);
// The card letters, sorted (out holds 32); their count.
u32 MemCard_GetCards(char* out);
// The screens read and reset the result in the memory-card state itself;
// no step of the game calls these two, tests do.
u32 MemCard_ClearResult();
u32 MemCard_GetResult();
// The game's title, "Harrowdance". No step of the game shows it; tests read it.
const char* MemCard_GetTitle();
u32 MemCard_GetSaveSizeKB();
// The free bytes the save checks against. No step of the game changes them;
// tests stand in a small disk.
using MemCardFreeSpace = u32 (*)();
void MemCard_SetFreeSpaceSource(MemCardFreeSpace source);
u32 MemCard_GetFreeSpace();
