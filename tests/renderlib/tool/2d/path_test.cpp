/*
 * Builds 2D paths from points and curves and checks what the library derives from them: normals
 * and mitres at the points, running lengths, subpaths, closing, locking, flattening and copying. A
 * path is a chain of records linked by next, one for each subpath, and current names the one being
 * extended. Tests read points through Path2dGetPoints and Path2dGetCount, which serve paths in
 * both the editable and the locked form.
 */
#include <cmath>
#include <vector>

#include "toolkitfixture.h"

namespace {

using Path2dTest = Toolkit2dTest;

struct Point {
    f32 x, y;
};

// Builds a path from moveto and lineto points; a null path on failure.
Path2d* Polyline(std::vector<Point> points, bool close = false) {
    // The list may not be empty, as its first point becomes the moveto. The caller destroys the
    // path.
    Path2d* path = Path2dCreate();
    Path2dMoveto(path, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) Path2dLineto(path, points[i].x, points[i].y);
    if (close) Path2dClosePath(path);
    return path;
}

f32 Length(f32 x, f32 y) { return std::sqrt(x * x + y * y); }

TEST_F(Path2dTest, PointsCarryTheirSegmentNormalsMitresAndLengths) {
    Path2d* path = Polyline({{0, 0}, {10, 0}, {10, 10}});
    ASSERT_EQ(Path2dGetCount(path), 3);
    const Path2dPoint* p = Path2dGetPoints(path);
    EXPECT_EQ(p[0].type, Path2dPointMove);
    EXPECT_EQ(p[1].type, Path2dPointLine);
    // The first point takes the first segment's normal, the corner the
    // mitre: sqrt(2) long at a right angle.
    EXPECT_FLOAT_EQ(p[0].nx, 0.0f);
    // A segment's normal is its direction turned to (dy, -dx): rightwards gives (0, -1) and
    // upwards (1, 0). The corner between them gets (1, -1).
    EXPECT_FLOAT_EQ(p[0].ny, -1.0f);
    EXPECT_FLOAT_EQ(p[1].nx, 1.0f);
    EXPECT_FLOAT_EQ(p[1].ny, -1.0f);
    EXPECT_FLOAT_EQ(Length(p[1].nx, p[1].ny), std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(p[2].nx, 1.0f);
    EXPECT_FLOAT_EQ(p[2].ny, 0.0f);
    // Lengths accumulate along the path, here 10 + 10.
    EXPECT_FLOAT_EQ(p[2].length, 20.0f);
    Path2dDestroy(path);
}

// A segment of no length has no direction, so the repeated point is dropped and 4 points become 3.
// In a full reversal the two normals cancel and no mitre can be formed, so the arriving normal of
// length 1 stays. Just short of a reversal the mitre would grow very long, and Path2dMaxMitre caps
// it.
TEST_F(Path2dTest, DegenerateSegmentsStayFinite) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        i32 count;
        f32 mitreLength;  // of point 1
    };
    const Case cases[] = {
        {"a line to the current point adds nothing", {{0, 0}, {5, 0}, {5, 0}, {5, 5}}, 3, std::sqrt(2.0f)},
        {"a reversal keeps the arriving normal", {{0, 0}, {10, 0}, {0, 0}}, 3, 1.0f},
        {"a needle corner is cut at the mitre limit", {{0, 0}, {10, 0}, {0, 0.1f}}, 3, Path2dMaxMitre},
    };
    for (const Case& c : cases) {
        Path2d* path = Polyline(c.points);
        ASSERT_EQ(Path2dGetCount(path), c.count) << c.name;
        const Path2dPoint* p = Path2dGetPoints(path);
        for (i32 i = 0; i < c.count; ++i)
            EXPECT_TRUE(std::isfinite(p[i].nx) && std::isfinite(p[i].ny)) << c.name << " point " << i;
        EXPECT_NEAR(Length(p[1].nx, p[1].ny), c.mitreLength, 1e-4f) << c.name;
        Path2dDestroy(path);
    }
}

// The last side runs down with normal (-1, 0) and the first runs right with (0, -1), so both ends
// of the closed square carry the mitre (-1, -1). The total length is four sides of 10.
TEST_F(Path2dTest, ClosingJoinsTheEndsWithOneMitre) {
    Path2d* open = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    Path2d* ended = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true);
    for (Path2d* path : {open, ended}) {
        // Only the path that does not end at its start gets a closing point.
        ASSERT_EQ(Path2dGetCount(path), 5);
        EXPECT_EQ(path->closed, 1u);
        const Path2dPoint* p = Path2dGetPoints(path);
        EXPECT_FLOAT_EQ(p[0].nx, -1.0f);
        EXPECT_FLOAT_EQ(p[0].ny, -1.0f);
        EXPECT_FLOAT_EQ(p[4].nx, -1.0f);
        EXPECT_FLOAT_EQ(p[4].ny, -1.0f);
        EXPECT_FLOAT_EQ(p[4].length, 40.0f);
        Path2dDestroy(path);
    }
}

