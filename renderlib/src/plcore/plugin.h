#pragma once
// Plug-in registries: every extensible object type has one. A plug-in asks
// for bytes in each object of the type and gets their offset; its
// constructor, destructor and copy functions run on every object.
#include "base/types.h"

struct Stream;

using PluginObjectConstructor = void* (*)(void* object, i32 offset, i32 size);
using PluginObjectDestructor = void* (*)(void* object, i32 offset, i32 size);
using PluginObjectCopy = void* (*)(void* destination, const void* source, i32 offset, i32 size);

using PluginDataChunkReadCallBack = Stream* (*)(Stream* stream, i32 length, void* object, i32 offset, i32 size);
using PluginDataChunkWriteCallBack = Stream* (*)(Stream* stream, i32 length, const void* object, i32 offset,
                                                 i32 size);
// Bytes of the plug-in's chunk body; 0 or less writes no chunk.
using PluginDataChunkGetSizeCallBack = i32 (*)(const void* object, i32 offset, i32 size);
// Runs after an object's extension chunk was read; non-zero to go on.
using PluginDataChunkAlwaysCallBack = i32 (*)(void* object, i32 offset, i32 size);
// Above 0 for success.
using PluginDataChunkRightsCallBack = i32 (*)(void* object, i32 offset, i32 size, u32 extraData);

struct PluginRegistry;

struct PluginEntry {
    i32 offset;
    i32 size;
    i32 pluginID;
    PluginDataChunkReadCallBack readCB;
    PluginDataChunkWriteCallBack writeCB;
    PluginDataChunkGetSizeCallBack getSizeCB;
    PluginDataChunkAlwaysCallBack alwaysCB;
    PluginDataChunkRightsCallBack rightsCB;
    PluginObjectConstructor constructCB;
    PluginObjectDestructor destructCB;
    PluginObjectCopy copyCB;
    PluginEntry* nextRegEntry;
    PluginEntry* prevRegEntry;
    PluginRegistry* parentRegistry;
};

struct PluginRegistry {
    i32 sizeOfStruct;      // current object size
    i32 origSizeOfStruct;  // size before any plug-in
    i32 maxSizeOfStruct;   // 0: unlimited
    i32 reserved;
    PluginEntry* firstRegEntry;
    PluginEntry* lastRegEntry;
};

// A registry for objects of `baseSize` bytes with no plug-ins.
constexpr PluginRegistry PluginRegistryMake(i32 baseSize, i32 maxSize = 0) {
    return PluginRegistry{baseSize, baseSize, maxSize, 0, nullptr, nullptr};
}

// Plug-in data is aligned for pointers.
constexpr i32 PluginDataAlignment = static_cast<i32>(sizeof(void*));

// Offset of the plug-in's data, or -1. Refused (0x80000017) while an engine
// instance is open; a second registration of an id gives the first offset.
i32 PluginRegistryAddPlugin(PluginRegistry* registry, i32 size, i32 pluginID, PluginObjectConstructor constructCB,
                            PluginObjectDestructor destructCB, PluginObjectCopy copyCB);
i32 PluginRegistryGetPluginOffset(const PluginRegistry* registry, i32 pluginID);
PluginEntry* PluginRegistryFindEntry(const PluginRegistry* registry, i32 pluginID);

// Constructors in registration order; when one fails the ones before it are
// undone in reverse and 0 is returned.
const PluginRegistry* PluginRegistryInitObject(const PluginRegistry* registry, void* object);
// Destructors, last registered first.
const PluginRegistry* PluginRegistryDeInitObject(const PluginRegistry* registry, void* object);
// Copy functions in registration order; 0 at the first that fails.
const PluginRegistry* PluginRegistryCopyObject(const PluginRegistry* registry, void* destination,
                                               const void* source);

i32 PluginModuleOpen();
i32 PluginModuleClose();
