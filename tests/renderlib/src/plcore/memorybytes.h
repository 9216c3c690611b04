#pragma once
// Runs write(stream) on a fresh memory stream and gives the bytes it holds;
// the engine must be started.
#include <vector>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/stream.h"

template <typename Write>
std::vector<u8> MemoryStreamBytes(Write write) {
    Stream* out = StreamOpen(StreamTypeMemory, StreamAccessWrite, nullptr);
    write(out);
    MemoryBlock block{};
    StreamClose(out, &block);
    std::vector<u8> bytes(block.start, block.start + block.length);
    engineInstance->memoryFuncs.free(block.start);
    return bytes;
}
