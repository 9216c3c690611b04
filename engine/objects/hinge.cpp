#include "engine/objects/hinge.h"

// PLACEHOLDER (issue 63): the hinge type does not exist yet, so no object is
// a hinge.
u32 Hinge_IsHinge(const GameObject*) { return 0; }