// (0, 0) and (9, 9) each begin a subpath that never gets a line, so only (5, 5) to (6, 5) is left.
// It moves into the first record because the caller's pointer has to remain valid.
TEST_F(Path2dTest, MovetoStartsSubpathsAndLonePointsGo) {
    Path2d* path = Path2dCreate();
    Path2dMoveto(path, 0, 0);
    Path2dMoveto(path, 5, 5);
    Path2dLineto(path, 6, 5);
    Path2dMoveto(path, 9, 9);
    ASSERT_NE(path->next, nullptr);
    ASSERT_NE(path->next->next, nullptr);
    EXPECT_EQ(path->current, path->next->next);
    EXPECT_EQ(Path2dRemoveLonePoints(path), path);
    // The path's own record took over the one subpath left.
    EXPECT_EQ(path->next, nullptr);
    ASSERT_EQ(Path2dGetCount(path), 2);
    EXPECT_FLOAT_EQ(Path2dGetPoints(path)[0].x, 5.0f);
    // current pointed at the subpath just removed, so it has to be brought back to the one that is
    // left.
    EXPECT_EQ(path->current, path);
    Path2dDestroy(path);

    // A moveto on an empty subpath stays in it.
    Path2d* fresh = Path2dCreate();
    Path2dMoveto(fresh, 1, 1);
    EXPECT_EQ(fresh->next, nullptr);
    EXPECT_EQ(Path2dGetCount(fresh), 1);
    Path2dDestroy(fresh);
}

TEST_F(Path2dTest, LockedPathsKeepTheirPointsAndRefuseEdits) {
    Path2d* path = Polyline({{0, 0}, {3, 4}});
    // A count of -1 marks the editable form, so the number of points has to come from
    // Path2dGetCount.
    EXPECT_EQ(path->count, -1);
    ASSERT_EQ(Path2dLock(path), path);
    EXPECT_EQ(path->count, 2);
    // Locking gives up the editable list, which is why the lineto below returns null until the
    // path is unlocked.
    EXPECT_EQ(path->editable, nullptr);
    EXPECT_FLOAT_EQ(Path2dGetPoints(path)[1].length, 5.0f);
    EXPECT_EQ(Path2dLineto(path, 9, 9), nullptr);
    ASSERT_EQ(Path2dUnlock(path), path);
    EXPECT_EQ(path->count, -1);
    EXPECT_EQ(Path2dLineto(path, 3, 0), path);
    EXPECT_EQ(Path2dGetCount(path), 3);
    Path2dDestroy(path);
}

TEST_F(Path2dTest, CurvesFlattenToLinePointsOnTheCurve) {
    // Control points on the chord: the end point alone.
    Path2d* straight = Path2dCreate();
    Path2dMoveto(straight, 0, 0);
    Path2dCurveto(straight, 10, 0, 20, 0, 30, 0);
    EXPECT_EQ(straight->flat, 0u);
    // Before flattening, the curve counts as three points after the moveto: two control points and
    // its end.
    EXPECT_EQ(Path2dGetCount(straight), 4);
    ASSERT_EQ(Path2dFlattenInPlace(straight), straight);
    EXPECT_EQ(straight->flat, 1u);
    ASSERT_EQ(Path2dGetCount(straight), 2);
    EXPECT_FLOAT_EQ(Path2dGetPoints(straight)[1].x, 30.0f);
    Path2dDestroy(straight);

    // An arch 100 units high: flattened within half a pixel, ending where
    // the curve ends and passing through its middle.
    Path2d* arch = Path2dCreate();
    Path2dMoveto(arch, 0, 0);
    Path2dCurveto(arch, 0, 100, 100, 100, 100, 0);
    Path2dClosePath(arch);
    ASSERT_EQ(Path2dFlattenInPlace(arch), arch);
    const i32 count = Path2dGetCount(arch);
    EXPECT_GT(count, 8);
    EXPECT_LE(count, 2 + 128 + 1);
    const Path2dPoint* p = Path2dGetPoints(arch);
    bool middle = false;
    for (i32 i = 0; i < count; ++i) {
        EXPECT_EQ(p[i].type, i == 0 ? Path2dPointMove : Path2dPointLine);
        // Halfway along the curve, x is (300 + 100) / 8 = 50 and y is (300 + 300) / 8 = 75. Both
        // are exact in floating point, so they can be compared with ==.
        middle = middle || (p[i].x == 50.0f && p[i].y == 75.0f);
    }
    EXPECT_TRUE(middle);
    // The curve ends at x = 100; the last point is the one added by closing, back at the start.
    EXPECT_FLOAT_EQ(p[count - 1].x, 0.0f);
    EXPECT_EQ(arch->closed, 1u);
    Path2dDestroy(arch);
}

// The two points of dst are replaced, not added to: three points and the closing one make 4, and
// the closed mark comes along. Each path is destroyed on its own.
TEST_F(Path2dTest, CopyReplacesThePoints) {
    Path2d* src = Polyline({{0, 0}, {1, 0}, {1, 1}}, true);
    Path2d* dst = Polyline({{5, 5}, {6, 6}});
    ASSERT_EQ(Path2dCopy(dst, src), dst);
    EXPECT_EQ(Path2dGetCount(dst), 4);
    EXPECT_EQ(dst->closed, 1u);
    EXPECT_FLOAT_EQ(Path2dGetPoints(dst)[2].y, 1.0f);
    Path2dDestroy(src);
    Path2dDestroy(dst);
}

}  // namespace
