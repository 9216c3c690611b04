#pragma once
// The 2D graphics state: the device metric, a rectangle of 2D coordinates
// mapped onto a camera's view, and a stack of 2D transforms in front of it.
// 2D x grows to the right of the view and y upwards; the metric's (x, y)
// lands on the view's bottom-left corner. Geometry is placed at the layer
// depth in front of the camera.
#include "base/types.h"
#include "renderlib/src/pipe/p2/im3d.h"
#include "renderlib/src/plcore/matrix.h"
#include "renderlib/src/plcore/vector.h"

struct Camera;

constexpr i32 CTM2dStackSize = 32;
// Vertices of the shared immediate-mode buffer the toolkit draws from.
constexpr i32 GState2dVertexCount = 256;

// The camera whose view the metric maps onto: 1; 0 for a null camera (the
// target is cleared) or a camera without a raster (nothing changes).
i32 Device2dSetCamera(Camera* camera);
Camera* Device2dGetCamera();
void Device2dSetMetric(f32 x, f32 y, f32 width, f32 height);
// Camera-space vectors of one device pixel to the right and one upwards,
// and the view's bottom-left corner, at the layer depth. 0 without a camera.
i32 Device2dGetSteps(Vector2* xStep, Vector2* yStep, Vector2* origin);
// Half a device pixel, squared, in the current 2D units: the tolerance of
// curve flattening.
f32 Device2dGetFlatness();
// The layer depth at which 2D vertices are placed.
f32 Device2dGetLayerDepth();
// Length of one device pixel upwards in the current 2D units (1 without a
// camera).
f32 Device2dGetPixelStep();

void CTM2dPush();
void CTM2dPop();
// The game does not call it; part of the toolkit's interface.
void CTM2dIdentity();
// Both apply before the current transform.
void CTM2dScale(f32 x, f32 y);
void CTM2dTranslate(f32 x, f32 y);
// The game does not call it; part of the toolkit's interface.
i32 CTM2dGetLevel();

// Current transform x metric x camera frame's world matrix: 2D to world.
Matrix* GState2dGetMatrix();

// The shared vertex buffer and the index table 0..255 of strips.
Im3DVertex* GState2dVertices();
u16* GState2dStripIndices();

// Run by the toolkit's open and close.
void GState2dOpen();
void GState2dClose();
