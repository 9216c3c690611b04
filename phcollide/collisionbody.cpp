#include "phcollide/collisionbody.h"

#include "phbase/math/transformlanes.h"

void CollisionBody::getPointResponseMatrix(Matrix3& out, const Vector4& point) const {
    // 1/m less [r]x I^-1 [r]x, r the lever arm and [r]x the matrix of the
    // cross product with it (as Matrix3::setCrossProduct makes it); each
    // column of the two products is formed as Matrix3::mul forms it.
    const Lanes r = lanesOf(point) - lanesOf(position);
    const Lanes rx[3] = {Lanes{0.0f, r[2], -r[1], 0.0f}, Lanes{-r[2], 0.0f, r[0], 0.0f},
                         Lanes{r[1], -r[0], 0.0f, 0.0f}};
    Lanes turned[3];
    for (int c = 0; c < 3; ++c) turned[c] = transformLanes(rx, lanesOf(inverseInertiaWorld.col[c]));
    for (int c = 0; c < 3; ++c) {
        Lanes diagonal{};
        diagonal[c] = inverseMass;
        const Vector4 column = vectorOf(diagonal - transformLanes(turned, rx[c]));
        out.col[c].set(column.x, column.y, column.z);
    }
}
