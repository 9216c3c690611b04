#pragma once
// Fixed cameras: the track's camera points, from "__Fixed_Camera<n>" markers.
#include "base/types.h"
#include "engine/objects/vector.h"

void FixedCamera_Add(const Vector3d* position, u32 index);
void FixedCamera_Free();
// One past the highest index added: the points in between stand at the
// origin.
u32 FixedCamera_GetCount();
// Null past the count.
const Vector3d* FixedCamera_GetPoint(u32 index);
// The point nearest the kart (the first of equals); 0 without points.
u32 FixedCamera_PickNearest(const Vector3d* kart);
// One frame of a fixed camera watching look from point index: moves on to
// the next point (in index order, wrapping) when that one is nearer.
u32 FixedCamera_Step(u32 index, const Vector3d* look);
