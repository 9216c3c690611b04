#pragma once
// The drops of the weather, shared by the weather module and its drop step.
#include "base/types.h"
#include "game/race/weather.h"

// A new drop of the kind in the generator ahead of the viewer; 0 when the
// pool is full.
u32 Weather_SpawnDrop(WeatherState* state, WeatherType* type);
// Moves, draws and ages one drop; 0 when it is to be freed.
u32 Weather_UpdateDrop(WeatherState* state, WeatherDrop* drop, f32 dt);
// A random direction scaled per axis by the extents.
Vector3d Weather_RandomForce(const Vector3d* extents);
