// The long ray cast: a float walk of the code that clips the segment at each
// split, visits the nearer child first and shortens the segment to the
// nearest hit so far.
#include <cmath>

#include "phcollide/moppcode.h"
#include "phcollide/moppinstruction.h"
#include "phcollide/moppqueries.h"
#include "phcollide/moppwalk.h"
#include "phcollide/trianglestore.h"

namespace {

using MoppWalk::State;

struct Segment {
    Vector4 start, end;  // relative to the code's origin
};

Vector4 lerp(const Vector4& a, const Vector4& b, f32 t) { return a * (1.0f - t) + b * t; }

// Holds the state of one cast. Each branch of the walk gets its own copy of the region state and
// the clipped segment, while the instruction budget, the found flag and the caller's result are
// shared by all branches.
class RayWalker {
public:
    RayWalker(const phTriangleStore& geometry, const MoppCode& code, const Vector4& from, const Vector4& to,
              MoppRayHit& result)
        : m_geometry(geometry), m_code(code.getCode()), m_size(code.getCodeSize()), m_budget(code.getCodeSize()),
          m_origin(code.getOrigin()), m_invScale(1.0f / code.getScale()), m_from(from), m_to(to), m_result(result) {}

    bool run() {
        walk(State{}, Segment{m_from - m_origin, m_to - m_origin}, 0, 0);
        return m_found;
    }

private:
    // A plane value of the current grid, in the geometry's units from the
    // origin: cell * 2^(16 - shift) plus the offset along the direction.
    f32 plane(const State& s, int dir, i64 cell) const {
        // The offset is kept at full resolution, so the cell is scaled up to match before the two
        // are added: at shift 0 a cell spans 65536 units, at shift 4 it spans 4096.
        const MoppDirection::Projection& p = MoppDirection::get(dir);
        const i64 offsets = p.sign[0] * s.offset[0] + p.sign[1] * s.offset[1] + p.sign[2] * s.offset[2];
        return static_cast<f32>(cell * (i64{1} << (MoppWalk::FULL_SHIFT - s.shift)) + offsets) * m_invScale;
    }
    // A plain signed sum, not divided by the direction's length, so that it compares directly with
    // what plane() returns.
    static f32 along(int dir, const Vector4& v) {
        const MoppDirection::Projection& p = MoppDirection::get(dir);
        return p.sign[0] * v.x + p.sign[1] * v.y + p.sign[2] * v.z;
    }

    void hitTriangle(u32 id) {
        // The id is a sum of values read from the code, so it is checked before it is used as an
        // index.
        if (id >= m_geometry.getTriangleCount()) return;
        const u16* t = m_geometry.getTriangle(id).indices;
        const Vector4 &v0 = m_geometry.getVertex(t[0]), &v1 = m_geometry.getVertex(t[1]), &v2 = m_geometry.getVertex(t[2]);
        const Vector4 n = cross(v2 - v1, v0 - v1);
        const f32 d = dot(n, v0);
        const f32 df = dot(n, m_from) - d, dt = dot(n, m_to) - d;
        // The ends must lie strictly on opposite sides. A segment that touches the plane or lies
        // in it, and a triangle without area (n is zero), give a product of 0 and are skipped; so
        // is a NaN.
        if (!(df * dt < 0.0f)) return;
        // Measured on the whole segment, not the clipped one, so fractions from different leaves
        // can be compared.
        const f32 t01 = df / (df - dt);
        const Vector4 p = lerp(m_from, m_to, t01);
        // The edge products below grow with the fourth power of the triangle's size, as dot(n, n)
        // does, so the tolerance stays relative: with legs of 1 it is 0.0001, with legs of 10 it
        // is 1.
        const f32 eps = 0.0001f * dot(n, n);
        if (!(dot(p - v0, cross(v1 - v0, n)) <= eps && dot(p - v0, cross(n, v2 - v0)) <= eps &&
              dot(p - v1, cross(n, v2 - v1)) >= -eps))
            return;
        m_found = true;
        if (t01 < m_result.fraction) {
            m_result.primitiveId = id;
            m_result.fraction = t01;
            m_result.hitPoint = p;
            m_result.normal = n;
        }
    }

    // Cannot clash with an offset inside the code, whose size is itself a 32-bit number.
    static constexpr u32 LEVEL_ENDS = 0xFFFFFFFFu;

    // Clips at a split, walks the nearer child and answers where the level
    // goes on: the farther child, or LEVEL_ENDS.
    u32 splitBoth(const State& state, Segment& seg, int dir, f32 h, f32 l, u32 first, u32 second, int depth) {
        const f32 s = along(dir, seg.start), e = along(dir, seg.end);
        const f32 dS = s - h, dE = e - h, gS = s - l, gE = e - l;
        const bool axisSplit = dir < 3;
        // Rising along dir, the lower child comes first. With h = 10, l = 8 and a segment from 0
        // to 20, the lower child gets 0 to 10 (t = 10/20) and the upper one starts at 8 (t =
        // 8/20). A hit at 6 then ends the level, since the upper child begins at 8.
        if (dS < dE) {
            Segment lower = seg;
            if (dS * dE < 0.0f) lower.end = lerp(seg.start, seg.end, dS / (dS - dE));
            walk(state, lower, first, depth + 1);
            if (gS * gE < 0.0f) seg.start = lerp(seg.start, seg.end, gS / (gS - gE));
            if (m_found) {
                seg.end = m_result.hitPoint - m_origin;
                // Components can be indexed by dir for the three axes only; after a hit along a
                // combined direction the farther child is still walked, with the shortened
                // segment.
                if (axisSplit && seg.end[dir] < l) return LEVEL_ENDS;
            }
            return second;
        } else {
            // The mirrored case. It also takes segments parallel to the planes, which are not
            // clipped and go to both children whole.
            Segment upper = seg;
            if (gS * gE < 0.0f) upper.end = lerp(seg.start, seg.end, gS / (gS - gE));
            walk(state, upper, second, depth + 1);
            if (dS * dE < 0.0f) seg.start = lerp(seg.start, seg.end, dS / (dS - dE));
            if (m_found) {
                seg.end = m_result.hitPoint - m_origin;
                if (axisSplit && seg.end[dir] > h) return LEVEL_ENDS;
            }
            return first;
        }
    }

