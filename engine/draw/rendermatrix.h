#pragma once
// An engine matrix as a rendering-library matrix: the same four rows (right,
// up, at, position), the renderer's flag words cleared.
#include "engine/objects/matrix.h"
#include "renderlib/src/plcore/matrix.h"

inline void Draw_ToRenderMatrix(Matrix* out, const Matrix4* in) {
    out->right = {in->m[0][0], in->m[0][1], in->m[0][2]};
    out->up = {in->m[1][0], in->m[1][1], in->m[1][2]};
    out->at = {in->m[2][0], in->m[2][1], in->m[2][2]};
    out->pos = {in->m[3][0], in->m[3][1], in->m[3][2]};
    out->flags = out->pad1 = out->pad2 = out->pad3 = 0;
}
