// The integer query machines: oriented box, sphere and thick segment.
#include <cmath>

#include "phcollide/moppqueries.h"
#include "phcollide/moppwalk.h"

namespace {

using MoppWalk::Choice;
using MoppWalk::State;

// Brings a full-resolution coordinate down to the current grid. The shift rounds down for negative
// values too: dropping 8 bits turns 1000 into 3 and -1 into -1. When s.shift equals FULL_SHIFT
// nothing is dropped.
i64 level(i64 full, const State& s) { return full >> (MoppWalk::FULL_SHIFT - s.shift); }

// Collects leaves into hits; with no array it only notes that one was met.
struct LeafSink {
    PhysicsArray<MoppHitEntry>* hits = nullptr;
    bool found = false;

    void leaf(u32 id, u32 property) {
        found = true;
        // Ids are not compared with earlier ones, so a triangle named by two leaves is stored
        // twice.
        if (hits) hits->pushBack({id, property});
    }
    // With an array the walk has to see every leaf it can reach; without one the first leaf
    // settles the answer.
    bool done() const { return !hits && found; }
};

struct BoxMachine : LeafSink {
    struct Level {
        i64 upper[3], lower[3], centre[3], r;
    };
    i64 max[3], min[3], centre[3], radius;

    void refresh(const State& s, Level& l) const {
        for (int k = 0; k < 3; ++k) {
            // upper is one past the last cell the box covers, while lower is the first. Dropping 8
            // bits, a box from 600 to 1000 covers cells 2 and 3, so lower is 2 and upper 4 before
            // the region's offset is taken off.
            l.upper[k] = level(max[k], s) + 1 - s.offset[k];
            l.lower[k] = level(min[k], s) - s.offset[k];
            l.centre[k] = level(centre[k], s) - s.offset[k];
        }
        // The extra cell makes up for what the shift rounds off.
        l.r = level(radius, s) + 1;
    }
    Choice split(const Level& l, int dir, i64 hi, i64 lo) const {
        if (dir < 3) {
            // Cells from lo up to hi belong to both children. With hi 6 and lo 4, a box in cells 2
            // to 3 has upper 4 and takes the first child, one in cells 6 to 7 takes the second,
            // and one in cell 5 takes both.
            if (l.upper[dir] <= lo) return Choice::First;
            if (l.lower[dir] >= hi) return Choice::Second;
            return Choice::Both;
        }
        // Combined directions test the bounding sphere, as the axis extents say nothing tight
        // about a diagonal. Plane bytes are scaled by k to match the sum: on a two-axis direction
        // the byte 50 stands for 100.
        const i64 p = MoppWalk::project(dir, l.centre), e = MoppWalk::widened(dir, l.r), k = MoppDirection::get(dir).k;
        if (p + e <= k * lo) return Choice::First;
        if (p >= e + k * hi) return Choice::Second;
        return Choice::Both;
    }
    Choice split1(const Level& l, int axis, i64 v) const {
        // Cell v counts for both sides. With v 5, a box in cells 3 to 4 goes first, one in cells 6
        // to 7 goes second, and one in cell 5 goes both ways.
        if (l.upper[axis] <= v) return Choice::First;
        if (l.lower[axis] > v) return Choice::Second;
        return Choice::Both;
    }
    bool rejects8(const Level& l, int axis, i64 lo, i64 hi) const { return l.upper[axis] < lo || l.lower[axis] >= hi; }
    // These operands are at full resolution, so they are compared with the unshifted extents and
    // no Level is needed. Both ends are inclusive.
    bool rejects24(int axis, i64 lo, i64 hi) const { return max[axis] < lo || min[axis] > hi; }
};

struct SphereMachine : LeafSink {
    struct Level {
        i64 m[3], r;
    };
    i64 centre[3], radius;

    void refresh(const State& s, Level& l) const {
        for (int k = 0; k < 3; ++k) l.m[k] = level(centre[k], s) - s.offset[k];
        // The centre and radius were both rounded down, so the radius grows by a cell to keep the
        // sphere covered.
        l.r = level(radius, s) + 1;
    }
    Choice split(const Level& l, int dir, i64 hi, i64 lo) const {
        const bool axis = dir < 3;
        const i64 p = axis ? l.m[dir] : MoppWalk::project(dir, l.m);
        // For an axis direction k is 1, so the two tests below serve axes and combined directions
        // alike.
        const i64 e = axis ? l.r : MoppWalk::widened(dir, l.r), k = MoppDirection::get(dir).k;
        // Strict, so a sphere that just reaches the plane keeps both children: centre 10 and
        // radius 2 give Both at lo 12 and First at lo 13.
        if (p + e < k * lo) return Choice::First;
        if (p > e + k * hi) return Choice::Second;
        return Choice::Both;
    }
    Choice split1(const Level& l, int axis, i64 v) const {
        if (l.m[axis] + l.r < v) return Choice::First;
        if (l.m[axis] > v + 1 + l.r) return Choice::Second;
        return Choice::Both;
    }
    bool rejects8(const Level& l, int axis, i64 lo, i64 hi) const {
        return l.m[axis] + l.r < lo || l.m[axis] > hi + l.r;
    }
    bool rejects24(int axis, i64 lo, i64 hi) const { return centre[axis] + radius < lo || centre[axis] > hi + radius; }
};

// A child is dropped only when both ends of the segment, widened by the radius, lie beyond the
// same plane; everything between them then does too. Ends on different sides keep both children.
// The test is one direction at a time, so a slanted segment can visit leaves it does not touch.
struct SegmentMachine : LeafSink {
    struct Level {
        i64 from[3], to[3], r;
    };
    i64 from[3], to[3], radius;

