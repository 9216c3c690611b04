#pragma once
// The Hinge object type: two bodies joined by a hinge constraint.
#include "base/types.h"

struct GameObject;

// 1 when the object is a hinge (its Constructor is the hinge's).
u32 Hinge_IsHinge(const GameObject* object);
