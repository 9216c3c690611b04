#pragma once
// What the plug-in's files share: the frame extension and the hierarchy
// record's making.
#include "renderlib/plugin/hanim/hanim.h"

struct AnimInterpolatorInfo;
struct Stream;

struct HAnimFrameExtension {
    i32 id;
    HAnimHierarchy* hierarchy;  // only on a hierarchy's root frame
};

HAnimFrameExtension* HAnimGetFrameExtension(Frame* frame, i32 offset);
const HAnimFrameExtension* HAnimGetFrameExtension(const Frame* frame, i32 offset);

// A hierarchy record with its interpolator, arrays and zeroed node info,
// parent itself and no root frame; null on failure.
HAnimHierarchy* HAnimHierarchyMake(i32 numNodes, i32 flags, i32 maxKeyFrameSize);

// The frame extension's stream callbacks.
Stream* HAnimFrameStreamRead(Stream* stream, i32 length, void* frame, i32 offset, i32 size);
Stream* HAnimFrameStreamWrite(Stream* stream, i32 length, const void* frame, i32 offset, i32 size);
i32 HAnimFrameStreamGetSize(const void* frame, i32 offset, i32 size);

// The standard keyframe scheme.
const AnimInterpolatorInfo* HAnimStdKeyFrameScheme();