    void refresh(const State& s, Level& l) const {
        for (int k = 0; k < 3; ++k) {
            l.from[k] = level(from[k], s) - s.offset[k];
            l.to[k] = level(to[k], s) - s.offset[k];
        }
        l.r = level(radius, s) + 1;
    }
    Choice split(const Level& l, int dir, i64 hi, i64 lo) const {
        const bool axis = dir < 3;
        const i64 pf = axis ? l.from[dir] : MoppWalk::project(dir, l.from);
        const i64 pt = axis ? l.to[dir] : MoppWalk::project(dir, l.to);
        const i64 e = axis ? l.r : MoppWalk::widened(dir, l.r), k = MoppDirection::get(dir).k;
        if (pf + e < k * lo && pt + e < k * lo) return Choice::First;
        if (pf > e + k * hi && pt > e + k * hi) return Choice::Second;
        return Choice::Both;
    }
    Choice split1(const Level& l, int axis, i64 v) const {
        if (l.from[axis] + l.r < v && l.to[axis] + l.r < v) return Choice::First;
        if (l.from[axis] > v + 1 + l.r && l.to[axis] > v + 1 + l.r) return Choice::Second;
        return Choice::Both;
    }
    bool rejects8(const Level& l, int axis, i64 lo, i64 hi) const {
        return (l.from[axis] + l.r < lo && l.to[axis] + l.r < lo) || (l.from[axis] > hi + l.r && l.to[axis] > hi + l.r);
    }
    bool rejects24(int axis, i64 lo, i64 hi) const {
        return (from[axis] + radius < lo && to[axis] + radius < lo) || (from[axis] > hi + radius && to[axis] > hi + radius);
    }
};

template <class Machine>
void run(const MoppCode& code, Machine& machine) {
    MoppWalk::Walker<Machine> walker(code, machine);
    walker.run();
}

// The box machine's integer extents; false for a box that is not finite.
bool setUpBox(const MoppCode& code, const Transform& t, const Vector4& h, f32 tolerance, BoxMachine& box) {
    const Vector4 origin = code.getOrigin();
    const f32 scale = code.getScale();
    for (int a = 0; a < 3; ++a) {
        // Half the box's size along geometry axis a: the absolute rotation entries of that row
        // times the half extents. A box with half extents 1 turned 45 degrees about z reaches
        // 0.707 + 0.707 = 1.41 along x.
        const f32 e = std::fabs(t.rotationAt(a, 0) * h.x) + std::fabs(t.rotationAt(a, 1) * h.y) +
                      std::fabs(t.rotationAt(a, 2) * h.z) + tolerance;
        if (!MoppWalk::toCodeUnits(t.translation[a] + e, origin[a], scale, box.max[a]) ||
            !MoppWalk::toCodeUnits(t.translation[a] - e, origin[a], scale, box.min[a]))
            return false;
        box.centre[a] = (box.min[a] + box.max[a]) >> 1;
    }
    // The half diagonal, so the sphere holds the box however it is turned: half extents 1, 2, 2
    // give 3 before the tolerance. The origin is 0 because this is a length, not a position.
    return MoppWalk::toCodeUnits(length(h) + tolerance, 0.0f, scale, box.radius);
}

}  // namespace

void MoppObbQuery::collect(const MoppCode& code, const Transform& transform, const Vector4& halfExtents, f32 tolerance,
                           PhysicsArray<MoppHitEntry>& hits) {
    BoxMachine box;
    box.hits = &hits;
    // A box that cannot be set up leaves hits as it was; otherwise hits are appended to what the
    // array already holds.
    if (setUpBox(code, transform, halfExtents, tolerance, box)) run(code, box);
}

bool MoppObbQuery::anyHit(const MoppCode& code, const Transform& transform, const Vector4& halfExtents,
                          f32 tolerance) {
    // hits stays null, which lets the walk end at the first leaf.
    BoxMachine box;
    if (setUpBox(code, transform, halfExtents, tolerance, box)) run(code, box);
    return box.found;
}

void MoppSphereQuery::collect(const MoppCode& code, const f32 sphere[4], PhysicsArray<MoppHitEntry>& hits) {
    SphereMachine machine;
    machine.hits = &hits;
    const Vector4 origin = code.getOrigin();
    const f32 scale = code.getScale();
    for (int a = 0; a < 3; ++a)
        if (!MoppWalk::toCodeUnits(sphere[a], origin[a], scale, machine.centre[a])) return;
    if (!MoppWalk::toCodeUnits(sphere[3], 0.0f, scale, machine.radius)) return;
    // One more full-resolution unit, on top of the cell that refresh adds on each grid.
    machine.radius += 1;
    run(code, machine);
}

void MoppSegmentQuery::collect(const MoppCode& code, const Vector4& from, const Vector4& to, f32 radius,
                               PhysicsArray<MoppHitEntry>& hits) {
    SegmentMachine machine;
    machine.hits = &hits;
    const Vector4 origin = code.getOrigin();
    const f32 scale = code.getScale();
    for (int a = 0; a < 3; ++a)
        if (!MoppWalk::toCodeUnits(from[a], origin[a], scale, machine.from[a]) ||
            !MoppWalk::toCodeUnits(to[a], origin[a], scale, machine.to[a]))
            return;
    // Like the ends, a radius that cannot be converted ends the query before the walk, with
    // nothing added.
    if (!MoppWalk::toCodeUnits(radius, 0.0f, scale, machine.radius)) return;
    run(code, machine);
}
