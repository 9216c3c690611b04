#pragma once
// Materials of the rendering world.
#include "base/types.h"

// Plug-in callbacks over one object's extension data at offset, size bytes;
// they return the object, or null for failure.
using PluginObjectConstructor = void* (*)(void* object, i32 offset, i32 size);
using PluginObjectDestructor = void* (*)(void* object, i32 offset, i32 size);
using PluginObjectCopy = void* (*)(void* destination, const void* source, i32 offset, i32 size);

// Reserves size bytes in every material for the plug-in; returns their offset,
// or a negative value on failure.
i32 MaterialRegisterPlugin(i32 size, u32 pluginId, PluginObjectConstructor constructor,
                           PluginObjectDestructor destructor, PluginObjectCopy copy);
