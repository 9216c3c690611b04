#pragma once
// Plug-in streams: a plug-in's data travels in its object's extension chunk.
// These set up the callbacks of a registered plug-in.
#include "base/types.h"
#include "renderlib/src/plcore/plugin.h"

// Each returns the plug-in's offset, or -1 when the id is not registered.
i32 PluginRegistryAddPluginStream(PluginRegistry* registry, i32 pluginID, PluginDataChunkReadCallBack readCB,
                                  PluginDataChunkWriteCallBack writeCB, PluginDataChunkGetSizeCallBack getSizeCB);
i32 PluginRegistrySetStreamAlwaysCallBack(PluginRegistry* registry, i32 pluginID,
                                          PluginDataChunkAlwaysCallBack alwaysCB);
i32 PluginRegistrySetStreamRightsCallBack(PluginRegistry* registry, i32 pluginID,
                                          PluginDataChunkRightsCallBack rightsCB);

// The object's extension chunk: one inner chunk per plug-in with data, typed
// by the plug-in's id. Reading passes over chunks of unknown or stream-less
// plug-ins, then runs every always callback.
const PluginRegistry* PluginRegistryReadDataChunks(const PluginRegistry* registry, Stream* stream, void* object);
const PluginRegistry* PluginRegistryWriteDataChunks(const PluginRegistry* registry, Stream* stream,
                                                    const void* object);
const PluginRegistry* PluginRegistrySkipDataChunks(const PluginRegistry* registry, Stream* stream);

// Bytes of the inner chunks of the object's extension chunk (12 + size for
// each plug-in that writes a chunk), without the extension chunk's header.
i32 PluginRegistryGetPluginDataSize(const PluginRegistry* registry, const void* object);

// Null when the id is unknown, has no rights callback, or the callback gives
// 0 or less.
const PluginRegistry* PluginRegistryInvokeRights(const PluginRegistry* registry, i32 pluginID, void* object,
                                                 u32 extraData);
