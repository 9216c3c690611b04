// A body's point response matrix has the bits of 1/m less [r]x I^-1 [r]x
// formed with the matrix operations: the contact resolvers' results depend
// on every bit of it.
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "phcollide/detectorfixtures.h"

namespace {

class CollisionBodyTest : public LibraryTest {};

TEST_F(CollisionBodyTest, PointResponseHasTheBitsOfTheMatrixProducts) {
    std::mt19937 engine(11u);
    std::uniform_real_distribution<f32> uniform(-3.0f, 3.0f);
    auto random = [&] { return Vector4(uniform(engine), uniform(engine), uniform(engine)); };
    RigidBody* body = newSphereBody(Vector4(), 0.5f);
    for (int round = 0; round < 100; ++round) {
        body->position = random();
        body->inverseMass = 1.0f + uniform(engine);
        for (Vector4& column : body->inverseInertiaWorld.col) column = random();
        // Some points lie level with the centre along an axis: zeros of
        // either sign in the lever arm.
        Vector4 point = random();
        if (round % 3 == 0) point[round % 2] = body->position[round % 2];

        Matrix3 rx, turned, product, k;
        rx.setCrossProduct(point - body->position);
        rx.mul(turned, body->inverseInertiaWorld);
        turned.mul(product, rx);
        body->getPointResponseMatrix(k, point);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(std::bit_cast<u32>(k.at(r, c)),
                          std::bit_cast<u32>((r == c ? body->inverseMass : 0.0f) - product.at(r, c)))
                    << r << "," << c;
    }
    delete body;
}

}  // namespace
