#pragma once
// Hooks that do nothing, for the places where a callback or a call must
// exist but nothing is to happen: the object callbacks of the world types
// that ignore a slot, and the kart update's two empty calls.
#include "base/types.h"

struct GameObject;

// Does nothing, whatever it is given: one form for each object callback
// (destructor, update, collision) and the kart update's call with the kart.
void NoOperation(GameObject* object);
void NoOperation(GameObject* object, f32 seconds);
void NoOperation(GameObject* object, GameObject* other, u32 side);

// Takes nothing, does nothing and returns 0 (the kart update calls it for
// the racer in slot 0).
u32 Stub_ReturnZero();
