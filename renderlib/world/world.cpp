#include "renderlib/world/world.h"

// PLACEHOLDER: registers nothing.
i32 WorldLibraryAttach() { return 1; }
