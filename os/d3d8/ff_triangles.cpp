// The triangles of a draw: set up in parallel into one slot each of the
// queue, clipped in order where they cross a plane; then the queue is drawn
// band by band of rows, the bands shared between the threads.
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
    return NextStrip(static_cast<i32>(strips & 0xFFFF), band) <= static_cast<i32>(strips >> 16);
}

// Calls rows(y0, y1) for the pieces of rows top <= y < bottom in the band.
void WalkStrips(i32 top, i32 bottom, RowBand band, const std::function<void(i32, i32)>& rows) {
    for (i32 strip = NextStrip(top / kStripRows, band); strip * kStripRows < bottom; strip += band.count)
        rows(std::max(top, strip * kStripRows), std::min(bottom, (strip + 1) * kStripRows));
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

u8 Pipeline::SetUp(u32 triangle, TriangleSetup& t) {
    const u32 i0 = corners_[3 * triangle], i1 = corners_[3 * triangle + 1], i2 = corners_[3 * triangle + 2];
    const u32 c0 = outcodes_[i0], c1 = outcodes_[i1], c2 = outcodes_[i2];
    if (c0 & c1 & c2) return kCulled;
    if (c0 | c1 | c2) return (c0 | c1 | c2) & kNoScreen ? kCulled : kClipped;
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

void Pipeline::QueueTriangles() {
    const u32 count = static_cast<u32>(corners_.size() / 3);
    if (count == 0) return;
    if (slotsQueued_ > 0 && slotsQueued_ + count > kQueuedTriangles) Flush();
    const u32 base = slotsQueued_;
    if (slots_.size() < base + count) {
        slots_.resize(base + count);
        slotStates_.resize(base + count);
        slotStrips_.resize(base + count);
    }
    Share(count, kTrianglesToShare, [this, base](u32 begin, u32 end) {
        for (u32 i = begin; i < end; ++i) {
            u8& state = slotStates_[base + i];
            state = SetUp(i, slots_[base + i]);
            if (state == kReady) slotStrips_[base + i] = StripsOf(slots_[base + i]);
        }
    });

    // The pieces of clipped triangles, in the order of their triangles.
    bool drawn = false;
    for (u32 i = 0; i < count; ++i) {
        drawn = drawn || slotStates_[base + i] != kCulled;
        if (slotStates_[base + i] != kClipped) continue;
        Clip(i);
        pieceEnds_.push_back(static_cast<u32>(clipped_.size()));
    }
    corners_.clear();
    if (!drawn) return;  // the slots are free again
    slotsQueued_ = base + count;
    QueuePixels();
    if (slotsQueued_ >= kQueuedTriangles) Flush();
}

void Pipeline::QueuePixels() {
    if (drawsQueued_ == draws_.size()) draws_.push_back(std::make_unique<QueuedDraw>());
    QueuedDraw& d = *draws_[drawsQueued_++];
    d.pixels = pixels_;
    d.end = slotsQueued_;
    // The caller's texture descriptions and palettes may be gone by the
    // time the draw is drawn.
    for (u32 i = 0; i < d.pixels.stageCount; ++i) {
        if (!d.pixels.stage[i].textured) continue;
        Sampler& s = d.pixels.stage[i].sampler;
        std::copy_n(s.level, s.levelCount, d.levels[i]);
        s.level = d.levels[i];
        if (!s.palette) continue;
        std::copy_n(s.palette, 256, d.palettes[i]);
        s.palette = d.palettes[i];
    }
}

void Pipeline::QueueFill(i32 top, i32 bottom, std::function<void(i32, i32)> fill) {
    if (top >= bottom) return;
    fills_.push_back(QueuedFill{drawsQueued_, top, bottom, std::move(fill)});
    if (fills_.size() >= kQueuedFills) Flush();
}

void Pipeline::Flush() {
    if (drawsQueued_ == 0 && fills_.empty()) return;
    // Each band is drawn with the queued triangles and fills that reach it,
    // in the order they came.
    auto draw = [this](RowBand band) {
        u32 slot = 0, piece = 0, next = 0, fill = 0;
        auto fillsBefore = [&](u32 k) {
            for (; fill < fills_.size() && fills_[fill].before <= k; ++fill) {
                const QueuedFill& f = fills_[fill];
                WalkStrips(f.top, f.bottom, band, f.fill);
            }
        };
        for (u32 k = 0; k < drawsQueued_; ++k) {
            fillsBefore(k);
            const QueuedDraw& d = *draws_[k];
            for (; slot < d.end; ++slot) {
                if (slotStates_[slot] == kReady && Touches(slotStrips_[slot], band))
                    RasterTriangle(d.pixels, slots_[slot], band);
                if (slotStates_[slot] != kClipped) continue;
                for (const u32 end = pieceEnds_[next++]; piece < end; ++piece)
                    if (Touches(StripsOf(clipped_[piece]), band)) RasterTriangle(d.pixels, clipped_[piece], band);
            }
        }
        fillsBefore(drawsQueued_);
    };
    u64 rows = 0;
    for (const QueuedFill& f : fills_) rows += static_cast<u64>(f.bottom - f.top);
    for (const TriangleSetup& t : clipped_) rows += static_cast<u64>(t.yEnd - t.yStart);
    for (u32 i = 0; i < slotsQueued_ && rows < kRowsToShare; ++i)
        if (slotStates_[i] == kReady) rows += static_cast<u64>(slots_[i].yEnd - slots_[i].yStart);
    if (threads_ <= 1 || rows < kRowsToShare) {
        draw(kAllRows);
    } else {
        const u32 bands = Pool().Count() * kPiecesPerThread;
        workers_->Run(bands, [&](u32 k) { draw(RowBand{static_cast<i32>(k), static_cast<i32>(bands)}); });
    }
    drawsQueued_ = slotsQueued_ = 0;
    clipped_.clear();
    pieceEnds_.clear();
    fills_.clear();
}

}  // namespace ff
