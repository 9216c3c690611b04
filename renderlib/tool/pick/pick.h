#pragma once
// Picking: the world-space segment a pixel of a camera's raster sees, from
// the near plane to the far plane.
#include "base/types.h"
#include "renderlib/src/plcore/vector.h"

struct Camera;

struct PickLine {
    Vector3 start;
    Vector3 end;
};

// From the camera's frustum corners as its last update left them; pixels
// outside the raster give points outside the view window. Null for a camera
// without a raster or with one of no size.
// The game does not call it; part of the toolkit's interface.
Camera* CameraCalcPixelRay(Camera* camera, PickLine* line, const Vector2* pixel);
