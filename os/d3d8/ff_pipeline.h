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

// The vertices of a draw are processed and its triangles set up by all
// threads, in pieces each takes in turn; then the rows are drawn band by
// band, each band by one thread with every triangle that reaches it. Lines
// and points are drawn as they come. Every draw is complete when its call
// returns.
class Pipeline {
public:
    explicit Pipeline(u32 threads = DefaultThreadCount()) : threads_(threads) {}

    // Each returns false, drawing nothing, for an unknown primitive type or
    // FVF code, a target that cannot be drawn to, or vertices or indices
    // outside their streams.
    bool Draw(const State& s, u32 fvf, u32 type, const VertexStream& vs, u32 startVertex, u32 primCount);
    bool DrawIndexed(const State& s, u32 fvf, u32 type, const VertexStream& vs, i32 baseVertex, const IndexStream& is,
                     u32 startIndex, u32 primCount);

    // Runs job(begin, end) over 0 .. items, shared between the threads when
    // there are at least minItems.
    void Share(u32 items, u32 minItems, const std::function<void(u32, u32)>& job);

private:
    bool Prepare(const State& s, u32 fvf, const VertexStream& vs);
    void Process(const VertexStream& vs, u32 first, u32 count);
    template <class IndexOf>
    void Assemble(u32 type, u32 vertexCount, IndexOf indexOf);
    void Triangle(u32 i0, u32 i1, u32 i2);  // records the triangle
    void Line(u32 i0, u32 i1);
    void Point(u32 i0);
    // Triangles (ff_triangles.cpp): set-up of the recorded ones, clipping,
    // drawing.
    u8 SetUp(u32 triangle);
    void Clip(u32 triangle);
    void DrawTriangles();
    Workers& Pool();

    FvfLayout fvf_{};
    TnlSetup tnl_{};
    PixelSetup pixels_{};
    bool lastPixel_ = true;
    std::vector<Vtx> vertices_;
    std::vector<ScreenVertex> screen_;  // of the vertices inside every plane
    std::vector<u8> outcodes_;          // kNoScreen marks a vertex without a screen position
    std::vector<u32> corners_;          // three vertex indices per recorded triangle
    std::vector<TriangleSetup> slots_;  // the set-up of each recorded triangle
    std::vector<u8> slotStates_;        // what became of each
    std::vector<u32> slotStrips_;       // the strips of the rows of each drawn one (ff_triangles.cpp)
    std::vector<TriangleSetup> clipped_;  // the pieces of clipped triangles
    std::vector<u32> pieceEnds_;          // of each clipped triangle in clipped_, past its last piece
    u32 threads_;
    std::unique_ptr<Workers> workers_;  // made for the first draw big enough to share
};

}  // namespace ff
