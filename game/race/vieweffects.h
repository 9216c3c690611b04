#pragma once
// The view effects of a race seen in one view on an engine with viewport
// effects: a soft bloom, the view blurred wide, glows over the picture, and
// the kart's environment-mapped paint reflects that blurred copy of the view.
// One copy serves both: the software device makes each copy dearly.
#include "base/types.h"

struct PlayerRecord;

enum ViewEffectBits : u32 {
    VIEW_EFFECT_REFLECTION = 1u << 1,  // with the engine's reflections flag
    VIEW_EFFECT_BLOOM = 1u << 3,       // with the engine's advanced-lighting flag
};

// The effects of a view in a game of `viewCount` views under the engine's
// flags: none unless one view and viewport effects.
u32 ViewEffects_Bits(u32 viewCount);
// The blurred copy of the record's view camera's picture when its bits
// select any effect (one made before goes first).
void ViewEffects_Create(PlayerRecord* record);
void ViewEffects_Destroy(PlayerRecord* record);
// Before the view draws: with the reflection, every mesh of the view's kart
// takes the copy as its environment map.
void ViewEffects_Prepare(PlayerRecord* record);
// After the view drew the world: the copy is taken from it (the kart shows
// it from the next frame on) and, with the bloom, laid over the view.
void ViewEffects_Apply(PlayerRecord* record);
