#include "renderlib/tool/2d/gstate2d.h"

#include <cmath>

#include "renderlib/src/camera.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/raster.h"

namespace {

constexpr f32 FlatnessFactor = 0.5f;
// Without a camera a 2D unit of the metric counts as this many device
// pixels, so that curves read before a camera is known stay smooth.
constexpr f32 PixelsPerUnitWithoutCamera = 1024.0f;

struct GState2d {
    Matrix stack[CTM2dStackSize];
    i32 level = 0;
    f32 metricX = 0.0f, metricY = 0.0f, metricWidth = 1.0f, metricHeight = 1.0f;
    Matrix metric;
    Camera* camera = nullptr;
    i32 rasterWidth = 0, rasterHeight = 0;
    Vector2 viewExtent{};  // twice the view window
    f32 layerDepth = 1.0f;
    Matrix combined;
    bool combinedValid = false;
    f32 flatness = 0.0f;
    bool flatnessValid = false;
    u16 stripIndices[GState2dVertexCount];
    Im3DVertex vertices[GState2dVertexCount];
};

GState2d state;
// Kept across close: a camera may still carry the hook after the toolkit
// closed, and must still reach the device.
CameraBeginUpdateFunction previousBeginUpdate = nullptr;

void Invalidate() {
    state.combinedValid = false;
    state.flatnessValid = false;
}

Camera* BeginUpdateHook(Camera* camera) {
    // The camera's frame may have moved since the last frame.
    if (camera == state.camera) state.combinedValid = false;
    return previousBeginUpdate ? previousBeginUpdate(camera) : camera;
}

// Layer depth, or 1 for a parallel projection, which does not scale with it.
f32 StepDepth() { return state.camera->projectionType == CameraParallel ? 1.0f : state.layerDepth; }

void BuildMetric() {
    Vector2 xStep, yStep, origin;
    Matrix& m = state.metric;
    MatrixSetIdentity(&m);
    if (!Device2dGetSteps(&xStep, &yStep, &origin) || state.metricWidth == 0.0f || state.metricHeight == 0.0f) {
        m.right.x = PixelsPerUnitWithoutCamera;
        m.up.y = PixelsPerUnitWithoutCamera;
        m.pos = {-state.metricX * m.right.x, -state.metricY * m.up.y, 0.0f};
    } else {
        // translate(-x, -y), then one unit = raster / metric pixels, then the
        // view's corner.
        const f32 sx = xStep.x * static_cast<f32>(state.rasterWidth) / state.metricWidth;
        const f32 sy = yStep.y * static_cast<f32>(state.rasterHeight) / state.metricHeight;
        m.right.x = sx;
        m.up.y = sy;
        m.pos = {origin.x - state.metricX * sx, origin.y - state.metricY * sy, 0.0f};
    }
    MatrixMarkChanged(&m);
    Invalidate();
}

// A camera-space vector in the current 2D units (null for a singular
// transform).
bool CameraToPath(Vector3* vector) {
    Matrix toCamera, inverse;
    MatrixMultiply(&toCamera, &state.stack[state.level], &state.metric);
    if (!MatrixInvert(&inverse, &toCamera)) return false;
    VectorTransformVectors(vector, vector, 1, &inverse);
    return true;
}

}  // namespace

void GState2dOpen() {
    state.level = 0;
    MatrixSetIdentity(&state.stack[0]);
    state.metricX = state.metricY = 0.0f;
    state.metricWidth = state.metricHeight = 1.0f;
    state.layerDepth = 1.0f;
    state.camera = nullptr;
    for (i32 i = 0; i < GState2dVertexCount; ++i) state.stripIndices[i] = static_cast<u16>(i);
    BuildMetric();
}

void GState2dClose() {
    state.camera = nullptr;
    state.level = 0;
    Invalidate();
}

