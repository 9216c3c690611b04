#pragma once
// Volume, centre of mass and inertia tensor of a closed triangle mesh of
// uniform density, from the projection, face and volume integrals of its
// faces (Mirtich's method), run on the mesh moved to the centre of its box.
#include "base/types.h"
#include "phbase/math/matrix3.h"
#include "phbase/math/vector4.h"

class phTriangleStore;

namespace PolyhedronMassIntegrator {

// inertiaOut is about the centre of mass. A mesh that encloses no volume
// (open, flat or empty) is taken as the solid box of its vertices, with a
// warning.
void computeMassProperties(const phTriangleStore& geometry, f32 mass, Vector4& centreOut, Matrix3& inertiaOut,
                           f32& volumeOut);

}  // namespace PolyhedronMassIntegrator
