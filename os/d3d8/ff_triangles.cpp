// The triangles of a draw: set up in parallel into one slot each, clipped
// in order where they cross a plane, then drawn band by band of rows, the
// bands shared between the threads.
#include <algorithm>

#include "os/d3d8/ff_clip.h"
#include "os/d3d8/ff_pipeline.h"

namespace ff {

namespace {

enum : u8 { kCulled, kReady, kClipped };

// Below these counts, waking the threads costs more than it saves.
constexpr u32 kTrianglesToShare = 512;
constexpr u64 kRowsToShare = 256;

// Each thread takes about this many pieces of a shared job, so that the
// others can take over the pieces of one the system keeps waiting.
constexpr u32 kPiecesPerThread = 4;

// Whether any row of strips first .. last belongs to the band.
bool Touches(u32 strips, RowBand band) {
    const i32 first = static_cast<i32>(strips & 0xFFFF), last = static_cast<i32>(strips >> 16);
    if (last - first + 1 >= band.count) return true;
    for (i32 strip = first; strip <= last; ++strip)
        if (strip % band.count == band.index) return true;
    return false;
}

// The first strip of the triangle's rows in the low 16 bits, its last in
// the high ones.
u32 StripsOf(const TriangleSetup& t) {
    return static_cast<u32>(t.yStart / kStripRows) | (static_cast<u32>((t.yEnd - 1) / kStripRows) << 16);
}

}  // namespace

Workers& Pipeline::Pool() {
    if (!workers_) workers_ = std::make_unique<Workers>(threads_);
    return *workers_;
}

void Pipeline::Share(u32 items, u32 minItems, const std::function<void(u32, u32)>& job) {
    if (threads_ <= 1 || items < minItems) {
        job(0, items);
        return;
    }
    const u64 n = std::min(Pool().Count() * kPiecesPerThread, items);
    workers_->Run(static_cast<u32>(n), [&](u32 k) {
        job(static_cast<u32>(items * k / n), static_cast<u32>(items * (k + 1) / n));
    });
}

u8 Pipeline::SetUp(u32 triangle) {
    const u32 i0 = corners_[3 * triangle], i1 = corners_[3 * triangle + 1], i2 = corners_[3 * triangle + 2];
    const u32 c0 = outcodes_[i0], c1 = outcodes_[i1], c2 = outcodes_[i2];
    if (c0 & c1 & c2) return kCulled;
    if (c0 | c1 | c2) return (c0 | c1 | c2) & kNoScreen ? kCulled : kClipped;
    TriangleSetup& t = slots_[triangle];
    bool drawn;
    if (pixels_.flat) {
        const v4f f = vertices_[i0].col;
        drawn = SetupTriangle(pixels_, WithColor(screen_[i0], f), WithColor(screen_[i1], f), WithColor(screen_[i2], f), t);
    } else {
        drawn = SetupTriangle(pixels_, screen_[i0], screen_[i1], screen_[i2], t);
    }
    return drawn ? kReady : kCulled;
}

void Pipeline::Clip(u32 triangle) {
    const u32 i0 = corners_[3 * triangle], i1 = corners_[3 * triangle + 1], i2 = corners_[3 * triangle + 2];
    Vtx in[3] = {vertices_[i0], vertices_[i1], vertices_[i2]};
    Vtx out[kMaxClipVertices];
    const u32 n = ClipPolygon(in, 3, outcodes_[i0] | outcodes_[i1] | outcodes_[i2], out);
    ScreenVertex sv[kMaxClipVertices];
    for (u32 k = 0; k < n; ++k) {
        if (!ToScreen(pixels_, out[k], sv[k])) return;
        if (pixels_.flat) sv[k] = WithColor(sv[k], vertices_[i0].col);
    }
    TriangleSetup t;
    for (u32 k = 1; k + 1 < n; ++k)
        if (SetupTriangle(pixels_, sv[0], sv[k], sv[k + 1], t)) clipped_.push_back(t);
}

void Pipeline::DrawTriangles() {
    const u32 count = static_cast<u32>(corners_.size() / 3);
    if (count == 0) return;
    if (slots_.size() < count) {
        slots_.resize(count);
        slotStates_.resize(count);
        slotStrips_.resize(count);
    }
    Share(count, kTrianglesToShare, [this](u32 begin, u32 end) {
        for (u32 i = begin; i < end; ++i) {
            slotStates_[i] = SetUp(i);
            if (slotStates_[i] == kReady) slotStrips_[i] = StripsOf(slots_[i]);
        }
    });

    // The pieces of clipped triangles, in the order of their triangles.
    clipped_.clear();
    pieceEnds_.clear();
    for (u32 i = 0; i < count; ++i)
        if (slotStates_[i] == kClipped) {
            Clip(i);
            pieceEnds_.push_back(static_cast<u32>(clipped_.size()));
        }
    corners_.clear();
    // The rows are cut into bands, each drawn by one thread with the
    // triangles that reach it, in the order they came.
    auto draw = [this, count](RowBand band) {
        u32 piece = 0, next = 0;
        for (u32 i = 0; i < count; ++i) {
            if (slotStates_[i] == kReady && Touches(slotStrips_[i], band)) RasterTriangle(pixels_, slots_[i], band);
            if (slotStates_[i] != kClipped) continue;
            for (const u32 end = pieceEnds_[next++]; piece < end; ++piece)
                if (Touches(StripsOf(clipped_[piece]), band)) RasterTriangle(pixels_, clipped_[piece], band);
        }
    };
    u64 rows = 0;
    for (const TriangleSetup& t : clipped_) rows += static_cast<u64>(t.yEnd - t.yStart);
    for (u32 i = 0; i < count && rows < kRowsToShare; ++i)
        if (slotStates_[i] == kReady) rows += static_cast<u64>(slots_[i].yEnd - slots_[i].yStart);
    if (threads_ <= 1 || rows < kRowsToShare) return draw(kAllRows);
    const u32 bands = Pool().Count() * kPiecesPerThread;
    workers_->Run(bands, [&](u32 k) { draw(RowBand{static_cast<i32>(k), static_cast<i32>(bands)}); });
}

}  // namespace ff
