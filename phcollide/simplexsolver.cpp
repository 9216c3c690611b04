#include "phcollide/simplexsolver.h"

#include <bit>
#include <iterator>

#include "phbase/math/transformlanes.h"

namespace {

constexpr int MAX_SIZE = SimplexCache::MAX_SIZE;
constexpr int SUBSETS = 1 << MAX_SIZE;

// The routines below take the number of points n as a template argument, so
// that each size gets its loops unrolled.

// dots[i][j] = dot(y[i], y[j]) for i < n and every j, a row at a time: each
// lane multiplies and adds in dot()'s order, so dots[i][j] and dots[j][i]
// hold the same bits. All four points are read (the simplex always has room
// for four); the lanes past n are not used.
template <int n>
void dotProducts(const Vector4* y, Lanes dots[MAX_SIZE]) {
    const PointBlock all = pointBlock(y, MAX_SIZE, 0);
    for (int i = 0; i < n; ++i) {
        const Lanes p = lanesOf(y[i]);
        dots[i] = splatLane<0>(p) * all.x + splatLane<1>(p) * all.y + splatLane<2>(p) * all.z;
    }
}

// The sub-determinants. Point j's determinant in subset X is the sum, over
// the other points i of X in index order and starting from 0, of i's
// determinant in X - j times dot(y[i], y[k]) - dot(y[i], y[j]), k the first
// of X - j. Each lane adds its terms in that order, so every determinant has
// the bits the sum gives one term at a time.
//
// Triangles are held side by side: lane m holds the triangle of the points
// other than m (of four points), its first, second and third point's
// determinant in one entry each. Three points are the triangle without
// point 3.
struct Determinants {
    // of[ONE]: a single point's, 1. of[PAIR + i], lane j: point j's in {i, j}.
    // of[TRIANGLE + k], lane m: as above. of[WHOLE], lane j: point j's in all
    // four. of[NONE]: 0, for a point outside the subset.
    static constexpr int ONE = 0, PAIR = 1, TRIANGLE = 5, WHOLE = 8, NONE = 9, COUNT = 10;
    Lanes of[COUNT];
};

// Where point j's determinant in subset X is held: entry times 4 plus lane.
constexpr int slotOf(int X, int j) {
    if (!(X & (1 << j))) return 4 * Determinants::NONE + j;
    const unsigned rest = static_cast<unsigned>(X & ~(1 << j));
    switch (std::popcount(rest)) {
        case 0: return 4 * Determinants::ONE + j;
        case 1: return 4 * (Determinants::PAIR + std::countr_zero(rest)) + j;
        case 2: {
            const int rank = std::popcount(static_cast<unsigned>(X & ((1 << j) - 1)));
            return 4 * (Determinants::TRIANGLE + rank) + std::countr_zero(~static_cast<unsigned>(X));
        }
        default: return 4 * Determinants::WHOLE + j;
    }
}

struct SlotTable {
    int slot[SUBSETS][MAX_SIZE] = {};
};

constexpr SlotTable slotTable() {
    SlotTable table;
    for (int X = 0; X < SUBSETS; ++X)
        for (int j = 0; j < MAX_SIZE; ++j) table.slot[X][j] = slotOf(X, j);
    return table;
}

constexpr SlotTable kSlots = slotTable();

inline f32 determinantAt(const Determinants& d, int slot) {
    const unsigned at = static_cast<unsigned>(slot);
    return d.of[at / 4][at % 4];
}

// Lanes of rows a and b: lane m takes lane l_m of row a, or lane l_m - 4 of
// row b where l_m is 4 or more.
template <int a, int b, int l0, int l1, int l2, int l3>
Lanes fromRows(const Lanes rows[MAX_SIZE]) {
    return __builtin_shufflevector(rows[a], rows[b], l0, l1, l2, l3);
}

// Of three points, each one's determinant in the triangle, lane j: point
// j's, from the other two p < q, (0 + det(p in pq) (dots[p][p] - dots[p][j]))
// + det(q in pq) (dots[q][p] - dots[q][j]).
Lanes triangleOfThree(const Lanes pair[MAX_SIZE], const Lanes apart[MAX_SIZE], const Lanes dots[MAX_SIZE]) {
    const Lanes ownP = __builtin_shufflevector(pair[2], pair[1], 1, 0, 4, 4);
    const Lanes factorP = __builtin_shufflevector(apart[1], apart[0], 0, 5, 6, 7);
    const Lanes ownQ = __builtin_shufflevector(pair[1], pair[0], 2, 6, 5, 5);
    const Lanes fromQ = __builtin_shufflevector(dots[2], dots[1], 1, 0, 4, 4);
    const Lanes toQ = __builtin_shufflevector(dots[2], dots[1], 0, 1, 6, 6);
    return (splat(0.0f) + ownP * factorP) + ownQ * (fromQ - toQ);
}

// The four triangles of four points. Lane m is the triangle p < q < r
// without m; each point's determinant is as for three points above, the
// first from q and r, the second from p and r, the third from p and q. The
// first's and the second's last factors are the same dots subtracted the
// other way round.
void trianglesOfFour(const Lanes pair[MAX_SIZE], const Lanes apart[MAX_SIZE], const Lanes dots[MAX_SIZE],
                     Lanes triangle[3]) {
    // Per lane m: dots[r][q] and dots[r][p].
    const Lanes rq = fromRows<3, 2, 2, 2, 1, 5>(dots);
    const Lanes rp = fromRows<3, 2, 1, 0, 0, 4>(dots);
    // pair[r][q] apart[q][p], pair[q][r].
    triangle[0] = (splat(0.0f) + fromRows<3, 2, 2, 2, 1, 5>(pair) * fromRows<2, 1, 1, 0, 4, 4>(apart)) +
                  fromRows<2, 1, 3, 3, 7, 6>(pair) * (rq - rp);
    // pair[r][p] apart[p][q], pair[p][r].
    triangle[1] = (splat(0.0f) + fromRows<3, 2, 1, 0, 0, 4>(pair) * fromRows<1, 0, 2, 6, 5, 5>(apart)) +
                  fromRows<1, 0, 3, 7, 7, 6>(pair) * (rp - rq);
    // pair[q][p] apart[p][r], pair[p][q], dots[q][p] - dots[q][r].
    const Lanes qp = fromRows<2, 1, 1, 0, 4, 4>(dots);
    const Lanes qr = fromRows<2, 1, 3, 3, 7, 6>(dots);
    triangle[2] = (splat(0.0f) + fromRows<2, 1, 1, 0, 4, 4>(pair) * fromRows<1, 0, 3, 7, 7, 6>(apart)) +
                  fromRows<1, 0, 2, 6, 5, 5>(pair) * (qp - qr);
}

// Each point's determinant in all four, lane j from the triangle without
// it: its points p < q < r add their terms from p, with the factors
// apart[p][j], dots[q][p] - dots[q][j] and dots[r][p] - dots[r][j].
Lanes wholeDeterminants(const Lanes apart[MAX_SIZE], const Lanes dots[MAX_SIZE], const Lanes triangle[3]) {
    const Lanes factorP = fromRows<0, 1, 4, 1, 2, 3>(apart);
    const Lanes factorQ = fromRows<2, 1, 1, 0, 4, 4>(dots) - fromRows<2, 1, 0, 1, 6, 7>(dots);
    const Lanes factorR = fromRows<3, 2, 1, 0, 0, 4>(dots) - fromRows<3, 2, 0, 1, 2, 7>(dots);
    return ((splat(0.0f) + triangle[0] * factorP) + triangle[1] * factorQ) + triangle[2] * factorR;
}

template <int n>
void computeDeterminants(const Vector4* y, Determinants& d) {
    Lanes dots[MAX_SIZE];
    dotProducts<n>(y, dots);
    d.of[Determinants::ONE] = splat(1.0f);
    d.of[Determinants::NONE] = splat(0.0f);
    // apart[i][j] = dot(y[i], y[i]) - dot(y[i], y[j]), and point j's
    // determinant in {i, j} is 0 + 1 * apart[i][j]: the same bits, as a
    // point's dot with itself is never -0 (a sum of squares) and so neither
    // is apart.
    Lanes* pair = d.of + Determinants::PAIR;
    for (int i = 0; i < n; ++i) pair[i] = splat(dots[i][i]) - dots[i];
    const Lanes* apart = pair;
    Lanes* triangle = d.of + Determinants::TRIANGLE;
    if constexpr (n == 3) {
        // The triangle without point 3, in every lane.
        const Lanes own = triangleOfThree(pair, apart, dots);
        triangle[0] = splatLane<0>(own);
        triangle[1] = splatLane<1>(own);
        triangle[2] = splatLane<2>(own);
    }
    if constexpr (n == MAX_SIZE) {
        trianglesOfFour(pair, apart, dots, triangle);
        d.of[Determinants::WHOLE] = wholeDeterminants(apart, dots, triangle);
    }
}

// Point j's determinant in subset X in lane j, 1 in the lanes of the points
// outside it.
inline Lanes determinantsIn(const Determinants& d, int X) {
    Lanes lanes = splat(1.0f);
    for (int j = 0; j < MAX_SIZE; ++j)
        if (X & (1 << j)) lanes[j] = determinantAt(d, kSlots.slot[X][j]);
    return lanes;
}

// The candidate subsets of four points in the order they are tried: single
// points, then edges, then triangles, each size by mask.
constexpr int kCandidates[] = {1, 2, 4, 8, 3, 5, 6, 9, 10, 12, 7, 11, 13, 14};
constexpr int FIRST_EDGE = 4, FIRST_TRIANGLE = 10;

// The candidates of n points, as bits of their places in kCandidates.
constexpr u32 candidatesOf(int n) {
    u32 bits = 0;
    for (int c = 0; c < static_cast<int>(std::size(kCandidates)); ++c)
        if (kCandidates[c] < (1 << n) - 1) bits |= 1u << c;
    return bits;
}

// Bit c of positive: every point of candidate c has a positive determinant
// in it. Bit c of excluding: no point outside it would bring it nearer the
// origin (each such point's determinant in the candidate with the point
// added is at most the tolerance). Both from lane compares, without a branch
// on a determinant.
struct Verdicts {
    u32 positive = 0;
    u32 excluding = 0;
    // The whole simplex's points all have positive determinants.
    bool wholePositive = false;
};

template <int n>
Verdicts verdicts(const Determinants& d) {
    const Lanes zero = splat(0.0f);
    auto small = [&d](int slot, LaneMask outside) {
        return (d.of[slot] <= splat(SimplexSolver::EPSILON)) | outside;
    };
    // The lanes past the first n points hold nothing to test: inLanes(X)
    // sets them and the lanes of the points of X.
    const LaneMask beyond{0, 0, n < 3 ? -1 : 0, n < 4 ? -1 : 0};
    auto inLanes = [&beyond](int X) {
        return beyond | LaneMask{X & 1 ? -1 : 0, X & 2 ? -1 : 0, X & 4 ? -1 : 0, X & 8 ? -1 : 0};
    };
    const LaneMask ones = inLanes(15);
    const Lanes* pair = d.of + Determinants::PAIR;
    Verdicts v;
    v.wholePositive = laneBits(determinantsIn(d, (1 << n) - 1) > zero) == 15u;
    // Single points: each is positive; excluding, it has every other point's
    // determinant in their edge at most the tolerance.
    v.positive = (1u << n) - 1u;
    v.excluding = laneBits(allOfEach(small(Determinants::PAIR, inLanes(1)), small(Determinants::PAIR + 1, inLanes(2)),
                                     n > 2 ? small(Determinants::PAIR + 2, inLanes(4)) : ones,
                                     n > 3 ? small(Determinants::PAIR + 3, inLanes(8)) : ones));
    if constexpr (n > 2) {
        // The edges in the order of their masks, 01, 02, 12, 03, 13 and 23.
        // Positive: pair[q][p] and pair[p][q] above 0, for edges 12 02 01 01
        // side by side, and of four points 13 03 03 02 and 23 23 13 12.
        auto bothPositive = [&zero](Lanes first, Lanes second) { return (first > zero) & (second > zero); };
        const LaneMask amongThree = bothPositive(fromRows<2, 1, 1, 0, 4, 4>(pair), fromRows<1, 0, 2, 6, 5, 5>(pair));
        const LaneMask toThree =
            n > 3 ? bothPositive(fromRows<3, 2, 1, 0, 0, 4>(pair), fromRows<1, 0, 3, 7, 7, 6>(pair)) : ones;
        u32 positive = laneBits(__builtin_shufflevector(amongThree, toThree, 2, 1, 0, 5));
        // Excluding: the determinants of the two other points, each in the
        // edge and it, at most the tolerance. Such a triangle is the one
        // without the fourth point; the point is its first (f), second (s) or
        // third (t) one. Of three points, each edge has one other point, in
        // the triangle without point 3.
        const Lanes* triangle = d.of + Determinants::TRIANGLE;
        const LaneMask f = triangle[0] <= splat(SimplexSolver::EPSILON);
        const LaneMask s = triangle[1] <= splat(SimplexSolver::EPSILON);
        const LaneMask t = triangle[2] <= splat(SimplexSolver::EPSILON);
        // Edges 01, 02, 12 and 03: t3 t2, s3 t1, f3 t0 and s2 s1.
        const LaneMask tf = __builtin_shufflevector(t, f, 3, 7, 3, 7);
        const LaneMask withoutThree = __builtin_shufflevector(tf, s, 0, 7, 1, 6);
        const LaneMask withThree = n > 3 ? __builtin_shufflevector(t, s, 2, 1, 0, 5) : ones;
        u32 excluding = laneBits(withoutThree & withThree);
        if constexpr (n > 3) {
            const LaneMask twoAndThree =
                bothPositive(fromRows<3, 2, 2, 2, 1, 5>(pair), fromRows<2, 1, 3, 3, 7, 6>(pair));
            // Two edges: the other two lanes are left out.
            positive |= (laneBits(__builtin_shufflevector(toThree, twoAndThree, 0, 4, 0, 4)) & 3u) << 4;
            // Edges 13 and 23: f2 s0 and f1 f0.
            const LaneMask highFirst = __builtin_shufflevector(f, f, 2, 1, 2, 1);
            excluding |= (laneBits(highFirst & __builtin_shufflevector(s, f, 0, 4, 0, 4)) & 3u) << 4;
            // Triangles: lane m is the triangle without point m, so the
            // lanes are turned round into the order of their masks.
            const LaneMask ownTriangles = (triangle[0] > zero) & (triangle[1] > zero) & (triangle[2] > zero);
            const LaneMask excludingTriangles = d.of[Determinants::WHOLE] <= splat(SimplexSolver::EPSILON);
            v.positive |= laneBits(__builtin_shufflevector(ownTriangles, ownTriangles, 3, 2, 1, 0)) << FIRST_TRIANGLE;
            v.excluding |= laneBits(__builtin_shufflevector(excludingTriangles, excludingTriangles, 3, 2, 1, 0))
                           << FIRST_TRIANGLE;
        }
        v.positive |= positive << FIRST_EDGE;
        v.excluding |= excluding << FIRST_EDGE;
    }
    return v;
}

// Moves the kept entries of the first n to the front in index order. Every
// entry is copied, a dropped one to where the next kept one goes (or past
// the kept ones), so that no branch depends on the mask.
template <int n>
void compact(Vector4* points, SimplexCache& simplex, int mask) {
    int to = 0;
    for (int from = 0; from < n; ++from) {
        points[to] = points[from];
        simplex.supportA[to] = simplex.supportA[from];
        simplex.supportB[to] = simplex.supportB[from];
        to += (mask >> from) & 1;
    }
    simplex.size = to;
}

// The kept points' determinants over their sum. The sum adds 0 for a point
// outside the subset, which leaves it as it is: a sum from 0 is never -0. A
// dropped point's 0 is written where the next kept weight goes (or past the
// kept ones). Answers the nearest point, the kept points times their weights
// added in index order from 0, found before the points move: a dropped
// point adds +0, which leaves that sum as it is too.
template <int n>
Lanes writeWeights(const Determinants& d, int mask, const Vector4* points, f32* weights) {
    const int* slot = kSlots.slot[mask];
    f32 sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += determinantAt(d, slot[i]);
    Lanes nearest = splat(0.0f);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const f32 weight = determinantAt(d, slot[i]) / sum;
        weights[k] = weight;
        const int kept = (mask >> i) & 1;
        k += kept;
        const LaneMask keep = LaneMask{} - kept;
        nearest += pickLanes(keep, lanesOf(points[i]) * splat(weight), splat(0.0f));
    }
    return nearest;
}

