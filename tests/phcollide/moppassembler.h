/*
 * Builds MOPP code in two ways: byte by byte through chained calls, or from a whole mesh. The mesh
 * compiler fixes an origin and scale in its constructor; compile then splits the triangle list
 * recursively, assembling each half into its own buffer before joining them, since the jump
 * between them needs the first half's size. Distances count forward within the code, so a finished
 * piece can be appended elsewhere unchanged.
 */
#pragma once
// Hand assembly of MOPP code for tests and benchmarks: instructions byte by
// byte, and a plain compiler that puts any mesh under root-grid splits with
// exact leaf bounds.
#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "phcollide/moppcode.h"
#include "phcollide/trianglestore.h"

struct MoppAssembler {
    std::vector<u8> bytes;

    MoppAssembler& op(u8 opcode) {
        bytes.push_back(opcode);
        return *this;
    }
    MoppAssembler& u8v(u32 v) { return op(static_cast<u8>(v)); }
    // Operands are stored high byte first: 40000 becomes 0x9C, 0x40. u8v keeps only the low eight
    // bits, so a value too large for its field is cut without notice.
    MoppAssembler& u16v(u32 v) { return u8v(v >> 8).u8v(v); }
    MoppAssembler& u24v(u32 v) { return u8v(v >> 16).u16v(v & 0xFFFF); }
    MoppAssembler& u32v(u32 v) { return u16v(v >> 16).u16v(v & 0xFFFF); }
    MoppAssembler& append(const MoppAssembler& other) {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
    u32 size() const { return static_cast<u32>(bytes.size()); }

    // A code block over these bytes.
    std::unique_ptr<MoppCode> code(const Vector4& origin, f32 scale) const {
        const f32 parameters[4] = {origin.x, origin.y, origin.z, scale};
        return std::unique_ptr<MoppCode>(phNew<MoppCode>(MEMCLASS_BV_TREE, parameters, bytes.data(), size()));
    }
};

// Compiles a mesh the simple way: origin at the box minimum, the largest
// extent over 254 root cells, median splits on the root grid (SPLIT_FAR
// reaching its second child through a JUMP24), and each leaf bounded on all
// three axes at full resolution.
class TestMoppCompiler {
public:
    explicit TestMoppCompiler(const phTriangleStore& geometry) : m_geometry(geometry) {
        Vector4 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        for (u32 i = 0; i < geometry.getVertexCount(); ++i)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], geometry.getVertex(i)[k]);
                hi[k] = std::max(hi[k], geometry.getVertex(i)[k]);
            }
        m_origin = lo;
        // The 1e-3 floor keeps the scale finite when all vertices coincide. Stopping at 254 cells
        // leaves room for the exclusive upper bound, 254 + 1 = 255, to fit in a byte.
        m_scale = 254.0f * 65536.0f / std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 1e-3f});
    }

    std::unique_ptr<MoppCode> compile() {
        std::vector<u32> all(m_geometry.getTriangleCount());
        std::iota(all.begin(), all.end(), 0u);
        MoppAssembler out;
        if (!all.empty()) node(all, out);
        return out.code(m_origin, m_scale);
    }

private:
    struct Bounds {
        i64 lo[3] = {INT64_MAX, INT64_MAX, INT64_MAX};
        i64 hi[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
    };

    i64 units(f32 v, int axis) const { return static_cast<i64>((v - m_origin[axis]) * m_scale - 0.5f); }

    Bounds bounds(const std::vector<u32>& list) const {
        Bounds b;
        for (u32 t : list)
            for (u16 v : m_geometry.getTriangle(t).indices)
                for (int k = 0; k < 3; ++k) {
                    const i64 q = units(m_geometry.getVertex(v)[k], k);
                    // One unit of margin on each side covers the truncation in units(). At the
                    // origin this gives -1, which the leaf and split code clamp to 0.
                    b.lo[k] = std::min(b.lo[k], q - 1);
                    b.hi[k] = std::max(b.hi[k], q + 1);
                }
        return b;
    }

    void node(std::vector<u32>& list, MoppAssembler& out) {
        if (list.size() == 1) {
            const Bounds b = bounds(list);
            for (int k = 0; k < 3; ++k)
                out.op(static_cast<u8>(41 + k)).u24v(static_cast<u32>(std::max<i64>(b.lo[k], 0))).u24v(static_cast<u32>(b.hi[k]));
            out.op(82).u24v(list[0]);
            return;
        }
        const Bounds all = bounds(list);
        int axis = 0;
        // The strict comparison leaves ties with the lower axis.
        for (int k = 1; k < 3; ++k)
            if (all.hi[k] - all.lo[k] > all.hi[axis] - all.lo[axis]) axis = k;
        auto centre = [&](u32 t) {
            // The sum of the three corners sorts just as their mean would, so it isn't divided.
            f32 sum = 0;
            for (u16 v : m_geometry.getTriangle(t).indices) sum += m_geometry.getVertex(v)[axis];
            return sum;
        };
        std::sort(list.begin(), list.end(), [&](u32 a, u32 b) { return centre(a) < centre(b); });
        // Halving a list of two or more leaves neither side empty, so the recursion ends even when
        // all centres are equal.
        std::vector<u32> first(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() / 2));
        std::vector<u32> second(list.begin() + static_cast<std::ptrdiff_t>(list.size() / 2), list.end());
        const Bounds bf = bounds(first), bs = bounds(second);
        // hi is one past the last cell of the first half and lo is the first cell of the second.
        // If the halves end at cell 10 and start at cell 9, hi = 11 and lo = 9, and queries in the
        // overlap walk both.
        const i64 hi = std::clamp<i64>((bf.hi[axis] >> 16) + 1, 0, 255);
        const i64 lo = std::clamp<i64>(bs.lo[axis] >> 16, 0, 255);
        MoppAssembler a, b;
        node(first, a);
        node(second, b);
        // The four-byte jump sits right after the operands, at distance 0, and the first child
        // follows at 4. The second child is reached by jumping over the first, whose size may need
        // 24 bits where the split's own distances have 16.
        out.op(static_cast<u8>(35 + axis)).u8v(static_cast<u32>(hi)).u8v(static_cast<u32>(lo)).u16v(4).u16v(0);
        out.op(7).u24v(a.size());
        out.append(a).append(b);
    }

    // Held by reference, so the mesh must outlive the compiler.
    const phTriangleStore& m_geometry;
    Vector4 m_origin;
    f32 m_scale;
};
