// The lane forms of scalar operations give the scalar forms' bits: the
// physics results must not move when a loop is rewritten with lanes.
#include <gtest/gtest.h>

#include <math.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "phbase/math/lanes.h"
#include "phbase/math/matrix3.h"
#include "phbase/math/transformlanes.h"

namespace {

constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
constexpr f32 kInf = std::numeric_limits<f32>::infinity();
// Signed zeros, numbers that are not numbers of either sign, infinities,
// a subnormal and ordinary values.
constexpr f32 kSpecial[] = {0.0f, -0.0f, kNaN, -kNaN, kInf, -kInf, 1e-40f, -1.0f, 0.001f, 2.5f};

void expectSameBits(const Vector4& a, const Vector4& b) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::bit_cast<u32>(a[i]), std::bit_cast<u32>(b[i])) << "component " << i;
}

TEST(Lanes, NumberMaximumAndMinimumPickAsTheLibraryDoes) {
    // Called through pointers the compiler cannot see through, so that the
    // library answers and not the compiler's folding of constant arguments.
    f32 (*volatile libraryMax)(f32, f32) = ::fmaxf;
    f32 (*volatile libraryMin)(f32, f32) = ::fminf;
    for (f32 a : kSpecial) {
        for (f32 b : kSpecial) {
            EXPECT_EQ(std::bit_cast<u32>(maxNumber(a, b)), std::bit_cast<u32>(libraryMax(a, b))) << a << " " << b;
            EXPECT_EQ(std::bit_cast<u32>(minNumber(a, b)), std::bit_cast<u32>(libraryMin(a, b))) << a << " " << b;
        }
    }
}

TEST(Lanes, AllFiniteLooksAtTheFirstThreeLanesOnly) {
    for (f32 s : kSpecial) {
        for (int lane = 0; lane < 4; ++lane) {
            Lanes v = splat(1.0f);
            v[lane] = s;
            EXPECT_EQ(allFinite(v), lane == 3 || std::isfinite(s)) << s << " in lane " << lane;
        }
    }
}

TEST(Lanes, PickKeepsEveryBitOfTheLaneItTakes) {
    const LaneMask masks[] = {{0, 0, 0, 0}, {-1, -1, -1, -1}, {-1, 0, -1, 0}, {0, -1, -1, 0}};
    for (f32 a : kSpecial) {
        for (f32 b : kSpecial) {
            for (const LaneMask& mask : masks) {
                const Lanes picked = pickLanes(mask, splat(a), splat(-b));
                for (int lane = 0; lane < 4; ++lane)
                    EXPECT_EQ(std::bit_cast<u32>(picked[lane]), std::bit_cast<u32>(mask[lane] ? a : -b))
                        << a << " " << b << " in lane " << lane;
            }
        }
    }
}

TEST(Lanes, SameBitsComparesTheFirstThreeLanesBitForBit) {
    for (f32 s : kSpecial) {
        for (f32 t : kSpecial) {
            for (int lane = 0; lane < 4; ++lane) {
                Lanes a = splat(1.0f), b = splat(1.0f);
                a[lane] = s;
                b[lane] = t;
                const bool same = lane == 3 || std::bit_cast<u32>(s) == std::bit_cast<u32>(t);
                EXPECT_EQ(sameBits(a, b), same) << s << " and " << t << " in lane " << lane;
            }
        }
    }
}

TEST(Lanes, TransformsAreTheSameWhereEveryBitIs) {
    for (f32 s : kSpecial) {
        for (int word = 0; word < 12; ++word) {
            Transform a = kIdentityTransform, b = kIdentityTransform;
            reinterpret_cast<f32*>(&a)[word] = s;
            reinterpret_cast<f32*>(&b)[word] = s;
            EXPECT_TRUE(sameBits(a, b)) << s << " in word " << word;
            reinterpret_cast<f32*>(&b)[word] = -s;
            EXPECT_FALSE(sameBits(a, b)) << "the sign of " << s << " in word " << word;
        }
    }
}

TEST(Lanes, CrossDotAndMatrixProductMatchTheVectorOperations) {
    std::mt19937 engine(7u);
    std::uniform_real_distribution<f32> uniform(-50.0f, 50.0f);
    auto random = [&] { return Vector4(uniform(engine), uniform(engine), uniform(engine)); };
    for (int round = 0; round < 200; ++round) {
        Vector4 a = random(), b = random();
        // Some rounds put a zero of either sign or an infinity in a component.
        if (round % 4 == 1) a[round % 3] = kSpecial[round % 6];
        Matrix3 m;
        for (Vector4& column : m.col) column = random();
        expectSameBits(vectorOf(crossLanes(lanesOf(a), lanesOf(b))), cross(a, b));
        expectSameBits(vectorOf(transformLanes(m, lanesOf(a))), m.transform(a));
        const f32 d = dotLanes(lanesOf(a), lanesOf(b));
        EXPECT_EQ(std::bit_cast<u32>(d), std::bit_cast<u32>(dot(a, b)));
    }
}

}  // namespace