// The subset kept: the first candidate whose points are positive and that
// excludes the others. Without one, the whole simplex if it is positive,
// else the last positive candidate; -1 when four positive points enclose
// the origin.
template <int n>
int keptSubset(const Verdicts& v) {
    constexpr u32 candidates = candidatesOf(n);
    const u32 good = v.positive & v.excluding & candidates;
    if (good) return kCandidates[std::countr_zero(good)];
    if (v.wholePositive) return n == MAX_SIZE ? -1 : (1 << n) - 1;
    // A single point's determinant is 1, so some candidate is positive.
    return kCandidates[std::bit_width(v.positive & candidates) - 1];
}

// Of four points, what writeWeights finds for each triangle, side by side:
// lane m of weight[k] is the k-th point's weight in the triangle without
// point m, and nearest[m] that triangle's nearest point. A sum of
// determinants that adds 0 for point m is the sum without it, as in
// writeWeights. Found from the determinants alone, so that the sums and
// divisions need not wait for the verdicts: four points mostly keep a
// triangle, which then only picks its lane.
struct TriangleWeights {
    Lanes weight[3];
    Lanes nearest[MAX_SIZE];
};

inline TriangleWeights triangleWeights(const Vector4* points, const Determinants& d) {
    const Lanes* triangle = d.of + Determinants::TRIANGLE;
    const Lanes sum = ((splat(0.0f) + triangle[0]) + triangle[1]) + triangle[2];
    TriangleWeights t;
    for (int k = 0; k < 3; ++k) t.weight[k] = triangle[k] / sum;
    const Lanes p0 = lanesOf(points[0]), p1 = lanesOf(points[1]), p2 = lanesOf(points[2]), p3 = lanesOf(points[3]);
    const Lanes* w = t.weight;
    t.nearest[0] = ((splat(0.0f) + p1 * splatLane<0>(w[0])) + p2 * splatLane<0>(w[1])) + p3 * splatLane<0>(w[2]);
    t.nearest[1] = ((splat(0.0f) + p0 * splatLane<1>(w[0])) + p2 * splatLane<1>(w[1])) + p3 * splatLane<1>(w[2]);
    t.nearest[2] = ((splat(0.0f) + p0 * splatLane<2>(w[0])) + p1 * splatLane<2>(w[1])) + p3 * splatLane<2>(w[2]);
    t.nearest[3] = ((splat(0.0f) + p0 * splatLane<3>(w[0])) + p1 * splatLane<3>(w[1])) + p2 * splatLane<3>(w[2]);
    return t;
}

