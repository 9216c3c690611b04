/*
 * Takes a draw from vertex stream to rasteriser and checks stage states. Draw and DrawIndexed test
 * their ranges, then call Prepare, Process, Assemble and QueueTriangles in that order, passing the
 * work along in the member arrays. Assemble only records triangles, while lines and points are
 * rasterised at once. Vertex numbers after Process count from the first vertex processed, not from
 * the start of the stream.
 */
#include "os/d3d8/ff_pipeline.h"

#include <cstring>

#include "os/d3d8/ff_clip.h"
#include "os/d3d8/ff_raster.h"

namespace ff {

namespace {

bool OperationSupported(u32 op) {
    switch (op) {
        case D3DTOP_SELECTARG1:
        case D3DTOP_SELECTARG2:
        case D3DTOP_MODULATE:
        case D3DTOP_MODULATE2X:
        case D3DTOP_ADD:
        case D3DTOP_BLENDTEXTUREALPHA:
        case D3DTOP_MULTIPLYADD:
            return true;
        default:
            return false;
    }
}

// Whether each of arg0, arg1 and arg2 feeds the operation.
void ArgumentsRead(u32 op, bool used[3]) {
    used[0] = op == D3DTOP_MULTIPLYADD;
    used[1] = op != D3DTOP_SELECTARG2;
    used[2] = op != D3DTOP_SELECTARG1;
}

bool ArgumentsSupported(u32 op, const u32* tss, const u32 (&args)[3]) {
    bool used[3];
    ArgumentsRead(op, used);
    // Values above D3DTA_TFACTOR are refused, which also covers arguments with a complement or
    // alpha-replicate modifier bit. An argument the operation does not read may hold anything.
    for (int i = 0; i < 3; ++i)
        if (used[i] && tss[args[i]] > D3DTA_TFACTOR) return false;
    return true;
}

// Copies the bytes, so the index data need not be aligned. Any size but 2 is read as 4 bytes;
// DrawIndexed has ruled out other sizes before.
u32 ReadIndex(const IndexStream& is, u32 i) {
    if (is.indexSize == 2) {
        u16 v;
        std::memcpy(&v, is.data + 2 * static_cast<std::size_t>(i), 2);
        return v;
    }
    u32 v;
    std::memcpy(&v, is.data + 4 * static_cast<std::size_t>(i), 4);
    return v;
}

}  // namespace

Validation Validate(const State& s) {
    static const u32 kColorArgs[3] = {D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2};
    static const u32 kAlphaArgs[3] = {D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
    for (u32 i = 0; i < d3dref::kStageCount; ++i) {
        const u32* t = s.tss[i];
        // The first disabled colour operation ends the cascade, so later stages are not looked at.
        if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        if (i >= kBlendStages) return Validation::TooManyOperations;
        if (!OperationSupported(t[D3DTSS_COLOROP])) return Validation::UnsupportedColorOperation;
        if (!ArgumentsSupported(t[D3DTSS_COLOROP], t, kColorArgs)) return Validation::UnsupportedColorArg;
        // A disabled alpha operation is accepted: PreparePixels turns it into passing the current
        // alpha on.
        if (t[D3DTSS_ALPHAOP] != D3DTOP_DISABLE) {
            if (!OperationSupported(t[D3DTSS_ALPHAOP])) return Validation::UnsupportedAlphaOperation;
            if (!ArgumentsSupported(t[D3DTSS_ALPHAOP], t, kAlphaArgs)) return Validation::UnsupportedAlphaArg;
        }
        if (s.texture[i]) {
            // Magnification and minification must be point or linear; the mip filter may also be
            // none, hence no lower bound for it.
            u32 mag = t[D3DTSS_MAGFILTER], min = t[D3DTSS_MINFILTER], mip = t[D3DTSS_MIPFILTER];
            if (mag < D3DTEXF_POINT || mag > D3DTEXF_LINEAR || min < D3DTEXF_POINT || min > D3DTEXF_LINEAR ||
                mip > D3DTEXF_LINEAR)
                return Validation::UnsupportedTextureFilter;
        }
    }
    return Validation::Ok;
}

u64 VerticesForPrimitives(u32 type, u32 primCount) {
    // Counted in 64 bits, so that 3 * n cannot wrap for a large primitive count and slip past the
    // callers' range checks.
    u64 n = primCount;
    switch (type) {
        case D3DPT_POINTLIST:
            return n;
        case D3DPT_LINELIST:
            return 2 * n;
        case D3DPT_LINESTRIP:
            return n + 1;
        case D3DPT_TRIANGLELIST:
            return 3 * n;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            return n + 2;
        default:
            return 0;
    }
}

bool Pipeline::Prepare(const State& s, u32 fvf, const VertexStream& vs) {
    if (!DecodeFvf(fvf, fvf_) || vs.stride < fvf_.stride || !vs.data) return false;
    if (!PreparePixels(s, pixels_)) return false;
    if (fvf_.pretransformed) {
        // Screen-space vertices carry their final depth.
        pixels_.depthScale = 1.0f;
        // Replaces the viewport's depth range that PreparePixels has just stored, so this has to
        // come after that call.
        pixels_.depthOffset = 0.0f;
    }
    PrepareTnl(s, fvf_, tnl_);
    lastPixel_ = s.rs[D3DRS_LASTPIXEL] != 0;
    return true;
}

void Pipeline::Process(const VertexStream& vs, u32 first, u32 count) {
    // The arrays grow but do not shrink, so they may hold entries of earlier draws past count.
    if (vertices_.size() < count) {
        vertices_.resize(count);
        screen_.resize(count);
        outcodes_.resize(count);
    }
    constexpr u32 kVerticesToShare = 2048;
    // Each piece writes just its own entries begin .. end of the three arrays, so the threads need
    // no locking.
    Share(count, kVerticesToShare, [&](u32 begin, u32 end) {
        ProcessVertices(tnl_, vs.data + (static_cast<std::size_t>(first) + begin) * vs.stride, vs.stride, end - begin,
                        vertices_.data() + begin);
        for (u32 i = begin; i < end; ++i) {
            // Pretransformed vertices are not tested against the depth planes. A screen position
            // is computed only for code 0; for any other code screen_[i] is stale and must not be
            // read.
            u32 code = Outcode(vertices_[i], fvf_.pretransformed ? kAllPlanes & ~kDepthPlanes : kAllPlanes);
            if (code == 0 && !ToScreen(pixels_, vertices_[i], screen_[i])) code = kNoScreen;
            outcodes_[i] = static_cast<u8>(code);
        }
    });
}

bool Pipeline::Draw(const State& s, u32 fvf, u32 type, const VertexStream& vs, u32 startVertex, u32 primCount) {
    u64 n = VerticesForPrimitives(type, primCount);
    // Zero means an unknown type, which fails, or a list of no primitives, which succeeds with
    // nothing to do. An empty strip or fan still counts one or two vertices and goes on, but
    // assembles nothing.
    if (n == 0) return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN;
    // Once this holds, n is at most vs.count and fits the u32 casts below.
    if (static_cast<u64>(startVertex) + n > vs.count) return false;
    if (!Prepare(s, fvf, vs)) return false;
    Process(vs, startVertex, static_cast<u32>(n));
    Assemble(type, static_cast<u32>(n), [](u32 i) { return i; });
    QueueTriangles();
    return true;
}

bool Pipeline::DrawIndexed(const State& s, u32 fvf, u32 type, const VertexStream& vs, i32 baseVertex,
                           const IndexStream& is, u32 startIndex, u32 primCount) {
    u64 n = VerticesForPrimitives(type, primCount);
    if (n == 0) return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN;
    if ((is.indexSize != 2 && is.indexSize != 4) || !is.data) return false;
    if (static_cast<u64>(startIndex) + n > is.count) return false;
    // Finds the range of vertices used, so that only this part of the stream is processed,
    // including any unused ones between. Indices 10, 12, 11 with baseVertex 5 process vertices 15
    // to 17, and Assemble sees 0, 2, 1.
    u32 lo = 0xFFFFFFFFu, hi = 0;
    for (u32 i = 0; i < n; ++i) {
        u32 v = ReadIndex(is, startIndex + i);
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    // Signed 64-bit sums keep a negative baseVertex or a large index from wrapping into the valid
    // range.
    i64 first = static_cast<i64>(baseVertex) + lo, last = static_cast<i64>(baseVertex) + hi;
    if (first < 0 || last >= static_cast<i64>(vs.count)) return false;
    if (!Prepare(s, fvf, vs)) return false;
    Process(vs, static_cast<u32>(first), static_cast<u32>(last - first + 1));
    Assemble(type, static_cast<u32>(n), [&](u32 i) { return ReadIndex(is, startIndex + i) - lo; });
    QueueTriangles();
    return true;
}

template <class IndexOf>
void Pipeline::Assemble(u32 type, u32 n, IndexOf indexOf) {
    // Prepare has already overwritten pixels_ by now, but the queued draws hold their own copies
    // of the pixel state.
    if (type < D3DPT_TRIANGLELIST) Flush();  // lines and points are drawn at once
    switch (type) {
        case D3DPT_POINTLIST:
            for (u32 i = 0; i < n; ++i) Point(indexOf(i));
            break;
        case D3DPT_LINELIST:
            for (u32 i = 0; i + 1 < n; i += 2) Line(indexOf(i), indexOf(i + 1));
            break;
        case D3DPT_LINESTRIP:
            for (u32 i = 0; i + 1 < n; ++i) Line(indexOf(i), indexOf(i + 1));
            break;
        case D3DPT_TRIANGLELIST:
            for (u32 i = 0; i + 2 < n; i += 3) Triangle(indexOf(i), indexOf(i + 1), indexOf(i + 2));
            break;
        case D3DPT_TRIANGLESTRIP:
            // Odd triangles swap their last two vertices to keep the winding;
            // the first vertex of each stays first for flat shading.
            for (u32 i = 0; i + 2 < n; ++i) {
                if (i & 1)
                    Triangle(indexOf(i), indexOf(i + 2), indexOf(i + 1));
                else
                    Triangle(indexOf(i), indexOf(i + 1), indexOf(i + 2));
            }
            break;
        case D3DPT_TRIANGLEFAN: {
            // The centre goes last, which keeps the winding and makes the outer vertex i the first
            // of its triangle. Five vertices give (1, 2, 0), (2, 3, 0) and (3, 4, 0).
            u32 centre = indexOf(0);
            for (u32 i = 1; i + 1 < n; ++i) Triangle(indexOf(i), indexOf(i + 1), centre);
            break;
        }
        default:
            break;
    }
}

// The corners are indices into vertices_, so they must be set up before the next Process
// overwrites it.
void Pipeline::Triangle(u32 i0, u32 i1, u32 i2) {
    const u32 corners[3] = {i0, i1, i2};
    corners_.insert(corners_.end(), corners, corners + 3);
}

void Pipeline::Line(u32 i0, u32 i1) {
    u32 c0 = outcodes_[i0], c1 = outcodes_[i1];
    // Drops a line with both ends outside the same plane, or with an end that has no screen
    // position.
    if ((c0 & c1) || ((c0 | c1) & kNoScreen)) return;
    ScreenVertex a, b;
    if (c0 | c1) {
        // Clips copies, because the next segment of a strip uses the same vertices.
        Vtx va = vertices_[i0], vb = vertices_[i1];
        if (!ClipSegment(va, vb, c0 | c1) || !ToScreen(pixels_, va, a) || !ToScreen(pixels_, vb, b)) return;
    } else {
        a = screen_[i0];
        b = screen_[i1];
    }
    // Both ends take the first vertex's colour from vertices_, not from the clipped copy, whose
    // colour may differ.
    if (pixels_.flat) {
        a = WithColor(a, vertices_[i0].col);
        b = WithColor(b, vertices_[i0].col);
    }
    RasterLine(pixels_, a, b, lastPixel_);
}

void Pipeline::Point(u32 i0) {
    // A point is not clipped: it is drawn whole or, if its vertex is outside a tested plane or has
    // no screen position, not at all.
    if (outcodes_[i0] == 0) RasterPoint(pixels_, screen_[i0]);
}

}  // namespace ff
