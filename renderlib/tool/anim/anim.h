#pragma once
// The animation toolkit's interpolation schemes and interpolators. A scheme
// is a keyframe layout with the callbacks that interpolate, combine, apply
// and stream its keyframes; plug-ins register their schemes by type. An
// interpolator holds one interpolated frame per animated node.
#include <cstddef>

#include "base/types.h"

struct Matrix;
struct Stream;

// An interpolated frame into a node's matrix.
using AnimKeyFrameApplyCallBack = void (*)(Matrix* matrix, const void* frame);
// out = in1 blended towards in2 by alpha (0 .. 1).
using AnimKeyFrameBlendCallBack = void (*)(void* out, void* in1, void* in2, f32 alpha);
// out = the frame at time between keyframes in1 and in2.
using AnimKeyFrameInterpolateCallBack = void (*)(void* out, void* in1, void* in2, f32 time);
// out = in1 followed by in2.
using AnimKeyFrameAddCallBack = void (*)(void* out, void* in1, void* in2);
// frame = frame relative to start.
using AnimKeyFrameMulRecipCallBack = void (*)(void* frame, void* start);
// An array of keyframes in the scheme's stored form.
using AnimKeyFrameStreamReadCallBack = Stream* (*)(Stream* stream, void* keyFrames, i32 numFrames);
using AnimKeyFrameStreamWriteCallBack = Stream* (*)(Stream* stream, const void* keyFrames, i32 numFrames);
using AnimKeyFrameStreamGetSizeCallBack = i32 (*)(i32 numFrames);

struct AnimInterpolatorInfo {
    i32 typeID;
    i32 keyFrameSize;           // bytes of a keyframe in memory
    i32 interpolatedFrameSize;  // bytes of an interpolated frame in memory
    AnimKeyFrameApplyCallBack apply;
    AnimKeyFrameBlendCallBack blend;
    AnimKeyFrameInterpolateCallBack interpolate;
    AnimKeyFrameAddCallBack add;
    AnimKeyFrameMulRecipCallBack mulRecip;
    AnimKeyFrameStreamReadCallBack streamRead;
    AnimKeyFrameStreamWriteCallBack streamWrite;
    AnimKeyFrameStreamGetSizeCallBack streamGetSize;
};

// The toolkit reports its errors as this module.
constexpr i32 AnimModuleId = 0x1B7;
enum : i32 {
    AnimErrSchemeRegistered = 0,  // a scheme of that type is registered already
    AnimErrRegistryFull = 1,
};
constexpr i32 AnimMaxInterpolationSchemes = 16;

// Copies the record into the registry; 0 when its type is registered
// already or the registry is full.
i32 AnimRegisterInterpolationScheme(const AnimInterpolatorInfo* info);
// The registered scheme of the type, or null.
const AnimInterpolatorInfo* AnimGetInterpolatorInfo(i32 typeID);

struct AnimInterpolator {
    i32 numNodes;
    i32 maxKeyFrameSize;      // bytes of each node's interpolated frame
    i32 currentKeyFrameSize;  // bytes the current scheme uses of them
    AnimInterpolator* parent;  // itself unless it drives part of another
};

// One allocation: the record, then numNodes frames of keyFrameSize bytes,
// zeroed. Null when out of memory.
AnimInterpolator* AnimInterpolatorCreate(i32 numNodes, i32 keyFrameSize);
void AnimInterpolatorDestroy(AnimInterpolator* interpolator);
// The node's interpolated frame.
// The game does not call it; part of the toolkit's interface.
void* AnimInterpolatorGetFrame(AnimInterpolator* interpolator, i32 node);