// The weights and the nearest point of the kept subset.
template <int n>
Lanes keptWeights(const Vector4* points, const Determinants& d, int kept, f32* weights) {
    if constexpr (n == MAX_SIZE) {
        if (std::popcount(static_cast<unsigned>(kept)) == 3) {
            const TriangleWeights t = triangleWeights(points, d);
            const int without = std::countr_zero(~static_cast<unsigned>(kept));
            for (int k = 0; k < 3; ++k) weights[k] = t.weight[k][without];
            return t.nearest[without];
        }
    }
    return writeWeights<n>(d, kept, points, weights);
}

template <int n>
bool solveSized(Vector4 points[MAX_SIZE], SimplexCache& simplex, f32 weightsOut[MAX_SIZE], Vector4& nearestOut) {
    Determinants d;
    computeDeterminants<n>(points, d);
    const int kept = keptSubset<n>(verdicts<n>(d));
    if (kept < 0) return false;  // the origin is enclosed
    nearestOut = vectorOf(keptWeights<n>(points, d, kept, weightsOut));
    compact<n>(points, simplex, kept);
    return true;
}

}  // namespace

bool SimplexSolver::solve(Vector4 points[MAX_SIZE], SimplexCache& simplex, f32 weightsOut[MAX_SIZE],
                          Vector4& nearestOut) {
    switch (simplex.size) {
        case 1:
            weightsOut[0] = 1.0f;
            nearestOut = vectorOf(splat(0.0f) + lanesOf(points[0]) * splat(1.0f));
            return true;
        case 2: return solveSized<2>(points, simplex, weightsOut, nearestOut);
        case 3: return solveSized<3>(points, simplex, weightsOut, nearestOut);
        case 4: return solveSized<4>(points, simplex, weightsOut, nearestOut);
        default: return false;
    }
}
