#pragma once
// Animation instances: reference-counted players of an animation set.
#include "base/types.h"

struct AnimInstance;
struct FrameNode;

void AnimInstance_Init();
// The set "name" with the suffix, owned by owner; null when it cannot be read.
AnimInstance* AnimInstance_Load(const char* name, const char* suffix, FrameNode* owner, void* resolver);
// An instance of the template (or of its own template) on owner.
AnimInstance* AnimInstance_Create(AnimInstance* animTemplate, FrameNode* owner);
// Drops one reference; null is ignored.
void AnimInstance_Release(AnimInstance* anim);
void AnimInstance_Update(AnimInstance* anim, f32 time);
// 0 when the current track has reached its end under the loop mode.
i32 AnimInstance_Advance(AnimInstance* anim, f32 dt, i32 loopMode);
