#include "phcollide/collisionbody.h"

void CollisionBody::getPointResponseMatrix(Matrix3& out, const Vector4& point) const {
    Matrix3 rx, tmp, product;
    rx.setCrossProduct(point - position);
    rx.mul(tmp, inverseInertiaWorld);
    tmp.mul(product, rx);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out.at(r, c) = (r == c ? inverseMass : 0.0f) - product.at(r, c);
}
