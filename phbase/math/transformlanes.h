#pragma once
// A transform held in vectors, for placing many points with it, and the
// moves between a Vector4 and four lanes.
#include "phbase/math/lanes.h"
#include "phbase/math/matrix3.h"
#include "phbase/math/transform.h"
#include "phbase/math/vector4.h"

// All four words of v.
inline Lanes lanesOf(const Vector4& v) { return loadLanes(&v.x); }

// The first three lanes as a vector whose fourth word is 0, as the vector
// operations leave it.
inline Vector4 vectorOf(Lanes lanes) {
    const LaneMask xyz{-1, -1, -1, 0};
    lanes = reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(lanes) & xyz);
    Vector4 v;
    std::memcpy(static_cast<void*>(&v), &lanes, sizeof v);
    return v;
}

// M v of v's first three lanes, M given by its three columns, the products
// added in Matrix3::transform's order.
inline Lanes transformLanes(const Lanes* columns, Lanes v) {
    return columns[0] * splatLane<0>(v) + columns[1] * splatLane<1>(v) + columns[2] * splatLane<2>(v);
}
inline Lanes transformLanes(const Matrix3& m, Lanes v) {
    const Lanes columns[3] = {lanesOf(m.col[0]), lanesOf(m.col[1]), lanesOf(m.col[2])};
    return transformLanes(columns, v);
}

// The x, y and z of four points, one vector each.
struct PointBlock {
    Lanes x, y, z;
};

inline PointBlock transposed(Lanes p0, Lanes p1, Lanes p2, Lanes p3) {
    const Lanes xy01 = __builtin_shufflevector(p0, p1, 0, 4, 1, 5);
    const Lanes xy23 = __builtin_shufflevector(p2, p3, 0, 4, 1, 5);
    const Lanes zw01 = __builtin_shufflevector(p0, p1, 2, 6, 3, 7);
    const Lanes zw23 = __builtin_shufflevector(p2, p3, 2, 6, 3, 7);
    return {__builtin_shufflevector(xy01, xy23, 0, 1, 4, 5), __builtin_shufflevector(xy01, xy23, 2, 3, 6, 7),
            __builtin_shufflevector(zw01, zw23, 0, 1, 4, 5)};
}

// The block of points[first] to points[first + 3]; the lanes past the last
// of the count points hold points[0] again.
inline PointBlock pointBlock(const Vector4* points, size_t count, size_t first) {
    auto at = [&](size_t i) { return lanesOf(points[i < count ? i : 0]); };
    return transposed(at(first), at(first + 1), at(first + 2), at(first + 3));
}

// The rotation's columns and the translation, one vector each (the fourth
// lanes are not used). Each lane adds its row's products in
// Transform::rotateVector's order, without fusing, so a point comes out with
// the bits Transform::transformPoint gives.
class TransformLanes {
public:
    // A transform is twelve floats, three columns then the translation: each
    // load takes four of them.
    static_assert(sizeof(Transform) == 12 * sizeof(f32));

    // The translation's fourth lane, which nothing reads, repeats its z: taken
    // from another column, it was built through memory and the next load of
    // the whole translation waited for it.
    explicit TransformLanes(const Transform& t)
        : m_c0(loadLanes(t.rotation)),
          m_c1(loadLanes(t.rotation + 3)),
          m_c2(loadLanes(t.rotation + 6)),
          m_t(__builtin_shufflevector(loadLanes(t.rotation + 8), loadLanes(t.rotation + 8), 1, 2, 3, 3)) {}

    // The transform with the given rotation columns and translation.
    TransformLanes(Lanes c0, Lanes c1, Lanes c2, Lanes t) : m_c0(c0), m_c1(c1), m_c2(c2), m_t(t) {}

    // This transform times rhs: each column as Transform::mul computes it.
    TransformLanes operator*(const TransformLanes& rhs) const {
        return {rotate(rhs.m_c0), rotate(rhs.m_c1), rotate(rhs.m_c2), place(rhs.m_t)};
    }
    // Column j of the rotation.
    template <int j>
    Lanes rotationColumn() const {
        static_assert(j >= 0 && j < 3);
        return j == 0 ? m_c0 : j == 1 ? m_c1 : m_c2;
    }
    // The rotation's rows: x holds row 0, y row 1, z row 2.
    PointBlock rotationRows() const { return transposed(m_c0, m_c1, m_c2, m_t); }
    Lanes translation() const { return m_t; }
    // The inverse as Transform::getInverse computes it: the rotation
    // transposed, the translation -R^T t.
    TransformLanes inverse() const {
        const PointBlock rows = rotationRows();
        const TransformLanes turnedBack(rows.x, rows.y, rows.z, m_t);
        return {rows.x, rows.y, rows.z, -turnedBack.rotate(m_t)};
    }
    // The twelve floats of the transform, three columns then the translation.
    void store(Transform& out) const {
        const Lanes packed[3] = {__builtin_shufflevector(m_c0, m_c1, 0, 1, 2, 4),
                                 __builtin_shufflevector(m_c1, m_c2, 1, 2, 4, 5),
                                 __builtin_shufflevector(m_c2, m_t, 2, 4, 5, 6)};
        std::memcpy(&out, packed, sizeof out);
    }

    // R v, of v's first three lanes.
    Lanes rotate(Lanes v) const {
        return m_c0 * splatLane<0>(v) + m_c1 * splatLane<1>(v) + m_c2 * splatLane<2>(v);
    }
    // R p + t.
    Lanes place(Lanes p) const { return rotate(p) + m_t; }
    Vector4 place(const Vector4& p) const { return vectorOf(place(lanesOf(p))); }

private:
    Lanes m_c0, m_c1, m_c2, m_t;
};

// Whether two transforms hold the same bits: a placement that has not moved
// matches itself, even where it holds a number that is not a number.
inline bool sameBits(const Transform& a, const Transform& b) {
    LaneMask differ{};
    for (int i = 0; i < 3; ++i)
        differ |= reinterpret_cast<LaneMask>(loadLanes(a.rotation + 4 * i)) ^
                  reinterpret_cast<LaneMask>(loadLanes(b.rotation + 4 * i));
    return laneBits(differ != LaneMask{}) == 0;
}
