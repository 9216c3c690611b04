/*
 * Asks Direct3D what the adapter can display and keeps the answers in the shared driver record.
 * Reading the adapter comes first, since it sets the mode count that sizes the list and the
 * current mode against which multisampling is tested. The list is then built once and looked up by
 * index, so an index holds only until the list is freed. The multisampling maximum is computed
 * before a wanted level is set, because it caps that level.
 */
#include "renderlib/driver/d3d8/d3d8videomode.h"

#include <algorithm>

#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/src/device.h"
#include "renderlib/src/engine.h"

namespace {

constexpr i32 MaxMultiSampleLevel = 16;

// Relies on the five display formats having consecutive values in Direct3D, from A8R8G8B8 to
// A1R5G5B5.
bool IsDisplayFormat(D3DFORMAT format) { return format >= D3DFMT_A8R8G8B8 && format <= D3DFMT_A1R5G5B5; }

i32 RasterFormatOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8: return 0x500;
    case D3DFMT_X8R8G8B8: return 0x600;
    case D3DFMT_R5G6B5: return 0x200;
    case D3DFMT_X1R5G5B5: return 0xA00;
    case D3DFMT_A1R5G5B5: return 0x100;
    default: return 0;
    }
}

bool MultiSampleAccepted(i32 level) {
    const CurrentMode& mode = d3d8Driver.currentMode;
    // The device is asked about the current mode's format and its windowed or full-screen state,
    // so another mode may give another answer.
    const BOOL windowed = (mode.flags & D3D8ModeFullScreen) ? FALSE : TRUE;
    return !D3D8Failed(d3d8Driver.d3d->CheckDeviceMultiSampleType(d3d8Driver.adapter, D3DDEVTYPE_HAL, mode.format,
                                                                  windowed,
                                                                  static_cast<D3DMULTISAMPLE_TYPE>(level)));
}

}  // namespace

i32 D3D8FormatDepth(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return 16;
    default: return 0;
    }
}

i32 D3D8ReadAdapterModes() {
    D3D8Driver& driver = d3d8Driver;
    driver.numAdapterModes = driver.d3d->GetAdapterModeCount(driver.adapter);
    D3DDISPLAYMODE desktop{};
    if (D3D8Failed(driver.d3d->GetAdapterDisplayMode(driver.adapter, &desktop))) return 0;
    driver.currentMode = CurrentMode{static_cast<i32>(desktop.Width), static_cast<i32>(desktop.Height),
                                         static_cast<i32>(desktop.RefreshRate), desktop.Format,
                                         D3D8FormatDepth(desktop.Format), 0};
    return 1;
}

i32 D3D8VideoModesBuild() {
    D3D8Driver& driver = d3d8Driver;
    if (driver.modes) return 1;
    const MemoryFunctions& memory = engineInstance->memoryFuncs;
    // One entry for each adapter mode and one for the windowed desktop mode, so the additions
    // below need no bounds check.
    const std::size_t capacity = driver.numAdapterModes + 1u;
    auto* modes = static_cast<VideoModeEntry*>(memory.alloc(capacity * sizeof(VideoModeEntry)));
    if (!modes) return 0;
    i32 count = 0;
    D3DDISPLAYMODE desktop{};
    if (!D3D8Failed(driver.d3d->GetAdapterDisplayMode(driver.adapter, &desktop)) &&
        IsDisplayFormat(desktop.Format) && (driver.caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED))
        modes[count++] = VideoModeEntry{desktop.Width, desktop.Height, desktop.RefreshRate, desktop.Format, 0};
    // Full-screen modes that differ only in refresh rate are one entry.
    const i32 firstFullScreen = count;
    for (UINT i = 0; i < driver.numAdapterModes; ++i) {
        D3DDISPLAYMODE mode{};
        if (D3D8Failed(driver.d3d->EnumAdapterModes(driver.adapter, i, &mode))) continue;
        bool merged = false;
        // Starts after the windowed entry, which must not absorb a full-screen mode of the same
        // size. 640 x 480 at 60 and then at 75 Hz in one format stays one entry with 75.
        for (i32 k = firstFullScreen; k < count && !merged; ++k) {
            VideoModeEntry& kept = modes[k];
            if (kept.width != mode.Width || kept.height != mode.Height || kept.format != mode.Format) continue;
            kept.refreshRate = std::max(kept.refreshRate, mode.RefreshRate);
            merged = true;
        }
        if (!merged)
            modes[count++] =
                VideoModeEntry{mode.Width, mode.Height, mode.RefreshRate, mode.Format, D3D8ModeFullScreen};
    }
    // Gives back the unused tail; if realloc fails, the larger block stays in use. An empty list
    // is left alone so that no zero-byte block is asked for.
    if (static_cast<std::size_t>(count) < capacity && count > 0) {
        if (void* shrunk = memory.realloc(modes, static_cast<std::size_t>(count) * sizeof(VideoModeEntry)))
            modes = static_cast<VideoModeEntry*>(shrunk);
    }
    driver.modes = modes;
    driver.numModes = count;
    return 1;
}

void D3D8VideoModesFree() {
    D3D8Driver& driver = d3d8Driver;
    if (driver.modes) engineInstance->memoryFuncs.free(driver.modes);
    driver.modes = nullptr;
    driver.numModes = 0;
}

i32 D3D8VideoModeInfo(i32 index, VideoMode* info) {
    const D3D8Driver& driver = d3d8Driver;
    if (index < 0 || index >= driver.numModes) return 0;
    const VideoModeEntry& entry = driver.modes[index];
    *info = VideoMode{static_cast<i32>(entry.width),  static_cast<i32>(entry.height),
                      D3D8FormatDepth(entry.format),  static_cast<i32>(entry.flags),
                      static_cast<i32>(entry.refreshRate), RasterFormatOf(entry.format)};
    return 1;
}

void D3D8ComputeMaxMultiSampling() {
    D3D8Driver& driver = d3d8Driver;
    driver.maxMultiSamplingLevels = 1;
    driver.multiSamplingLevels = 1;
    // Runs through all levels without stopping at a refusal, as a device may accept 4 but not 3.
    for (i32 level = 2; level <= MaxMultiSampleLevel; ++level)
        if (MultiSampleAccepted(level)) driver.maxMultiSamplingLevels = level;
}

i32 D3D8GetMaxMultiSamplingLevels() { return d3d8Driver.maxMultiSamplingLevels; }

void D3D8SetMultiSamplingLevels(i32 levels) {
    D3D8Driver& driver = d3d8Driver;
    if (levels < 2) {
        driver.multiSamplingLevels = 1;
        return;
    }
    // Steps down over refused levels: with 2, 4 and 6 accepted, a request for 5 gives 4 and one
    // for 8 gives 6.
    i32 wanted = std::min(levels, driver.maxMultiSamplingLevels);
    while (wanted >= 2 && !MultiSampleAccepted(wanted)) --wanted;
    driver.multiSamplingLevels = std::max(wanted, 1);
}
