/*
 * Finds the segment by bilinear interpolation: the pixel becomes fractions of the raster's width
 * and height, which blend four frustum corners for the start and the next four for the end.
 */
#include "renderlib/tool/pick/pick.h"

#include "renderlib/src/camera.h"
#include "renderlib/src/raster.h"

namespace {

Vector3 Lerp(const Vector3& a, const Vector3& b, f32 t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Corners top-left, top-right, bottom-right, bottom-left of one plane.
Vector3 PointOnPlane(const Vector3* corner, f32 u, f32 v) {
    const Vector3 top = Lerp(corner[0], corner[1], u);
    const Vector3 bottom = Lerp(corner[3], corner[2], u);
    return Lerp(top, bottom, v);
}

}  // namespace

Camera* CameraCalcPixelRay(Camera* camera, PickLine* line, const Vector2* pixel) {
    const Raster* raster = camera ? camera->frameBuffer : nullptr;
    if (!raster || raster->width <= 0 || raster->height <= 0 || !line || !pixel) return nullptr;
    // On a 640 by 480 raster, pixel (320, 120) gives u = 0.5 and v = 0.25.
    const f32 u = pixel->x / static_cast<f32>(raster->width);
    const f32 v = pixel->y / static_cast<f32>(raster->height);
    line->start = PointOnPlane(&camera->frustumCorners[0], u, v);
    line->end = PointOnPlane(&camera->frustumCorners[4], u, v);
    return camera;
}
