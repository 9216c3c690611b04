#pragma once
// A camera's view matrix and frustum from its frame's world matrix.
#include "renderlib/src/camera.h"

void CameraUpdateFrustum(Camera* camera, const Matrix* world);
