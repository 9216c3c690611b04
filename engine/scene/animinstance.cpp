#include "engine/scene/animinstance.h"

// PLACEHOLDER (issue 47): animation sets cannot be read yet, so no instance
// exists and every call on one does nothing.
void AnimInstance_Init() {}

// PLACEHOLDER (issue 47)
AnimInstance* AnimInstance_Load(const char*, const char*, FrameNode*, void*) { return nullptr; }

// PLACEHOLDER (issue 47)
AnimInstance* AnimInstance_Create(AnimInstance*, FrameNode*) { return nullptr; }

// PLACEHOLDER (issue 47)
void AnimInstance_Release(AnimInstance*) {}

// PLACEHOLDER (issue 47)
void AnimInstance_Update(AnimInstance*, f32) {}

// PLACEHOLDER (issue 47): a running animation that never ends.
i32 AnimInstance_Advance(AnimInstance*, f32, i32) { return 1; }
