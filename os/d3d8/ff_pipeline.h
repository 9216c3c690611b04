#pragma once
// The fixed-function pipeline's entry points: draws from a vertex stream,
// with or without indices, and the check of the stage set-up.
#include <functional>
#include <memory>
#include <vector>

#include "os/d3d8/ff_pixel.h"
#include "os/d3d8/ff_raster.h"
#include "os/d3d8/ff_state.h"
#include "os/d3d8/ff_tnl.h"
#include "os/d3d8/ff_workers.h"

namespace ff {

struct VertexStream {
    const u8* data;
    u32 stride;
    u32 count;  // vertices the stream holds
};

struct IndexStream {
    const u8* data;
    u32 count;      // indices the stream holds
    u32 indexSize;  // 2 or 4 bytes
};

enum class Validation {
    Ok,
    UnsupportedColorOperation,
    UnsupportedColorArg,
    UnsupportedAlphaOperation,
    UnsupportedAlphaArg,
    TooManyOperations,
    UnsupportedTextureFilter,
};

// Whether the stage states can be drawn in one pass.
Validation Validate(const State& s);

// Vertex count of primCount primitives of a type; 0 for an unknown type.
u64 VerticesForPrimitives(u32 type, u32 primCount);

// A draw waiting to be drawn: its pixel state, with copies of the level
// descriptions and palettes its samplers read, and where its triangles end
// in the queue.
struct QueuedDraw {
    PixelSetup pixels;
    Surface levels[kBlendStages][kMaxLevels];
    u32 palettes[kBlendStages][256];
    u32 end;  // past its last triangle slot
};

// The vertices of a draw are processed and its triangles set up at once, by
// all threads in pieces each takes in turn, and the triangles are queued.
// Fills of rows (clears) queue in order with the draws. Flush draws the
// queue: the rows are cut into bands, each drawn by one thread with every
// queued triangle and fill that reaches it, in the order they came, so that
// the pixels are the same with any thread count. Lines and points are drawn
// as they come, after what was queued.
//
// Queued draws still read the target, depth buffer and texture pixels they
// were given, so whoever changes, reads or frees those pixels flushes first.
// Vertices and indices are read during the call. The queue flushes itself
// when it holds kQueuedTriangles or kQueuedFills; what is still queued when
// the pipeline goes is dropped.
class Pipeline {
public:
    static constexpr u32 kQueuedTriangles = 1u << 15;
    static constexpr u32 kQueuedFills = 1024;

    explicit Pipeline(u32 threads = DefaultThreadCount()) : threads_(threads) {}

    // Each returns false, drawing nothing, for an unknown primitive type or
    // FVF code, a target that cannot be drawn to, or vertices or indices
    // outside their streams.
    bool Draw(const State& s, u32 fvf, u32 type, const VertexStream& vs, u32 startVertex, u32 primCount);
    bool DrawIndexed(const State& s, u32 fvf, u32 type, const VertexStream& vs, i32 baseVertex, const IndexStream& is,
                     u32 startIndex, u32 primCount);

    // Queues fill(y0, y1) over rows top <= y < bottom, called for pieces of
    // them in order with the draws around it.
    void QueueFill(i32 top, i32 bottom, std::function<void(i32, i32)> fill);

    // Draws every queued triangle and fill.
    void Flush();

private:
    // Runs job(begin, end) over 0 .. items, shared between the threads when
    // there are at least minItems.
    void Share(u32 items, u32 minItems, const std::function<void(u32, u32)>& job);
    bool Prepare(const State& s, u32 fvf, const VertexStream& vs);
    void Process(const VertexStream& vs, u32 first, u32 count);
    template <class IndexOf>
    void Assemble(u32 type, u32 vertexCount, IndexOf indexOf);
    void Triangle(u32 i0, u32 i1, u32 i2);  // records the triangle
    void Line(u32 i0, u32 i1);
    void Point(u32 i0);
    // Triangles (ff_triangles.cpp): set-up of the recorded ones, clipping,
    // queueing.
    u8 SetUp(u32 triangle, TriangleSetup& t);
    void Clip(u32 triangle);
    void QueueTriangles();
    void QueuePixels();
    Workers& Pool();

    FvfLayout fvf_{};
    TnlSetup tnl_{};
    PixelSetup pixels_{};
    bool lastPixel_ = true;
    std::vector<Vtx> vertices_;
    std::vector<ScreenVertex> screen_;  // of the vertices inside every plane
    std::vector<u8> outcodes_;          // kNoScreen marks a vertex without a screen position
    std::vector<u32> corners_;          // three vertex indices per recorded triangle
    // The queue: a slot for each triangle of the queued draws, in order.
    std::vector<TriangleSetup> slots_;  // the set-up of each
    std::vector<u8> slotStates_;        // what became of each
    std::vector<u32> slotStrips_;       // the strips of the rows of each drawn one (ff_triangles.cpp)
    u32 slotsQueued_ = 0;
    std::vector<TriangleSetup> clipped_;  // the pieces of clipped triangles
    std::vector<u32> pieceEnds_;          // of each clipped triangle in clipped_, past its last piece
    std::vector<std::unique_ptr<QueuedDraw>> draws_;  // kept for the next frames
    u32 drawsQueued_ = 0;
    struct QueuedFill {
        u32 before;  // the number of draws queued before it
        i32 top, bottom;
        std::function<void(i32, i32)> fill;
    };
    std::vector<QueuedFill> fills_;
    u32 threads_;
    std::unique_ptr<Workers> workers_;  // made for the first draw big enough to share
};

}  // namespace ff
