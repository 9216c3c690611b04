#pragma once
// The side-by-side scenes drawn through the reference device on an
// off-screen window.
#include <vector>

#include "bench/offscreen_window.h"
#include "bench/side_scenes.h"

namespace side {

class DeviceRenderer {
public:
    DeviceRenderer();
    ~DeviceRenderer();
    DeviceRenderer(const DeviceRenderer&) = delete;
    DeviceRenderer& operator=(const DeviceRenderer&) = delete;

    bool Ready() const { return device_.device && texture_; }
    // Clears and draws the scene; false when a draw fails.
    bool Frame(const Scene& scene);
    // The back buffer as A8R8G8B8 words, rows from the top.
    std::vector<u32> Pixels();

private:
    void SetStates(const Batch& b);

    OffscreenDevice device_;
    IDirect3DTexture8* texture_ = nullptr;
    std::vector<u8> screenVertices_;
};

}  // namespace side
