#pragma once
// Worlds and the world library.
#include "base/types.h"

// Registers the world library's engine modules and object extensions; 1 on
// success.
i32 WorldLibraryAttach();
