#pragma once
// The "WADH" archive layout, shared by the reader and the archive tool:
// a 16-byte header (magic, data base, entry count, name-block size), the
// directory of 24-byte entries, the name block, then the files' data at the
// data base plus each entry's offset. Entry 0 is the root folder.
#include "base/types.h"

constexpr u32 WAD_HEADER_SIZE = 16;
constexpr u32 WAD_ENTRY_SIZE = 24;
constexpr u32 WAD_NONE = 0xFFFFFFFFu;
constexpr u32 WAD_FLAG_BINARY = 1u << 0;
constexpr u32 WAD_FLAG_HIDDEN = 1u << 1;
constexpr u8 WAD_MAGIC[4] = {'W', 'A', 'D', 'H'};

struct WadHeader {
    u32 dataBase;
    u32 entryCount;
    u32 nameBlockSize;
};

struct WadEntry {
    u32 nameOffset;   // in the name block; WAD_NONE: no name
    u32 offset;       // of the data, from the data base
    u32 size;
    u32 flags;        // WAD_FLAG_*
    u32 firstChild;   // WAD_NONE: none (a folder has one)
    u32 nextSibling;  // WAD_NONE: none
};

// 0 when the magic is not "WADH".
u32 WadFormat_ReadHeader(const u8 (&bytes)[WAD_HEADER_SIZE], WadHeader* header);
void WadFormat_WriteHeader(const WadHeader& header, u8 (&bytes)[WAD_HEADER_SIZE]);
WadEntry WadFormat_ReadEntry(const u8* bytes);
void WadFormat_WriteEntry(const WadEntry& entry, u8* bytes);
