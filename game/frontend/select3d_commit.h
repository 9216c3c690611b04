#pragma once
// The end of both 3D select screens' commits: race slots 0..7 from their
// characters.
#include "base/types.h"

// Each slot's character goes to the game context; the slot gets its vehicle
// configuration ("NONE" past the field size or for a character without a
// vehicle) and, within the field, the computer drivers' tuning, where
// easySlowDown is the slow-down speed of difficulty 1.
void Select3D_WriteSlots(const u8* characters, f32 easySlowDown);
// The slow-down speeds of difficulty 1 that the showroom (the way to the
// cups and single races) and the carousel give.
constexpr f32 SHOWROOM_EASY_SLOW_DOWN = -0.75f;
constexpr f32 CAROUSEL_EASY_SLOW_DOWN = -0.3f;
// The laps of every new game from the 3D select screens.
constexpr u32 SELECT_USUAL_LAPS = 3;
