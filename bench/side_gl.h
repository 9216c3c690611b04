#pragma once
// The side-by-side scenes drawn through Mesa's llvmpipe (OSMesa) with
// legacy fixed-function OpenGL, set up to match Direct3D's conventions:
// pixel centres half a pixel off, clip-space depth 0..w, rows from the top.
#include <vector>

#include "bench/side_scenes.h"

namespace side {

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool Ready() const { return context_ != nullptr; }
    // Clears, draws the scene and waits for the rasterizer to finish.
    void Frame(const Scene& scene);
    // The colour buffer as A8R8G8B8 words, rows from the top.
    const std::vector<u32>& Pixels() const { return pixels_; }

private:
    void SetStates(const Batch& b);

    void* context_ = nullptr;
    std::vector<u32> pixels_;
    unsigned texture_ = 0;
};

}  // namespace side
