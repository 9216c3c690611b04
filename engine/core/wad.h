#pragma once
// Archives mounted over the file interface.
#include "base/types.h"

// 1 while an archive is mounted.
u32 Wad_IsMounted();
