/*
 * Turns a tree of boxes into byte code by walking it three times, each walk rebuilding the same
 * kind of State from the parent's on the way down. The passes talk through fields left in the
 * nodes: refinement flags and wanted bounds, then slack limits, then stream positions, so their
 * order is fixed. Box coordinates become integers through one origin and scale, which assemble
 * must set before the first walk. Bytes gather in reverse, and getCode turns them round at the
 * end.
 */
#include "phcollide/moppassembler.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "phcollide/moppinstruction.h"

namespace {

// Float to integer without undefined conversions: out-of-range values and
// NaN end at +-2^30.
i32 clampedFloor(f32 v) {
    const f32 f = std::floor(v);
    // Written as a negated comparison because every comparison with NaN is false, which sends NaN
    // to the lower limit too.
    if (!(f > -1073741824.0f)) return -1073741824;
    return f < 1073741824.0f ? static_cast<i32>(f) : 1073741824;
}
// Floors the magnitude, so -2.7 gives -2 where clampedFloor would give -3.
i32 clampedTrunc(f32 v) { return v < 0.0f ? -clampedFloor(-v) : clampedFloor(v); }

// The bits a node's largest integer extent needs, rounded up a little;
// extents below 8 count as needing full resolution.
i32 bitsOf(i32 extent) {
    const u32 e = static_cast<u32>(std::max(extent, 0));
    const i32 length = static_cast<i32>(std::bit_width(e));
    if (length < 4) return 24;
    // Adds an eighth of the top bit before measuring: 100 becomes 108 and stays at 7 bits, while
    // 125 becomes 133 and needs 8.
    return std::min<i32>(24, static_cast<i32>(std::bit_width(e + (1u << (length - 4)))));
}

// Key ranges by the terminal width they need.
int sizeClass(u32 range) { return range < 32 ? 0 : range < 256 ? 1 : range < 65536 ? 2 : 3; }

u32 byteValue(i32 v) { return static_cast<u32>(std::clamp(v, 0, 255)); }

// The smallest largest extent a code's scale is made for: a geometry whose
// vertices all coincide still gets a finite scale.
constexpr f32 MIN_EXTENT = 1e-3f;

}  // namespace

void MoppAssembler::writeHeader(const MoppNode& root, f32 header[4]) {
    f32 extent = MIN_EXTENT;
    for (int a = 0; a < 3; ++a) {
        header[a] = root.boxMin[a];
        extent = std::max(extent, root.boxMax[a] - root.boxMin[a]);
    }
    // The longest side maps to 254 * 65536 units, which stays below 2^24, so coordinates fit three
    // bytes and the starting grid of 2^16-unit cells needs at most a byte per axis. One scale for
    // all axes keeps the cells cubic.
    header[3] = 254.0f * 65536.0f / extent;
}

std::vector<u8> MoppAssembler::getCode() const { return std::vector<u8>(m_reversed.rbegin(), m_reversed.rend()); }

void MoppAssembler::assemble(MoppNode* root) {
    if (!root) return;
    f32 header[4];
    writeHeader(*root, header);
    std::copy_n(header, 3, m_origin);
    m_scale = header[3];
    m_root = root;
    // Half the bit width of the largest key: 1000 takes 10 bits, so nodes at depths 0 to 4 may
    // refine unasked.
    m_rescaleDepth = static_cast<i32>(std::bit_width(root->keyMax)) / 2;
    State above = stateOf(*root, State{});
    // Stands in for a parent of the root. It carries the root's own key and property ranges, and
    // depth -1 makes the root come out at depth 0.
    above.depth = -1;
    firstPass(*root, above);
    secondPass(*root, above);
    emitNode(*root, above);
}

// Grid, offset and terminal base are inherited from the parent, while box, bits and ranges are
// taken from the node. Clearing rescaleBits keeps a parent's refinement from being written again
// at the child.
MoppAssembler::State MoppAssembler::stateOf(const MoppNode& node, const State& parent) const {
    State s = parent;
    s.depth = parent.depth + 1;
    i32 extent = 0;
    for (int a = 0; a < 3; ++a) {
        s.min[a] = clampedFloor(m_scale * (node.boxMin[a] - m_origin[a]));
        s.max[a] = clampedFloor(m_scale * (node.boxMax[a] - m_origin[a])) + 1;
        extent = std::max(extent, s.max[a] - s.min[a]);
    }
    s.bits = bitsOf(extent);
    s.keyRange = node.keyMax - node.keyMin;
    s.property = node.propertyMin;
    s.propertyRange = node.propertyMax - node.propertyMin;
    s.rescaleBits = -1;
    return s;
}

