#pragma once
// A wrecked kart: it throws its debris, one piece a frame, fades out and is
// put back on the track whole.
#include "base/types.h"

struct GameObject;

// Throws the kart's next debris piece from a random point 5 around it and 5
// above, spinning; nothing once the six have had their turn.
void Truck_ThrowDebris(GameObject* truck);
// One frame of a wrecked kart (it has no wreck animation to wait for): the
// next piece is thrown and the fade rises by dt (a person sees it); 1 when
// the fade is complete and the kart is to be put back.
u32 Truck_StepWreck(GameObject* truck, f32 dt);
// The kart whole again: health, shadow, wheels, weapon, its debris to throw
// again.
void Truck_EndWreck(GameObject* truck);
// A wreck's wheels are gone from the picture until it is whole again.
void Truck_ShowWheels(GameObject* truck, u32 shown);
