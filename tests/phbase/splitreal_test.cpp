/*
 * Checks SplitReal, a number held as an integer whole and a float fraction whose sum is the value.
 * The tests cover splitting a float, adding a step, subtracting and comparing. One value can have
 * several forms, as the fraction may carry the opposite sign of the whole: (3, -0.2) is 2.8.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "phbase/time/splitreal.h"

namespace {

// Fills the fields directly, without normalising, so a case can start from a form such as (3,
// -0.2).
SplitReal make(i32 whole, f32 fraction) {
    SplitReal s;
    s.whole = whole;
    s.fraction = fraction;
    return s;
}

TEST(SplitReal, SetTruncatesTowardZero) {
    struct Case {
        f32 t;
        i32 whole;
        f32 fraction;
    };
    // -2.75 splits into -2 and -0.75; rounding down would give -3 and 0.25.
    const Case cases[] = {
        {2.75f, 2, 0.75f}, {-2.75f, -2, -0.75f}, {0.0f, 0, 0.0f}, {0.5f, 0, 0.5f}, {-0.5f, 0, -0.5f},
        {3.0f, 3, 0.0f},   {86400.25f, 86400, 0.25f},
    };
    for (const Case& c : cases) {
        SplitReal s;
        s.set(c.t);
        EXPECT_EQ(s.whole, c.whole) << c.t;
        EXPECT_FLOAT_EQ(s.fraction, c.fraction) << c.t;
    }
}

TEST(SplitReal, SetKeepsValuesOutsideTheWholeRangeInTheFraction) {
    SplitReal s;
    s.set(std::numeric_limits<f32>::quiet_NaN());
    EXPECT_EQ(s.whole, 0);
    EXPECT_TRUE(std::isnan(s.fraction));
    // 1e20 does not fit an i32, and converting it would be undefined in C++. The whole stays 0 and
    // the fraction carries the value, as with NaN.
    s.set(1e20f);
    EXPECT_EQ(s.whole, 0);
    EXPECT_EQ(s.fraction, 1e20f);
}

TEST(SplitReal, PlusNormalisesOnlyFromMagnitudeOne) {
    struct Case {
        SplitReal start;
        f32 dt;
        i32 whole;
        f32 fraction;
    };
    // 0.9 + 0.3 = 1.2 reaches one, so 1 moves to the whole: (4, 0.2). 0.5 - 0.7 = -0.2 stays below
    // one in magnitude, so the whole remains 3. A sum of exactly 1, as 0.5 + 0.5, is carried.
    const Case cases[] = {
        {make(3, 0.9f), 0.3f, 4, 0.2f},     {make(3, 0.5f), -0.7f, 3, -0.2f}, {make(3, 0.5f), 0.5f, 4, 0.0f},
        {make(0, 0.98f), 0.02f, 1, 0.0f},   {make(-2, -0.5f), -0.75f, -3, -0.25f},
        {make(1, 0.25f), 2.5f, 3, 0.75f},   {make(5, 0.0f), 0.0f, 5, 0.0f},
    };
    for (const Case& c : cases) {
        SplitReal r = c.start.plus(c.dt);
        EXPECT_EQ(r.whole, c.whole) << c.start.whole << "+" << c.start.fraction << "+" << c.dt;
        EXPECT_NEAR(r.fraction, c.fraction, 1e-6f) << c.start.whole << "+" << c.start.fraction << "+" << c.dt;
        SplitReal inPlace = c.start;
        inPlace += c.dt;
        EXPECT_EQ(inPlace.whole, r.whole);
        // Compared exactly, since both forms of addition must give the same bits.
        EXPECT_EQ(inPlace.fraction, r.fraction);
    }
}

TEST(SplitReal, MinusFormsTheWholeDifferenceFirst) {
    // 5 - 4 = 1, then 0.25 - 0.75 = -0.5, together 0.5. Joining whole and fraction first would
    // lose small parts: near 36000 adjacent floats lie about 0.004 apart.
    EXPECT_FLOAT_EQ(make(5, 0.25f).minus(make(4, 0.75f)), 0.5f);
    EXPECT_FLOAT_EQ(make(4, 0.75f).minus(make(5, 0.25f)), -0.5f);
    // Hours into a run the difference keeps the fraction's resolution.
    EXPECT_FLOAT_EQ(make(36000, 0.0002f).minus(make(36000, 0.0001f)), 0.0001f);
    EXPECT_FLOAT_EQ(make(36001, 0.0001f).minus(make(36000, 0.0001f)), 1.0f);
}

TEST(SplitReal, Comparisons) {
    struct Case {
        SplitReal a, b;
        bool less, greaterOrEqual;
    };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // Comparing the wholes first would fail for (3, -0.2) against (2, 0.9). With NaN both answers
    // are false, so greaterOrEqual() cannot be written as the negation of less().
    const Case cases[] = {
        {make(2, 0.5f), make(2, 0.5f), false, true},
        {make(2, 0.25f), make(2, 0.5f), true, false},
        {make(3, 0.0f), make(2, 0.9f), false, true},
        {make(1, 0.9f), make(2, 0.0f), true, false},
        {make(3, -0.2f), make(2, 0.9f), true, false},  // 2.8 < 2.9 although the whole is larger
        {make(2, nan), make(2, 0.5f), false, false},
        {make(2, 0.5f), make(1, nan), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.less(c.b), c.less) << c.a.whole << "," << c.a.fraction << " vs " << c.b.whole << "," << c.b.fraction;
        EXPECT_EQ(c.a.greaterOrEqual(c.b), c.greaterOrEqual)
            << c.a.whole << "," << c.a.fraction << " vs " << c.b.whole << "," << c.b.fraction;
    }
}

}  // namespace
