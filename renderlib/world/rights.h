#pragma once
// The rights extension (plug-in 0x1F): the plug-in id and data of an object's
// pipeline, so that a reader can hand the object back to the plug-in that
// owns it. A read keeps what it found in the pending record until the object
// reader asks for it.
#include "base/types.h"
#include "renderlib/src/plcore/plugin.h"

struct Pipeline;
struct Stream;

struct RightsRecord {
    u32 pluginId;  // 0: none read
    u32 data;
};

void RightsClearPending();
// Hands the object to the registry's plug-in named by the pending record,
// when there is one, and clears the record. A plug-in that is not there, or
// refuses, leaves the object as read.
void RightsInvokePending(const PluginRegistry* registry, void* object);

// The extension's data for an object with this pipeline (8 bytes when the
// pipeline names a plug-in, else none).
i32 RightsStreamGetSize(const Pipeline* pipeline);
Stream* RightsStreamWrite(Stream* stream, const Pipeline* pipeline);
Stream* RightsStreamRead(Stream* stream, i32 length);
