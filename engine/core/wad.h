#pragma once
// Archives mounted over the file interface.
#include "base/types.h"

// 1 while an archive is mounted.
u32 Wad_IsMounted();

// Keeps a copy of the live file interface for reading archives.
void Wad_Init();