// Refines the grid by up to four bits, as far as the node's box still fits
// 255 cells of the finer grid, and never past full resolution.
void MoppAssembler::rescale(const State& parent, State& s) {
    // Aims at a grid eight bits below the box size: with parent exponent 16, a 20-bit box gives 4
    // and a 22-bit box gives 2. At zero or less there is nothing to gain and s keeps the parent's
    // grid.
    const i32 u = std::min(parent.cellExponent - s.bits + 8, parent.cellExponent);
    if (u <= 0) return;
    for (i32 n = std::min(u, 4);; --n) {
        s.cellExponent = parent.cellExponent - n;
        bool fits = true;
        for (int a = 0; a < 3; ++a) {
            // The new corner is the parent-grid cell that holds the box minimum, so one byte per
            // axis is enough to write it.
            const u32 cell = byteValue((s.min[a] - parent.offset[a]) >> parent.cellExponent);
            s.rescaleCell[a] = cell;
            s.offset[a] = static_cast<i32>(cell << parent.cellExponent) + parent.offset[a];
            fits = fits && ((s.max[a] - s.offset[a]) >> s.cellExponent) < 255;
        }
        // A box reaching 255 * 4096 units past the corner fills 255 cells at exponent 12 and
        // fails, then 127 at exponent 13 and fits. With n at 0 the corner still moves although the
        // cells keep their size.
        if (fits || n == 0) {
            s.rescaleBits = n;
            return;
        }
    }
}

// Returns the largest node size, in bits, whose grid is still fine enough for this subtree. The
// parent compares it with its own size to decide whether this node must refine.
i32 MoppAssembler::firstPass(MoppNode& node, const State& parent) {
    State s = stateOf(node, parent);
    if (node.leaf) {
        f32 resolve = m_settings.leafSlack;
        for (int a = 0; a < 3; ++a) {
            node.bound[a] = 1;
            const f32 thin = m_settings.thin[a];
            if (node.boxMax[a] - node.boxMin[a] < thin && thin < resolve) {
                // Asks whether thin spans two cells of a grid eight bits below the box size. With
                // 16 bits the limit is 512 units: 600 tightens resolve, while 400 makes the axis
                // ask for a full-resolution bound instead. The 64-bit product cannot overflow.
                if (static_cast<i64>(clampedTrunc(m_scale * thin)) * 128 >= (i64{1} << s.bits)) resolve = thin;
                else node.bound[a] = 2;
            }
        }
        // For 1000 units the width is 10 and the result 16 bits, whose grid has 256-unit cells,
        // less than half the distance to be resolved.
        const u32 cells = static_cast<u32>(std::max(clampedTrunc(m_scale * 0.9f * resolve), 0));
        return std::max<i32>(s.bits, static_cast<i32>(std::bit_width(cells)) + 6);
    }
    if (s.depth < m_rescaleDepth && parent.cellExponent - s.bits + 8 > 2) node.rescale = true;
    if (node.rescale) rescale(parent, s);
    const i32 upperBits = firstPass(*node.upper, s);
    const i32 lowerBits = firstPass(*node.lower, s);
    // Allows a size drop of two bits before refinement is asked for: with children of 15 and 18
    // bits the result is at most 17, so an 18-bit parent marks this node.
    i32 t = std::min({stateOf(*node.upper, s).bits, stateOf(*node.lower, s).bits, s.bits}) + 2;
    for (auto [child, r] : {std::pair{node.lower, lowerBits}, std::pair{node.upper, upperBits}}) {
        // The child has already been walked here, so a flag newly set takes effect from the second
        // pass on. A child that refines itself no longer limits this node.
        if (r < s.bits) child->rescale = true;
        if (!child->rescale) t = std::min(t, r);
    }
    return t;
}

