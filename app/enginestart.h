#pragma once
// Starting and stopping the rendering core with the engine's memory
// functions, plug-ins and chosen device.
#include "base/types.h"
#include "os/win32/windef.h"
#include "renderlib/src/plcore/freelist.h"

// The engine's aligned heap (16-byte alignment) in the rendering core's shape.
MemoryFunctions App_GetMemoryFunctions();

// Attaches the rendering plug-ins in order, stopping at the first that fails;
// when all are attached, reads the engine flags. 1 when all were attached.
u32 Engine_AttachPlugins();

// Initialises, opens (on the window), chooses the device and starts the
// rendering core; 0 with every step undone when one fails.
u32 Engine_Start(HWND window);
void Engine_Stop();
