#pragma once
// Archives mounted over the file interface. Mounting puts archive-aware
// functions into the rendering core's live file table, so every engine open,
// read, seek and line read is served from the archives' folder trees; the
// archive mounted last is searched first. Archives are read-only.
#include "base/types.h"

constexpr u32 WAD_MAX_ARCHIVES = 10;

// 1 while an archive is mounted.
u32 Wad_IsMounted();

// Keeps a copy of the live file interface, through which archives are read.
void Wad_Init();
// Unmounts every archive, frees the open-file records and puts the copied
// functions back into the live table.
void Wad_Shutdown();

// Mounts the archive file path (opened as given, "rb", through the copied
// functions). keepOpen must be 1: the file stays open until shutdown. 0 when
// ten archives are mounted or the file is missing or not a sound archive;
// the live table is then unchanged.
u32 Wad_Mount(const char* path, u32 keepOpen);