void MoppAssembler::secondPass(MoppNode& node, const State& parent) {
    State s = stateOf(node, parent);
    if (node.leaf) {
        for (int a = 0; a < 3; ++a) {
            // A bound may stray from the leaf's box by one grid cell or leafSlack, whichever is
            // larger, but on a thin axis by no more than thin.
            f32 d = std::max(static_cast<f32>(1 << s.cellExponent) / m_scale, m_settings.leafSlack);
            if (node.boxMax[a] - node.boxMin[a] < m_settings.thin[a]) d = std::min(d, m_settings.thin[a]);
            const i64 w = clampedTrunc(m_scale * d);
            node.slackLo[a] = static_cast<u32>(s.min[a] - w);
            node.slackHi[a] = static_cast<u32>(s.max[a] + w + 1);
        }
        return;
    }
    if (node.rescale) rescale(parent, s);
    u32 alignedMin[3], alignedMax[3];
    for (int a = 0; a < 3; ++a) {
        const i32 e = s.cellExponent, cell = 1 << e;
        // The box as this node's grid would store it, rounded outward: with 4096-unit cells and
        // offset 0, 5000 to 9000 becomes 4096 to 12288.
        alignedMin[a] = static_cast<u32>(s.offset[a] + (((s.min[a] - s.offset[a]) >> e) << e));
        alignedMax[a] = static_cast<u32>(s.offset[a] + (((s.max[a] - s.offset[a] + cell - 1) >> e) << e));
        // Zero and the largest value mean no limit yet; children that give up their bounds narrow
        // them below.
        node.slackLo[a] = 0;
        node.slackHi[a] = 0x7FFFFFFF;
    }
    secondPass(*node.upper, s);
    secondPass(*node.lower, s);
    const i32 axis = node.direction->projection;
    // A split along an axis already cuts the low side of upper and the high side of lower, so
    // those sides ask nothing of a bound higher up.
    if (axis < 3) {
        node.upper->slackLo[axis] = 0;
        node.lower->slackHi[axis] = 0x7FFFFFFF;
    }
    for (int a = 0; a < 3; ++a)
        for (MoppNode* child : {node.lower, node.upper}) {
            // When this node's bound lies within the child's slack it serves as well, so the bound
            // moves up and the child drops its own.
            if (child->bound[a] == 1 && child->slackLo[a] <= alignedMin[a] && child->slackHi[a] >= alignedMax[a]) {
                node.bound[a] = std::max<u8>(node.bound[a], 1);
                child->bound[a] = 0;
            } else if (child->bound[a] == 2 && child->slackLo[a] <= static_cast<u32>(s.min[a]) &&
                       child->slackHi[a] >= static_cast<u32>(s.max[a])) {
                node.bound[a] = 2;
                child->bound[a] = 0;
            }
            // A child without a bound relies on one above it, so its limits join the node's and
            // still hold if the bound moves up again.
            if (child->bound[a] == 0) {
                node.slackLo[a] = std::max(node.slackLo[a], child->slackLo[a]);
                node.slackHi[a] = std::min(node.slackHi[a], child->slackHi[a]);
            }
        }
}

// Writes children before the node's own instructions, and those in reverse of their reading order.
// Rescale thus comes first in the finished code, ahead of the bounds and split planes that are
// given in the refined grid.
void MoppAssembler::emitNode(MoppNode& node, const State& parent) {
    State s = stateOf(node, parent);
    if (node.leaf) {
        // A nearer base shortens the terminal: key 300 over base 0 takes three bytes, over base
        // 290 just one.
        const u32 v = node.keyMin - parent.terminalBase;
        if (v < 32) emit(static_cast<u8>(48 + v));
        else if (v < 256) emit(80, {{v, 1}});
        else if (v < 65536) emit(81, {{v, 2}});
        else if (v < (1u << 24)) emit(82, {{v, 3}});
        else emit(83, {{v, 4}});
        if (s.property != 0 && parent.propertyRange != 0) emit(96, {{s.property & 0xFF, 1}});
        emitBounds(node, s);
        // Measured from the end of the code, so the difference to a later size() is a forward
        // distance.
        node.streamPosition = size();
        return;
    }
    if (node.rescale) rescale(parent, s);
    const u32 m = node.keyMax - parent.terminalBase;
    // Moves the base only where it shortens terminals. Keys 300 to 320 over base 0, under a parent
    // range of 1000, drop from three bytes each to one; a range of at most 2 that already fits
    // one-byte operands is left alone.
    if (m >= 32 && !(s.keyRange <= 2 && m < 256) && sizeClass(s.keyRange) < sizeClass(parent.keyRange))
        s.terminalBase = node.keyMin;
    // Lower is written last so that it directly follows the split in the finished code and needs
    // no offset of its own.
    emitNode(*node.upper, s);
    emitNode(*node.lower, s);
    emitSplit(node, s);
    if (s.terminalBase != parent.terminalBase) emitTerminalBase(s.terminalBase, parent);
    const bool root = &node == m_root;
    // A value shared by the whole subtree is written once, at the highest node where it is
    // uniform. The root has no real parent to compare with, so it writes any value other than 0.
    if (s.propertyRange == 0 && (root ? s.property != 0 : parent.propertyRange != 0))
        emit(96, {{s.property & 0xFF, 1}});
    emitBounds(node, s);
    if (s.rescaleBits >= 0)
        emit(static_cast<u8>(s.rescaleBits), {{s.rescaleCell[0], 1}, {s.rescaleCell[1], 1}, {s.rescaleCell[2], 1}});
    node.streamPosition = size();
}

