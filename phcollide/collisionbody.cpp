/*
 * Turns the header's lane form of the point response matrix into a Matrix3, leaving out each
 * column's fourth lane.
 */
#include "phcollide/collisionbody.h"

void CollisionBody::getPointResponseMatrix(Matrix3& out, const Vector4& point) const {
    Lanes columns[3];
    getPointResponseLanes(lanesOf(point), columns);
    for (int c = 0; c < 3; ++c) {
        const Vector4 column = vectorOf(columns[c]);
        out.col[c].set(column.x, column.y, column.z);
    }
}
