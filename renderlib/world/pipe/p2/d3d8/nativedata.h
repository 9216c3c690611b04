#pragma once
// Direct3D 8 native data: the instanced form of native geometries and world
// sectors as a stream extension (plug-in 0x510).
#include "base/types.h"

// Registers the extension's stream callbacks on geometries and world
// sectors (whose plug-in entries the caller has registered); 1 on success.
i32 D3D8NativeDataPluginAttach();
