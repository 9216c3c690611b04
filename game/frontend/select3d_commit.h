#pragma once
// The end of both 3D select screens' commits: race slots 0..7 from their
// characters.
#include "base/types.h"

// Each slot's character goes to the game context; the slot gets its vehicle
// configuration ("NONE" past the field size or for a character without a
// vehicle) and, within the field, the computer drivers' tuning, where
// easySlowDown is the slow-down speed of difficulty 1.
void Select3D_WriteSlots(const u8* characters, f32 easySlowDown);
