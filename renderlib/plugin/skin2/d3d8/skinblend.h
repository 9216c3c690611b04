#pragma once
// Skinning on the processor: the bone-matrix palette of an atomic and the
// blending of its vertices by their bone weights.
#include "base/types.h"
#include "renderlib/src/plcore/matrix.h"

struct Atomic;
struct HAnimHierarchy;
struct Skin;

// Each bone's matrix from the skin's bind space into the atomic's: the
// inverse bone matrix, then the node's matrix (or its frame's world
// matrix), then back from the world unless the nodes already are in the
// atomic's space. Only the three rows and the translation count.
void SkinMatrixPalette(Atomic* atomic, const Skin* skin, HAnimHierarchy* hierarchy, Matrix* palette);

// Positions (and normals when given) of the skin's vertices through the
// palette into vertices of stride bytes; normals at normalOffset.
void SkinBlendVertices(const Skin* skin, const Matrix* palette, const Vector3* positions, const Vector3* normals,
                       u8* vertices, u32 stride, u32 normalOffset);
