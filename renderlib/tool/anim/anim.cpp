/*
 * Keeps a fixed table of interpolation schemes, looked up by type, and allocates the interpolators
 * that hold one frame per node. Registration uses the lookup to keep types unique, so the order of
 * the table does not matter. An interpolator and its frames are one block from the engine's
 * allocator, so the engine must be running when one is created or destroyed.
 */
#include "renderlib/tool/anim/anim.h"

#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"

namespace {

struct SchemeRegistry {
    AnimInterpolatorInfo schemes[AnimMaxInterpolationSchemes];
    i32 count;
};

SchemeRegistry registry;

// Interpolated frames start here, aligned for any of their fields.
constexpr std::size_t FramesOffset = (sizeof(AnimInterpolator) + alignof(std::max_align_t) - 1) /
                                     alignof(std::max_align_t) * alignof(std::max_align_t);

}  // namespace

i32 AnimRegisterInterpolationScheme(const AnimInterpolatorInfo* info) {
    if (AnimGetInterpolatorInfo(info->typeID)) {
        ErrorReport(AnimModuleId, AnimErrSchemeRegistered);
        return 0;
    }
    if (registry.count == AnimMaxInterpolationSchemes) {
        ErrorReport(AnimModuleId, AnimErrRegistryFull);
        return 0;
    }
    // The record is copied, so the caller's may go; pointers from the lookup stay good because
    // entries do not move.
    registry.schemes[registry.count++] = *info;
    return 1;
}

const AnimInterpolatorInfo* AnimGetInterpolatorInfo(i32 typeID) {
    for (i32 i = 0; i < registry.count; ++i)
        if (registry.schemes[i].typeID == typeID) return &registry.schemes[i];
    return nullptr;
}

AnimInterpolator* AnimInterpolatorCreate(i32 numNodes, i32 keyFrameSize) {
    if (numNodes < 0 || keyFrameSize < 0) return nullptr;
    // With a 24-byte record and 16-byte alignment the frames start at 32, so 10 nodes of 36 bytes
    // take 392 bytes.
    const std::size_t bytes = FramesOffset + static_cast<std::size_t>(numNodes) * static_cast<std::size_t>(keyFrameSize);
    auto* interpolator = static_cast<AnimInterpolator*>(engineInstance->memoryFuncs.alloc(bytes));
    if (!interpolator) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
        return nullptr;
    }
    std::memset(interpolator, 0, bytes);
    interpolator->numNodes = numNodes;
    interpolator->maxKeyFrameSize = keyFrameSize;
    interpolator->currentKeyFrameSize = keyFrameSize;
    interpolator->parent = interpolator;
    return interpolator;
}

void AnimInterpolatorDestroy(AnimInterpolator* interpolator) { engineInstance->memoryFuncs.free(interpolator); }

// Frames are packed by the current size, not the maximum, so changing that size moves every frame
// but the first. node is not checked.
void* AnimInterpolatorGetFrame(AnimInterpolator* interpolator, i32 node) {
    return reinterpret_cast<u8*>(interpolator) + FramesOffset +
           static_cast<std::size_t>(node) * static_cast<std::size_t>(interpolator->currentKeyFrameSize);
}
