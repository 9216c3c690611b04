#include <algorithm>
#include <vector>

#include "base/endian.h"
#include "renderlib/plugin/hanim/hanimframe.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/tool/anim/anim.h"

// A frame's data: version, node ID, node count; for the root of a hierarchy
// of its own also the hierarchy's flags and keyframe size and each node's
// ID, index and flags. Every field is a 32-bit integer.
namespace {

constexpr i32 StreamVersion = 256;
constexpr i32 HeadBytes = 12;
constexpr i32 HierarchyBytes = 8;
constexpr i32 NodeBytes = 12;
// Interpolated frames of a read hierarchy are at most this large.
constexpr i32 MaxKeyFrameSize = 1024;

bool ReadInts(Stream* stream, i32* values, i32 count) {
    u8 bytes[NodeBytes];
    const std::size_t length = static_cast<std::size_t>(count) * 4;
    if (StreamRead(stream, bytes, length) != length) return false;
    for (i32 i = 0; i < count; ++i) values[i] = LE_ReadI32(bytes + 4 * i);
    return true;
}

Stream* WriteInts(Stream* stream, const i32* values, i32 count) {
    u8 bytes[NodeBytes];
    for (i32 i = 0; i < count; ++i) LE_WriteI32(bytes + 4 * i, values[i]);
    return StreamWrite(stream, bytes, static_cast<std::size_t>(count) * 4);
}

// The hierarchy the frame writes: one it is the root of and that is not a
// part of another.
const HAnimHierarchy* OwnHierarchy(const Frame* frame, i32 offset) {
    const HAnimHierarchy* hierarchy = HAnimGetFrameExtension(frame, offset)->hierarchy;
    if (!hierarchy || hierarchy->rootFrame != frame || (hierarchy->flags & HAnimHierarchySubHierarchy)) return nullptr;
    return hierarchy;
}

}  // namespace

Stream* HAnimFrameStreamWrite(Stream* stream, i32, const void* object, i32 offset, i32) {
    const auto* frame = static_cast<const Frame*>(object);
    const HAnimHierarchy* hierarchy = OwnHierarchy(frame, offset);
    const i32 head[3] = {StreamVersion, HAnimGetFrameExtension(frame, offset)->id, hierarchy ? hierarchy->numNodes : 0};
    if (!WriteInts(stream, head, 3)) return nullptr;
    if (!hierarchy) return stream;
    const i32 shape[2] = {hierarchy->flags, hierarchy->interpolator->maxKeyFrameSize};
    if (!WriteInts(stream, shape, 2)) return nullptr;
    for (i32 i = 0; i < hierarchy->numNodes; ++i) {
        const HAnimNodeInfo& node = hierarchy->nodeInfo[i];
        const i32 fields[3] = {node.nodeID, node.nodeIndex, node.flags};
        if (!WriteInts(stream, fields, 3)) return nullptr;
    }
    return stream;
}

i32 HAnimFrameStreamGetSize(const void* object, i32 offset, i32) {
    const auto* frame = static_cast<const Frame*>(object);
    const HAnimFrameExtension* extension = HAnimGetFrameExtension(frame, offset);
    if (extension->id == -1 && !extension->hierarchy) return 0;
    const HAnimHierarchy* hierarchy = OwnHierarchy(frame, offset);
    return hierarchy ? HeadBytes + HierarchyBytes + NodeBytes * hierarchy->numNodes : HeadBytes;
}

// Counts from the file are held to the chunk's length before anything is
// made from them.
Stream* HAnimFrameStreamRead(Stream* stream, i32 length, void* object, i32 offset, i32) {
    auto* frame = static_cast<Frame*>(object);
    i32 head[3];
    if (length < HeadBytes || !ReadInts(stream, head, 3)) return nullptr;
    if (head[0] != StreamVersion) {
        ErrorReport(CoreModuleId, ErrBadVersion);
        return nullptr;
    }
    HAnimFrameExtension* extension = HAnimGetFrameExtension(frame, offset);
    extension->id = head[1];
    const i32 numNodes = head[2];
    if (numNodes <= 0) return stream;

    i32 shape[2];
    const i64 needed = i64{HeadBytes} + HierarchyBytes + i64{NodeBytes} * numNodes;
    if (needed > length || !ReadInts(stream, shape, 2)) return nullptr;
    if (shape[1] < 0 || shape[1] > MaxKeyFrameSize) {
        ErrorReport(CoreModuleId, ErrRead);
        return nullptr;
    }
    // The nodes are read before the hierarchy is made: a chunk may claim more
    // than the stream holds, and only nodes really read are paid for.
    std::vector<HAnimNodeInfo> nodes;
    nodes.reserve(static_cast<std::size_t>(std::min(numNodes, 1024)));
    for (i32 i = 0; i < numNodes; ++i) {
        i32 fields[3];
        if (!ReadInts(stream, fields, 3)) return nullptr;
        nodes.push_back(HAnimNodeInfo{fields[0], fields[1], fields[2], nullptr});
    }
    // A hierarchy read here owns its arrays, whatever the file says.
    HAnimHierarchy* hierarchy = HAnimHierarchyMake(numNodes, shape[0] & ~HAnimHierarchySubHierarchy, shape[1]);
    if (!hierarchy) return nullptr;
    std::copy(nodes.begin(), nodes.end(), hierarchy->nodeInfo);
    if (extension->hierarchy && extension->hierarchy->rootFrame == frame) HAnimHierarchyDestroy(extension->hierarchy);
    extension->hierarchy = hierarchy;
    hierarchy->rootFrame = frame;
    return stream;
}
