// Hierarchy data from arbitrary bytes: the first byte picks a frame's
// extension chunks (the hierarchy plug-in's node ID and hierarchy) or an
// array of standard keyframes, the second the keyframe count. A frame that
// reads copies and writes again; keyframes that read interpolate towards
// the earlier keyframes they name, and the results blend, add and apply.
#include <cstdint>
#include <vector>

#include "fuzz_folder.h"
#include "renderlib/plugin/hanim/hanim.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/plcore/matrix.h"
#include "renderlib/src/plcore/plugin.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/tool/anim/anim.h"

namespace {

void ReadFrame(Stream* stream) {
    Frame* frame = FrameCreate();
    Frame* copy = FrameCreate();
    if (frame && copy && PluginRegistryReadDataChunks(FrameRegistry(), stream, frame)) {
        PluginRegistryCopyObject(FrameRegistry(), copy, frame);
        if (Stream* written = StreamOpen(StreamTypeMemory, StreamAccessWrite, nullptr)) {
            PluginRegistryWriteDataChunks(FrameRegistry(), written, copy);
            MemoryBlock bytes{};
            StreamClose(written, &bytes);
            engineInstance->memoryFuncs.free(bytes.start);
        }
    }
    if (copy) FrameDestroy(copy);
    if (frame) FrameDestroy(frame);
}

void ReadKeyFrames(Stream* stream, i32 count) {
    const AnimInterpolatorInfo* scheme = AnimGetInterpolatorInfo(HAnimStdKeyFrameType);
    std::vector<HAnimKeyFrame> frames(static_cast<size_t>(count));
    if (!scheme->streamRead(stream, frames.data(), count)) return;
    HAnimInterpFrame at[2], out;
    Matrix matrix;
    for (HAnimKeyFrame& frame : frames) {
        if (!frame.prevFrame) continue;
        scheme->interpolate(&at[0], frame.prevFrame, &frame, frame.prevFrame->time);
        scheme->interpolate(&at[1], frame.prevFrame, &frame, (frame.prevFrame->time + frame.time) * 0.5f);
        scheme->blend(&out, &at[0], &at[1], 0.5f);
        scheme->add(&out, &at[0], &out);
        scheme->mulRecip(&at[1], &at[0]);
        scheme->apply(&matrix, &out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || !Fuzz_Start()) return 0;
    MemoryBlock block{const_cast<u8*>(data + 2), size - 2};
    Stream* stream = StreamOpen(StreamTypeMemory, StreamAccessRead, &block);
    if (!stream) return 0;
    if (data[0] & 1) ReadKeyFrames(stream, 1 + data[1] % 16);
    else ReadFrame(stream);
    StreamClose(stream, nullptr);
    return 0;
}
