/*
 * Reports no overlap and no touch, and leaves the contact list untouched.
 */
#include "phcollide/shapecallback.h"

void ShapeCallback::collide(Primitive*, Primitive*, bool& penetratingOut, bool& touchingOut,
                            std::vector<ContactPoint>&) {
    penetratingOut = false;
    touchingOut = false;
}
