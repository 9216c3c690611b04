/*
 * Converts the archive header and directory entries between their structs and fixed little-endian
 * bytes, one u32 at a time, so neither struct layout nor the machine's byte order reaches the
 * file.
 */
#include "engine/core/wadformat.h"

#include <cstring>

#include "base/endian.h"

u32 WadFormat_ReadHeader(const u8 (&bytes)[WAD_HEADER_SIZE], WadHeader* header) {
    if (std::memcmp(bytes, WAD_MAGIC, sizeof WAD_MAGIC) != 0) return 0;
    header->dataBase = LE_ReadU32(bytes + 4);
    header->entryCount = LE_ReadU32(bytes + 8);
    header->nameBlockSize = LE_ReadU32(bytes + 12);
    return 1;
}

void WadFormat_WriteHeader(const WadHeader& header, u8 (&bytes)[WAD_HEADER_SIZE]) {
    std::memcpy(bytes, WAD_MAGIC, sizeof WAD_MAGIC);
    LE_WriteU32(bytes + 4, header.dataBase);
    LE_WriteU32(bytes + 8, header.entryCount);
    LE_WriteU32(bytes + 12, header.nameBlockSize);
}

WadEntry WadFormat_ReadEntry(const u8* bytes) {
    return WadEntry{LE_ReadU32(bytes), LE_ReadU32(bytes + 4), LE_ReadU32(bytes + 8),
                    LE_ReadU32(bytes + 12), LE_ReadU32(bytes + 16), LE_ReadU32(bytes + 20)};
}

void WadFormat_WriteEntry(const WadEntry& entry, u8* bytes) {
    const u32 fields[6] = {entry.nameOffset, entry.offset,     entry.size,
                           entry.flags,      entry.firstChild, entry.nextSibling};
    // The array must keep the order in which WadFormat_ReadEntry takes the fields: i = 5 puts
    // nextSibling at byte 20, the last four of 24.
    for (u32 i = 0; i < 6; ++i) LE_WriteU32(bytes + 4 * i, fields[i]);
}