i32 Device2dSetCamera(Camera* camera) {
    if (!camera) {
        state.camera = nullptr;
        BuildMetric();
        return 0;
    }
    const Raster* raster = camera->frameBuffer;
    if (!raster) return 0;
    state.rasterWidth = raster->width;
    state.rasterHeight = raster->height;
    state.viewExtent = {2.0f * camera->viewWindow.x, 2.0f * camera->viewWindow.y};
    if (camera->beginUpdate != BeginUpdateHook && camera != state.camera) {
        previousBeginUpdate = camera->beginUpdate;
        camera->beginUpdate = BeginUpdateHook;
    }
    state.camera = camera;
    BuildMetric();
    return 1;
}

Camera* Device2dGetCamera() { return state.camera; }

void Device2dSetMetric(f32 x, f32 y, f32 width, f32 height) {
    state.metricX = x;
    state.metricY = y;
    state.metricWidth = width;
    state.metricHeight = height;
    BuildMetric();
}

i32 Device2dGetSteps(Vector2* xStep, Vector2* yStep, Vector2* origin) {
    if (!state.camera || state.rasterWidth <= 0 || state.rasterHeight <= 0) return 0;
    // Camera space has x to the left of the view and y upwards; the view
    // window's corner (w, h) at depth 1 is the top-left pixel.
    const f32 depth = StepDepth();
    const f32 halfWidth = 0.5f * state.viewExtent.x * depth;
    const f32 halfHeight = 0.5f * state.viewExtent.y * depth;
    *xStep = {-state.viewExtent.x * depth / static_cast<f32>(state.rasterWidth), 0.0f};
    *yStep = {0.0f, state.viewExtent.y * depth / static_cast<f32>(state.rasterHeight)};
    *origin = {halfWidth, -halfHeight};
    return 1;
}

f32 Device2dGetFlatness() {
    if (state.flatnessValid) return state.flatness;
    Vector3 halfPixel = {FlatnessFactor / PixelsPerUnitWithoutCamera, 0.0f, 0.0f};
    if (state.camera && state.rasterWidth > 0)
        halfPixel.x = state.viewExtent.x / static_cast<f32>(state.rasterWidth) * FlatnessFactor * StepDepth();
    state.flatness = CameraToPath(&halfPixel)
                         ? halfPixel.x * halfPixel.x + halfPixel.y * halfPixel.y + halfPixel.z * halfPixel.z
                         : 0.0f;
    state.flatnessValid = true;
    return state.flatness;
}

f32 Device2dGetLayerDepth() { return state.layerDepth; }

f32 Device2dGetPixelStep() {
    Vector2 xStep, yStep, origin;
    if (!Device2dGetSteps(&xStep, &yStep, &origin)) return 1.0f;
    Vector3 step = {yStep.x, yStep.y, 0.0f};
    if (!CameraToPath(&step)) return 1.0f;
    return std::sqrt(step.x * step.x + step.y * step.y);
}

void CTM2dPush() {
    if (state.level + 1 >= CTM2dStackSize) return;
    state.stack[state.level + 1] = state.stack[state.level];
    ++state.level;
}

void CTM2dPop() {
    if (state.level == 0) return;
    --state.level;
    Invalidate();
}

void CTM2dIdentity() {
    MatrixSetIdentity(&state.stack[state.level]);
    Invalidate();
}

void CTM2dScale(f32 x, f32 y) {
    const Vector3 scale = {x, y, 1.0f};
    MatrixScale(&state.stack[state.level], &scale, CombinePreConcat);
    Invalidate();
}

void CTM2dTranslate(f32 x, f32 y) {
    const Vector3 translation = {x, y, 0.0f};
    MatrixTranslate(&state.stack[state.level], &translation, CombinePreConcat);
    Invalidate();
}

i32 CTM2dGetLevel() { return state.level; }

Matrix* GState2dGetMatrix() {
    if (state.combinedValid) return &state.combined;
    MatrixMultiply(&state.combined, &state.stack[state.level], &state.metric);
    if (state.camera && state.camera->object.frame)
        MatrixMultiply(&state.combined, &state.combined, FrameGetLTM(state.camera->object.frame));
    state.combinedValid = true;
    return &state.combined;
}

Im3DVertex* GState2dVertices() { return state.vertices; }

u16* GState2dStripIndices() { return state.stripIndices; }