void MoppAssembler::emitSplit(const MoppNode& node, const State& s) {
    const i32 dir = node.direction->projection;
    i32 lo, hi;
    if (dir < 3) {
        lo = (clampedFloor(m_scale * (node.p - m_origin[dir])) - s.offset[dir]) >> s.cellExponent;
        // With p rounded down and p2 rounded up, quantising moves the two planes outward only.
        hi = ((clampedFloor(m_scale * (node.p2 - m_origin[dir])) - s.offset[dir]) >> s.cellExponent) + 1;
    } else {
        // Plane values of the projection: the signed sum of the node's
        // local cell coordinates plus its bias, over the number of terms.
        const MoppDirection::Projection& projection = MoppDirection::get(dir);
        i32 terms = 0, negative = 0;
        f32 corner = 0.0f;
        for (int a = 0; a < 3; ++a) {
            terms += projection.sign[a] != 0;
            negative += projection.sign[a] < 0;
            corner += node.direction->normal[a] * (static_cast<f32>(s.offset[a]) / m_scale + m_origin[a]);
        }
        const f32 cells = m_scale / static_cast<f32>(1 << s.cellExponent) * std::sqrt(static_cast<f32>(terms));
        // The bias keeps the sum from going negative: for signs (1, -1, 0) the value is (x - y +
        // 255) / 2, which stays within 0 to 255 for byte coordinates.
        const f32 bias = 255.0f * static_cast<f32>(negative), k = static_cast<f32>(terms);
        lo = clampedFloor(((node.p - corner) * cells + bias) / k);
        hi = clampedFloor(((node.p2 - corner) * cells + bias) / k) + 1;
    }
    const u32 hiByte = byteValue(hi), loByte = byteValue(lo);
    const u32 first = node.lower->streamPosition;
    u32 second = node.upper->streamPosition;
    const u32 d1 = size() - first, d2 = size() - second;
    if (dir < 3 && (d1 > 0 || d2 > 248) && d1 < 65536 && d2 < 65536) {
        emit(static_cast<u8>(35 + dir), {{hiByte, 1}, {loByte, 1}, {d1, 2}, {d2, 2}});
        return;
    }
    // The one-byte offset reaches a far second child through a jump.
    if (size() - second > 251) {
        // For a distance of 300 this writes a 3-byte jump in front of the first child. The next
        // emitJump then writes a 2-byte jump over those 3 bytes, and the split's offset becomes 2,
        // landing on the far jump.
        emitJump(size() - second);
        second = size();
    }
    emitJump(size() - first);
    const u32 offset = size() - second;
    // Axis planes one cell apart need only the lower one, which saves a byte.
    if (dir < 3 && hiByte == loByte + 1) emit(static_cast<u8>(32 + dir), {{loByte, 1}, {offset, 1}});
    else emit(static_cast<u8>(16 + dir), {{hiByte, 1}, {loByte, 1}, {offset, 1}});
}

// Kind 1 stores two cell numbers of the current grid in a byte each. Kind 2 stores full-resolution
// values in three bytes each, which do not depend on the grid or its offset.
void MoppAssembler::emitBounds(const MoppNode& node, const State& s) {
    for (int a = 0; a < 3; ++a) {
        if (node.bound[a] == 1) {
            const i32 e = s.cellExponent;
            emit(static_cast<u8>(38 + a),
                 {{byteValue((s.min[a] - s.offset[a]) >> e), 1}, {byteValue(((s.max[a] - s.offset[a]) >> e) + 1), 1}});
        } else if (node.bound[a] == 2) {
            const i32 top = (1 << 24) - 1;
            emit(static_cast<u8>(41 + a), {{static_cast<u32>(std::clamp(s.min[a], 0, top)), 3},
                                           {static_cast<u32>(std::clamp(s.max[a] + 1, 0, top)), 3}});
        }
    }
}

void MoppAssembler::emitTerminalBase(u32 base, const State& parent) {
    const u32 d = base - parent.terminalBase;
    if (d < 256) emit(9, {{d, 1}});
    else if (d < 65536) emit(10, {{d, 2}});
    else emit(11, {{base, 4}});
}

void MoppAssembler::emitJump(u32 distance) {
    // Code that follows directly is reached by falling through.
    if (distance == 0) return;
    if (distance < 255) emit(5, {{distance, 1}});
    else if (distance < 65535) emit(6, {{distance, 2}});
    else if (distance < 16777215) emit(7, {{distance, 3}});
    else emit(8, {{distance, 4}});
}

void MoppAssembler::emit(u8 opcode, std::initializer_list<std::pair<u32, int>> operands) {
    // Reversed, 300 in two bytes is pushed as 0x2C, 0x01, opcode and so reads opcode, 0x01, 0x2C,
    // high byte first.
    for (auto it = std::rbegin(operands); it != std::rend(operands); ++it)
        for (int b = 0; b < it->second; ++b) m_reversed.push_back(static_cast<u8>(it->first >> (8 * b)));
    m_reversed.push_back(opcode);
}
