/*
 * Tells what the chosen adapter's HAL device supports in the current display mode, and whether a
 * sphere or box lies wholly inside a camera's frustum. The format checks ask Direct3D, so the
 * driver must be open with its mode set; the volume tests need only the camera's planes.
 */
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/src/camera.h"

namespace {

HRESULT CheckFormat(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) {
    return d3d8Driver.d3d->CheckDeviceFormat(d3d8Driver.adapter, D3DDEVTYPE_HAL, d3d8Driver.currentMode.format, usage,
                                             type, format);
}

HRESULT CheckMatch(D3DFORMAT renderTarget, D3DFORMAT depthStencil) {
    return d3d8Driver.d3d->CheckDepthStencilMatch(d3d8Driver.adapter, D3DDEVTYPE_HAL, d3d8Driver.currentMode.format,
                                                  renderTarget, depthStencil);
}

f32 Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

i32 D3D8CheckDepthStencilFormat(D3DFORMAT format) {
    return !D3D8Failed(CheckFormat(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format)) &&
                   !D3D8Failed(CheckMatch(d3d8Driver.currentMode.format, format))
               ? 1
               : 0;
}

i32 D3D8CheckTextureFormat(D3DFORMAT format) { return D3D8Failed(CheckFormat(0, D3DRTYPE_TEXTURE, format)) ? 0 : 1; }

i32 D3D8CheckRenderTargetFormat(D3DFORMAT format) {
    return !D3D8Failed(CheckFormat(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format)) &&
                   !D3D8Failed(CheckMatch(format, d3d8Driver.present.AutoDepthStencilFormat))
               ? 1
               : 0;
}

const D3DCAPS8* D3D8GetCaps() { return &d3d8Driver.caps; }

// The inside of a plane is where the dot product is below its distance. With distance 10 and
// radius 2, a centre at 9 fails, as -1 > -2; at 8 the sphere touches the plane and passes.
i32 D3D8CameraIsSphereFullyInsideFrustum(const Camera* camera, const Sphere* sphere) {
    for (const FrustumPlane& plane : camera->frustumPlanes)
        if (Dot(plane.normal, sphere->center) - plane.distance > -sphere->radius) return 0;
    return 1;
}

// One corner per plane decides, provided the closest flags pick the corner farthest along the
// normal. With normal (1, 0, 0) and distance 10, a box from x 4 to 12 fails on 12.
i32 D3D8CameraIsBBoxFullyInsideFrustum(const Camera* camera, const BBox* box) {
    for (const FrustumPlane& plane : camera->frustumPlanes) {
        const Vector3 corner = {plane.closestX ? box->sup.x : box->inf.x, plane.closestY ? box->sup.y : box->inf.y,
                                plane.closestZ ? box->sup.z : box->inf.z};
        if (Dot(plane.normal, corner) > plane.distance) return 0;
    }
    return 1;
}
