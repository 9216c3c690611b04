/*
 * Rebuilds a camera's view matrix, eight frustum corners, six planes and bounding box from a world
 * matrix. The view matrix stands alone, but planes and box are derived from the corners, so the
 * corners must be computed before them. Perspective and parallel cameras differ in how the corners
 * spread and how the matrix treats depth, yet share one corner order. The world's at axis is used
 * as it is for depth and for the near and far normals, so it should have unit length.
 */
#include "renderlib/src/camerafrustum.h"

#include <cmath>

namespace {

Vector3 Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Scale(const Vector3& a, f32 s) { return {a.x * s, a.y * s, a.z * s}; }
Vector3 Neg(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
f32 Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector3 Normalised(const Vector3& a) { return Scale(a, ScalarInvSqrt(Dot(a, a))); }

// One output column of the view matrix: out = p . column + translation.
void SetViewColumn(Matrix* view, i32 column, const Vector3& c, f32 translation) {
    // Points are row vectors, so one output component gathers the same component of all four rows:
    // column 1 writes right.y, up.y, at.y and pos.y.
    f32* right = &view->right.x;
    f32* up = &view->up.x;
    f32* at = &view->at.x;
    f32* pos = &view->pos.x;
    right[column] = c.x;
    up[column] = c.y;
    at[column] = c.z;
    pos[column] = translation;
}

void UpdateViewMatrix(Camera* camera, const Matrix* world) {
    const Vector3& R = world->right;
    const Vector3& U = world->up;
    const Vector3& A = world->at;
    const Vector3& P = world->pos;
    const f32 rx = camera->recipViewWindow.x;
    const f32 ry = camera->recipViewWindow.y;
    const f32 ox = camera->viewOffset.x;
    const f32 oy = camera->viewOffset.y;
    // The window maps to 0..1, with 0 at the +right and +up edges. Perspective adds half the
    // depth, so that this holds after dividing by depth: with window 1 and no offset, a point 2 to
    // the right at depth 4 gives 0.5 * (4 - 2) = 1, and 1 / 4 = 0.25. Parallel output needs no
    // division.
    f32 shiftX, shiftY;
    if (camera->projectionType == CameraPerspective) {
        shiftX = 0.5f + 0.5f * ox * rx;
        shiftY = 0.5f - 0.5f * oy * ry;
    } else {
        shiftX = 0.5f * ox * rx;
        shiftY = -0.5f * oy * ry;
    }
    const Vector3 columnX = Add(Scale(R, -0.5f * rx), Scale(A, shiftX));
    const Vector3 columnY = Add(Scale(U, -0.5f * ry), Scale(A, shiftY));
    Matrix* view = &camera->viewMatrix;
    SetViewColumn(view, 0, columnX, 0.5f - (Dot(P, columnX) + shiftX));
    SetViewColumn(view, 1, columnY, 0.5f - (Dot(P, columnY) + shiftY));
    SetViewColumn(view, 2, A, -Dot(P, A));
    view->flags = 0;
    MatrixOptimize(view, nullptr);
}

void PerspectiveCorners(Camera* camera, const Matrix* world) {
    const Vector3& R = world->right;
    const Vector3& U = world->up;
    const Vector3& A = world->at;
    const f32 wx = camera->viewWindow.x;
    const f32 wy = camera->viewWindow.y;
    // The view offset moves the apex but leaves the window at distance 1 in place, which skews the
    // frustum. With window 1, offset x 0.5 and near plane 0.05, corner 0 lies at -0.5 + 1.5 * 0.05
    // = -0.425 along right.
    const Vector3 offset = Add(Scale(R, -camera->viewOffset.x), Scale(U, camera->viewOffset.y));
    Vector3 window[4];
    window[0] = Add(Add(A, Scale(R, wx)), Scale(U, wy));
    window[1] = Sub(window[0], Scale(R, 2.0f * wx));
    window[2] = Sub(window[1], Scale(U, 2.0f * wy));
    window[3] = Add(window[2], Scale(R, 2.0f * wx));
    const Vector3 apex = Add(world->pos, offset);
    for (i32 i = 0; i < 4; ++i) {
        const Vector3 direction = Sub(window[i], offset);
        camera->frustumCorners[i] = Add(apex, Scale(direction, camera->nearPlane));
        camera->frustumCorners[i + 4] = Add(apex, Scale(direction, camera->farPlane));
    }
}

void ParallelCorners(Camera* camera, const Matrix* world) {
    static constexpr f32 signX[4] = {1.0f, -1.0f, -1.0f, 1.0f};
    static constexpr f32 signY[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    Vector3 local[8];
    for (i32 i = 0; i < 8; ++i) {
        const f32 z = i < 4 ? camera->nearPlane : camera->farPlane;
        // The cross-section keeps its size and slides with depth, again passing through the
        // unshifted window at distance 1. An x offset of 0.5 moves the corners at z = 3 by +1
        // along right.
        local[i] = {signX[i & 3] * camera->viewWindow.x - (1.0f - z) * camera->viewOffset.x,
                    signY[i & 3] * camera->viewWindow.y + (1.0f - z) * camera->viewOffset.y, z};
    }
    VectorTransformPoints(camera->frustumCorners, local, 8, world);
}

void SetPlane(FrustumPlane* plane, const Vector3& normal, const Vector3& through) {
    plane->normal = normal;
    plane->distance = Dot(normal, through);
    // signbit also sees the sign of -0.0, which Neg produces from a zero component. Such a
    // component adds nothing to the dot product, so either corner serves.
    plane->closestX = std::signbit(normal.x) ? 0 : 1;
    plane->closestY = std::signbit(normal.y) ? 0 : 1;
    plane->closestZ = std::signbit(normal.z) ? 0 : 1;
    plane->pad = 0;
}

void UpdatePlanes(Camera* camera, const Matrix* world) {
    const Vector3* c = camera->frustumCorners;
    FrustumPlane* planes = camera->frustumPlanes;
    const Vector3& A = world->at;
    SetPlane(&planes[FrustumFar], A, c[4]);
    SetPlane(&planes[FrustumNear], Neg(A), c[0]);
    // The edge order makes the normals point outwards provided right x up = at; a mirrored world
    // matrix would turn them inwards.
    const Vector3 left = Normalised(Cross(Sub(c[1], c[5]), Sub(c[6], c[5])));
    const Vector3 top = Normalised(Cross(Sub(c[4], c[5]), Sub(c[1], c[5])));
    SetPlane(&planes[FrustumLeft], left, c[1]);
    SetPlane(&planes[FrustumTop], top, c[1]);
    if (camera->projectionType == CameraPerspective) {
        SetPlane(&planes[FrustumRight], Normalised(Cross(Sub(c[3], c[7]), Sub(c[4], c[7]))), c[3]);
        SetPlane(&planes[FrustumBottom], Normalised(Cross(Sub(c[6], c[7]), Sub(c[3], c[7]))), c[3]);
    } else {
        // Opposite sides of a parallel frustum stay parallel even when skewed, so negating the
        // normal is enough. Perspective sides converge and need their own cross products.
        SetPlane(&planes[FrustumRight], Neg(left), c[3]);
        SetPlane(&planes[FrustumBottom], Neg(top), c[3]);
    }
}

}  // namespace

void CameraUpdateFrustum(Camera* camera, const Matrix* world) {
    UpdateViewMatrix(camera, world);
    if (camera->projectionType == CameraPerspective)
        PerspectiveCorners(camera, world);
    else
        ParallelCorners(camera, world);
    UpdatePlanes(camera, world);
    BBoxCalculate(&camera->frustumBoundBox, camera->frustumCorners, 8);
}
