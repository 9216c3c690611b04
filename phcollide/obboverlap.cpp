#include "phcollide/obboverlap.h"

// PLACEHOLDER (issue 34): the 15-axis test arrives with the box fitting;
// until then no pair of boxes is found separated.
bool ObbOverlap::disjointRelative(const Transform&, const Vector4&, const Vector4&, f32) { return false; }