    void walk(State state, Segment seg, u32 pc, int depth) {
        if (depth > MoppWalk::MAX_DEPTH) return;
        for (;;) {
            // Caps the instructions run over all branches at the code's size, so a jump that leads
            // back cannot loop for ever. Hits found before that are kept.
            if (m_budget == 0) return;
            --m_budget;
            const MoppInstruction in = decodeMopp(m_code, m_size, pc);
            const u32 end = pc + in.length;
            switch (in.kind) {
                case MoppInstruction::RESCALE: {
                    // Keeps the shift counts in the next step and in plane() from going negative.
                    if (state.shift + in.n > MoppWalk::FULL_SHIFT) return;
                    const u32 cell[3] = {in.a, in.b, in.c};
                    // Uses the shift from before the refinement, so it must run before the shift
                    // is raised: cell 3 at shift 0 adds 3 * 65536 = 196608.
                    for (int k = 0; k < 3; ++k)
                        state.offset[k] += static_cast<i64>(cell[k]) << (MoppWalk::FULL_SHIFT - state.shift);
                    state.shift += in.n;
                    pc = end;
                    break;
                }
                case MoppInstruction::JUMP: pc = end + in.a; break;
                case MoppInstruction::TERM_ADD: state.base += in.a; pc = end; break;
                case MoppInstruction::TERM_SET: state.base = in.a; pc = end; break;
                case MoppInstruction::SET_PROPERTY: state.property = in.a; pc = end; break;
                case MoppInstruction::SPLIT:
                case MoppInstruction::SPLIT1: {
                    const int dir = in.n;
                    const MoppDirection::Projection& p = MoppDirection::get(dir);
                    f32 h, l;
                    if (in.kind == MoppInstruction::SPLIT) {
                        // Takes off the bias that MoppWalk::project adds, because along() has
                        // none.
                        h = plane(state, dir, p.k * static_cast<i64>(in.a) - p.bias);
                        l = plane(state, dir, p.k * static_cast<i64>(in.b) - p.bias);
                    } else {
                        // The two planes are one cell apart: for a = 5 the lower child reaches up
                        // to 6 and the upper one starts at 5.
                        h = plane(state, dir, static_cast<i64>(in.a) + 1);
                        l = plane(state, dir, static_cast<i64>(in.a));
                    }
                    const u32 first = end + in.child[0], second = end + in.child[1];
                    const f32 s = along(dir, seg.start), e = along(dir, seg.end);
                    // One child is dropped only if both ends are strictly beyond its plane; an end
                    // exactly on a plane keeps both.
                    if (s < l && e < l) pc = first;
                    else if (s > h && e > h) pc = second;
                    else if ((pc = splitBoth(state, seg, dir, h, l, first, second, depth)) == LEVEL_ENDS) return;
                    break;
                }
                case MoppInstruction::BOUND8:
                case MoppInstruction::BOUND24: {
                    const int axis = in.n;
                    const bool full = in.kind == MoppInstruction::BOUND24;
                    // BOUND24 counts full-resolution units from the code's origin, so the region's
                    // offset and shift do not enter; BOUND8 counts cells of the current grid.
                    const f32 lo = full ? static_cast<f32>(in.a) * m_invScale : plane(state, axis, in.a);
                    const f32 hi = full ? static_cast<f32>(in.b) * m_invScale : plane(state, axis, in.b);
                    const f32 a = seg.start[axis], b = seg.end[axis];
                    if ((a < lo && b < lo) || (a > hi && b > hi)) return;
                    pc = end;
                    break;
                }
                case MoppInstruction::TERMINAL: hitTriangle(state.base + in.a); return;
                case MoppInstruction::INVALID: return;
            }
        }
    }

    const phTriangleStore& m_geometry;
    const u8* m_code;
    u32 m_size;
    u32 m_budget;
    Vector4 m_origin;
    f32 m_invScale;
    Vector4 m_from, m_to;
    MoppRayHit& m_result;
    bool m_found = false;
};

}  // namespace

bool MoppRayQuery::castRay(const phTriangleStore& geometry, const MoppCode& code, const Vector4& from,
                           const Vector4& to, MoppRayHit& result) {
    result = MoppRayHit{};
    // The walker divides by the scale. Zero, negative, infinite and NaN scales end here, with the
    // result already reset.
    if (!(code.getScale() > 0.0f) || !std::isfinite(code.getScale())) return false;
    RayWalker walker(geometry, code, from, to, result);
    return walker.run();
}
