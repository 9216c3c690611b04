#pragma once
// The adapter's video modes as the engine numbers them, and the
// multisampling levels the current mode allows.
#include "base/types.h"
#include "os/d3d8/d3d8.h"

struct VideoMode;

// 32 for A8R8G8B8 and X8R8G8B8, 16 for the 16-bit display formats, else 0.
i32 D3D8FormatDepth(D3DFORMAT format);

// Reads the adapter's mode count and its desktop mode into the current mode
// (windowed); 0 when the desktop mode cannot be read.
i32 D3D8ReadAdapterModes();

// Builds the list when there is none: the windowed desktop mode first when
// the adapter can render windowed, then one full-screen mode per width,
// height and format with the highest refresh rate. 0 when out of memory.
i32 D3D8VideoModesBuild();
void D3D8VideoModesFree();
// 1 and the mode's record, or 0 for an index outside the list.
i32 D3D8VideoModeInfo(i32 index, VideoMode* info);

// The highest multisampling level (1 to 16) the current mode allows; the
// wanted level goes back to 1.
void D3D8ComputeMaxMultiSampling();
i32 D3D8GetMaxMultiSamplingLevels();
// Below 2 turns multisampling off; else the highest level up to `levels`
// that the device accepts.
void D3D8SetMultiSamplingLevels(i32 levels);
