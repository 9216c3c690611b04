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

// The sub-determinants, lane j holding point j's in a subset that holds it.
// Point j's determinant in subset X is the sum, over the other points i of X
// in index order and starting from 0, of i's determinant in X - j times
// dot(y[i], y[k]) - dot(y[i], y[j]), k the first of X - j. Each lane adds
// its terms in that order, so every determinant has the bits the sum gives
// one term at a time.
//
// Three-point subsets go by the splits of four points into two pairs: split
// s puts point 0 with point s + 1. Lane j of a split holds j's determinant
// in j and the pair of the split that does not hold j.
struct Determinants {
    // of[ONE]: a single point's, 1. of[PAIR + i]: in {i, j}.
    // of[SPLIT + s]: as above. of[WHOLE]: in all four.
    // of[NONE]: 0, for a point outside the subset.
    static constexpr int ONE = 0, PAIR = 1, SPLIT = 5, WHOLE = 8, NONE = 9, COUNT = 10;
    Lanes of[COUNT];
    // Of four points, lane m: the determinants of the first, second and
    // third point of the triangle without point m, in it.
    Lanes triangle[3];
};

// The split that pairs p with q.
constexpr int splitOf(int p, int q) { return (p == 0 ? q : 6 - p - q) - 1; }

// The entry of Determinants::of holding point j's determinant in subset X.
constexpr int slotOf(int X, int j) {
    if (!(X & (1 << j))) return Determinants::NONE;
    const unsigned rest = static_cast<unsigned>(X & ~(1 << j));
    switch (std::popcount(rest)) {
        case 0: return Determinants::ONE;
        case 1: return Determinants::PAIR + std::countr_zero(rest);
        case 2: return Determinants::SPLIT + splitOf(std::countr_zero(rest), std::countr_zero(rest & (rest - 1)));
        default: return Determinants::WHOLE;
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

// Lane j of first where j is 0 or a (a split's pair with point 0), else lane
// j of second.
template <int a>
Lanes byPair(Lanes first, Lanes second) {
    constexpr auto at = [](int j) { return j == 0 || j == a ? j : 4 + j; };
    return __builtin_shufflevector(first, second, at(0), at(1), at(2), at(3));
}

// Lane i of first where j is 0 or a, else lane k of second, in every lane j.
template <int a, int i, int k>
Lanes splatByPair(Lanes first, Lanes second) {
    constexpr auto at = [](int j) { return j == 0 || j == a ? i : 4 + k; };
    return __builtin_shufflevector(first, second, at(0), at(1), at(2), at(3));
}

// Split s's determinants: lane j from the pair p < q of the split without j,
// (0 + det(p in pq) (dots[p][p] - dots[p][j])) + det(q in pq) (dots[q][p] - dots[q][j]).
// The pairs are {0, a} and {b, c}.
template <int s>
Lanes splitDeterminants(const Lanes pair[MAX_SIZE], const Lanes apart[MAX_SIZE], const Lanes dots[MAX_SIZE]) {
    constexpr int a = s + 1, b = s == 0 ? 2 : 1, c = 6 - a - b;
    const Lanes ownP = splatByPair<a, b, 0>(pair[c], pair[a]);
    const Lanes factorP = byPair<a>(apart[b], apart[0]);
    const Lanes ownQ = splatByPair<a, c, a>(pair[b], pair[0]);
    const Lanes fromQ = splatByPair<a, b, 0>(dots[c], dots[a]);
    const Lanes toQ = byPair<a>(dots[c], dots[a]);
    return (splat(0.0f) + ownP * factorP) + ownQ * (fromQ - toQ);
}

// Of three points, each one's determinant in the triangle, as a split's: lane
// j from the other two.
Lanes triangleDeterminants(const Lanes pair[MAX_SIZE], const Lanes apart[MAX_SIZE], const Lanes dots[MAX_SIZE]) {
    const Lanes ownP = __builtin_shufflevector(pair[2], pair[1], 1, 0, 4, 4);
    const Lanes factorP = __builtin_shufflevector(apart[1], apart[0], 0, 5, 6, 7);
    const Lanes ownQ = __builtin_shufflevector(pair[1], pair[0], 2, 6, 5, 5);
    const Lanes fromQ = __builtin_shufflevector(dots[2], dots[1], 1, 0, 4, 4);
    const Lanes toQ = __builtin_shufflevector(dots[2], dots[1], 0, 1, 6, 6);
    return (splat(0.0f) + ownP * factorP) + ownQ * (fromQ - toQ);
}

// Each point's determinant in all four, from the three-point ones: lane j
// adds the terms of its other points p < q < s, from p.
void wholeDeterminants(const Lanes apart[MAX_SIZE], const Lanes dots[MAX_SIZE], Determinants& d) {
    const Lanes* split = d.of + Determinants::SPLIT;
    Lanes* weight = d.triangle;
    weight[0] = Lanes{split[0][1], split[0][0], split[1][0], split[2][0]};
    weight[1] = Lanes{split[1][2], split[2][2], split[2][1], split[1][1]};
    weight[2] = Lanes{split[2][3], split[1][3], split[0][3], split[0][2]};
    const Lanes factorP{apart[1][0], apart[0][1], apart[0][2], apart[0][3]};
    const Lanes factorQ =
        Lanes{dots[2][1], dots[2][0], dots[1][0], dots[1][0]} - Lanes{dots[2][0], dots[2][1], dots[1][2], dots[1][3]};
    const Lanes factorS =
        Lanes{dots[3][1], dots[3][0], dots[3][0], dots[2][0]} - Lanes{dots[3][0], dots[3][1], dots[3][2], dots[2][3]};
    d.of[Determinants::WHOLE] = ((splat(0.0f) + weight[0] * factorP) + weight[1] * factorQ) + weight[2] * factorS;
}

template <int n>
void computeDeterminants(const Vector4* y, Determinants& d) {
    Lanes dots[MAX_SIZE];
    dotProducts<n>(y, dots);
    d.of[Determinants::ONE] = splat(1.0f);
    d.of[Determinants::NONE] = splat(0.0f);
    // apart[i][j] = dot(y[i], y[i]) - dot(y[i], y[j]).
    Lanes apart[MAX_SIZE];
    Lanes* pair = d.of + Determinants::PAIR;
    for (int i = 0; i < n; ++i) {
        apart[i] = splat(dots[i][i]) - dots[i];
        pair[i] = splat(0.0f) + apart[i];  // 0 + 1 * apart
    }
    if constexpr (n == 3) {
        // Each split holds one lane of the triangle, the lane of the point
        // its pair without point 3 leaves out.
        const Lanes triangle = triangleDeterminants(pair, apart, dots);
        for (int s = 0; s < 3; ++s) d.of[Determinants::SPLIT + s] = triangle;
    }
    if constexpr (n == MAX_SIZE) {
        d.of[Determinants::SPLIT] = splitDeterminants<0>(pair, apart, dots);
        d.of[Determinants::SPLIT + 1] = splitDeterminants<1>(pair, apart, dots);
        d.of[Determinants::SPLIT + 2] = splitDeterminants<2>(pair, apart, dots);
        wholeDeterminants(apart, dots, d);
    }
}

// Point j's determinant in subset X in lane j, 1 in the lanes of the points
// outside it.
inline Lanes determinantsIn(const Determinants& d, int X) {
    Lanes lanes = splat(1.0f);
    for (int j = 0; j < MAX_SIZE; ++j)
        if (X & (1 << j)) lanes[j] = d.of[kSlots.slot[X][j]][j];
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
        // The edges in the order of their masks, 01, 02, 12, 03, 13 and 23:
        // lane k of first and second holds edge k's points' determinants in it.
        const Lanes first{pair[1][0], pair[2][0], pair[2][1], n > 3 ? pair[3][0] : 1.0f};
        const Lanes second{pair[0][1], pair[0][2], pair[1][2], n > 3 ? pair[0][3] : 1.0f};
        u32 positive = laneBits((first > zero) & (second > zero));
        // Excluding: the determinants of the other points, each in the edge
        // and it, at most the tolerance.
        auto edgeExcludes = [&](int p, int q) {
            return small(Determinants::SPLIT + splitOf(p, q), inLanes((1 << p) | (1 << q)));
        };
        u32 excluding = laneBits(
            allOfEach(edgeExcludes(0, 1), edgeExcludes(0, 2), edgeExcludes(1, 2), n > 3 ? edgeExcludes(0, 3) : ones));
        if constexpr (n > 3) {
            const Lanes firstHigh{pair[3][1], pair[3][2], 1.0f, 1.0f};
            const Lanes secondHigh{pair[1][3], pair[2][3], 1.0f, 1.0f};
            // Two edges: the other two lanes are left out.
            positive |= (laneBits((firstHigh > zero) & (secondHigh > zero)) & 3u) << 4;
            excluding |= (laneBits(allOfEach(edgeExcludes(1, 3), edgeExcludes(2, 3), ones, ones)) & 3u) << 4;
            // Triangles: lane m is the triangle without point m, so the
            // lanes are turned round into the order of their masks.
            const LaneMask ownTriangles = (d.triangle[0] > zero) & (d.triangle[1] > zero) & (d.triangle[2] > zero);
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
// kept ones).
template <int n>
void writeWeights(const Determinants& d, int mask, f32* weights) {
    const int* slot = kSlots.slot[mask];
    f32 sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += d.of[slot[i]][i];
    int k = 0;
    for (int i = 0; i < n; ++i) {
        weights[k] = d.of[slot[i]][i] / sum;
        k += (mask >> i) & 1;
    }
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

template <int n>
bool solveSized(Vector4 points[MAX_SIZE], SimplexCache& simplex, f32 weightsOut[MAX_SIZE]) {
    Determinants d;
    computeDeterminants<n>(points, d);
    const int kept = keptSubset<n>(verdicts<n>(d));
    if (kept < 0) return false;  // the origin is enclosed
    writeWeights<n>(d, kept, weightsOut);
    compact<n>(points, simplex, kept);
    return true;
}

}  // namespace

bool SimplexSolver::solve(Vector4 points[MAX_SIZE], SimplexCache& simplex, f32 weightsOut[MAX_SIZE]) {
    switch (simplex.size) {
        case 1: weightsOut[0] = 1.0f; return true;
        case 2: return solveSized<2>(points, simplex, weightsOut);
        case 3: return solveSized<3>(points, simplex, weightsOut);
        case 4: return solveSized<4>(points, simplex, weightsOut);
        default: return false;
    }
}
