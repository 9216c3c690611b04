#include "phcollide/simplexsolver.h"

#include <bit>

#include "phbase/math/transformlanes.h"

namespace {

constexpr int SUBSETS = 1 << SimplexCache::MAX_SIZE;

// delta[X][i]: the sub-determinant of point i in subset X (a bit mask).
// Only the entries of points in X are written and read, so the table is not
// cleared: the solver runs several times for every convex pair and step.
struct Determinants {
    f32 delta[SUBSETS][SimplexCache::MAX_SIZE];
};

// The routines below take the number of points n as a template argument, so
// that each size gets its loops unrolled.

// dots[i][j] = dot(y[i], y[j]) for i <= j < n, a row at a time: each lane
// multiplies and adds in dot()'s order. All four points are read (the
// simplex always has room for four); the other lanes are not used.
template <int n>
void dotProducts(const Vector4* y, Lanes dots[SimplexCache::MAX_SIZE]) {
    const PointBlock all = pointBlock(y, SimplexCache::MAX_SIZE, 0);
    for (int i = 0; i < n; ++i) {
        const Lanes p = lanesOf(y[i]);
        dots[i] = splatLane<0>(p) * all.x + splatLane<1>(p) * all.y + splatLane<2>(p) * all.z;
    }
}

// dot(y[i], y[j]) with the lower index first, as the table holds it.
inline f32 dotOf(const Lanes dots[SimplexCache::MAX_SIZE], int i, int j) { return i <= j ? dots[i][j] : dots[j][i]; }

// Fills every subset of the first n points, smaller masks first: each subset
// X + j is built from X, which is a smaller number.
// The loops are unrolled whole, so that the mask tests fold away.
template <int n>
void computeDeterminants(const Vector4* y, Determinants& d) {
    Lanes dots[SimplexCache::MAX_SIZE];
    dotProducts<n>(y, dots);
#pragma GCC unroll 16
    for (int mask = 1; mask < (1 << n); ++mask) {
        if ((mask & (mask - 1)) == 0) {  // a single point
            d.delta[mask][std::countr_zero(static_cast<unsigned>(mask))] = 1.0f;
            continue;
        }
#pragma GCC unroll 4
        for (int j = 0; j < n; ++j) {
            if (!(mask & (1 << j))) continue;
            const int rest = mask & ~(1 << j);
            const int k = std::countr_zero(static_cast<unsigned>(rest));
            f32 sum = 0.0f;
#pragma GCC unroll 4
            for (int i = 0; i < n; ++i)
                if (rest & (1 << i)) sum += d.delta[rest][i] * (dotOf(dots, i, k) - dotOf(dots, i, j));
            d.delta[mask][j] = sum;
        }
    }
}

template <int n>
bool ownPositive(const Determinants& d, int mask) {
    for (int i = 0; i < n; ++i)
        if ((mask & (1 << i)) && !(d.delta[mask][i] > 0.0f)) return false;
    return true;
}

// No excluded point would bring the subset nearer the origin.
template <int n>
bool excludesOthers(const Determinants& d, int mask) {
    for (int j = 0; j < n; ++j)
        if (!(mask & (1 << j)) && !(d.delta[mask | (1 << j)][j] <= SimplexSolver::EPSILON)) return false;
    return true;
}

// Proper subsets in the order they are tried: single points, then edges,
// then triangles, each group in index order.
struct CandidateOrder {
    int count = 0;
    int masks[SUBSETS] = {};
};

constexpr CandidateOrder candidateOrder(int n) {
    CandidateOrder order;
    for (int bits = 1; bits < n; ++bits)
        for (int mask = 1; mask < (1 << n); ++mask)
            if (std::popcount(static_cast<unsigned>(mask)) == bits) order.masks[order.count++] = mask;
    return order;
}

// The orders of 2, 3 and 4 points, worked out once by the compiler.
constexpr CandidateOrder kOrders[SimplexCache::MAX_SIZE + 1] = {candidateOrder(0), candidateOrder(1), candidateOrder(2),
                                                                candidateOrder(3), candidateOrder(4)};

// Moves the kept entries to the front in index order.
void compact(Vector4* points, SimplexCache& simplex, int mask) {
    int to = 0;
    for (int from = 0; from < simplex.size; ++from) {
        if (!(mask & (1 << from))) continue;
        points[to] = points[from];
        simplex.supportA[to] = simplex.supportA[from];
        simplex.supportB[to] = simplex.supportB[from];
        ++to;
    }
    simplex.size = to;
}

template <int n>
void writeWeights(const Determinants& d, int mask, f32* weights) {
    f32 sum = 0.0f;
    for (int i = 0; i < n; ++i)
        if (mask & (1 << i)) sum += d.delta[mask][i];
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (mask & (1 << i)) weights[k++] = d.delta[mask][i] / sum;
}

template <int n>
bool solveSized(Vector4 points[SimplexCache::MAX_SIZE], SimplexCache& simplex, f32 weightsOut[SimplexCache::MAX_SIZE]) {
    Determinants d;
    computeDeterminants<n>(points, d);
    const CandidateOrder& order = kOrders[n];
    const int count = order.count;
    // A single point's own determinant is 1, so some subset is always
    // remembered.
    int remembered = 0;
    int kept = 0;
#pragma GCC unroll 16
    for (int c = 0; c < count && !kept; ++c) {
        const int mask = order.masks[c];
        if (!ownPositive<n>(d, mask)) continue;
        if (excludesOthers<n>(d, mask)) kept = mask;
        else remembered = mask;
    }
    const int all = (1 << n) - 1;
    if (!kept) {
        const bool wholePositive = ownPositive<n>(d, all);
        if (n == 4 && wholePositive) return false;  // the origin is enclosed
        kept = (n < 4 && wholePositive) ? all : remembered;
    }
    writeWeights<n>(d, kept, weightsOut);
    compact(points, simplex, kept);
    return true;
}

}  // namespace

bool SimplexSolver::solve(Vector4 points[SimplexCache::MAX_SIZE], SimplexCache& simplex,
                          f32 weightsOut[SimplexCache::MAX_SIZE]) {
    switch (simplex.size) {
        case 1: weightsOut[0] = 1.0f; return true;
        case 2: return solveSized<2>(points, simplex, weightsOut);
        case 3: return solveSized<3>(points, simplex, weightsOut);
        case 4: return solveSized<4>(points, simplex, weightsOut);
        default: return false;
    }
}
