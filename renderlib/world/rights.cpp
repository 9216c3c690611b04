/*
 * Carries a pipeline's plug-in id and data through a stream as two little-endian words, and parks
 * what a read finds in one static record until RightsInvokePending passes it on; a reader has to
 * clear, read and invoke for one object before it starts the next.
 */
#include "renderlib/world/rights.h"

#include "base/endian.h"
#include "renderlib/src/pipe/p2/pipeline.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/src/plcore/stream.h"

namespace {

RightsRecord pendingRights{};

}  // namespace

void RightsClearPending() { pendingRights = RightsRecord{}; }

void RightsInvokePending(const PluginRegistry* registry, void* object) {
    // The copy is taken and the record cleared before the call, so the call starts with nothing
    // pending.
    const RightsRecord rights = pendingRights;
    RightsClearPending();
    if (rights.pluginId != 0)
        PluginRegistryInvokeRights(registry, static_cast<i32>(rights.pluginId), object, rights.data);
}

i32 RightsStreamGetSize(const Pipeline* pipeline) { return pipeline && pipeline->pluginId != 0 ? 8 : 0; }

Stream* RightsStreamWrite(Stream* stream, const Pipeline* pipeline) {
    u8 bytes[8];
    LE_WriteU32(bytes, pipeline->pluginId);
    LE_WriteU32(bytes + 4, pipeline->pluginData);
    return StreamWrite(stream, bytes, sizeof(bytes));
}

Stream* RightsStreamRead(Stream* stream, i32 length) {
    // The id alone, or the id and the data.
    if (length != 4 && length != 8) {
        ErrorReport(CoreModuleId, ErrRead);
        return nullptr;
    }
    u8 bytes[8];
    if (StreamRead(stream, bytes, static_cast<std::size_t>(length)) != static_cast<std::size_t>(length)) return nullptr;
    pendingRights.pluginId = LE_ReadU32(bytes);
    // A four-byte read leaves data as it was.
    if (length == 8) pendingRights.data = LE_ReadU32(bytes + 4);
    return stream;
}
