/*
 * Skins vertices on the CPU in two steps. SkinMatrixPalette first combines each bone's inverse
 * matrix with its current node matrix, giving one matrix per bone. SkinBlendVertices then moves
 * every vertex by the palette matrices its bone indices name, weighted, and writes the results
 * into an interleaved vertex buffer. The palette has to be filled for the current pose before
 * blending, and it must cover every bone index that the skin's vertices use.
 */
#include "renderlib/plugin/skin2/d3d8/skinblend.h"

#include <cstring>

#include "renderlib/plugin/hanim/hanim.h"
#include "renderlib/plugin/skin2/skin.h"
#include "renderlib/src/frame.h"
#include "renderlib/world/atomic.h"

namespace {

Vector3 Point(const Vector3& p, const Matrix& m) {
    return Vector3{p.x * m.right.x + p.y * m.up.x + p.z * m.at.x + m.pos.x,
                   p.x * m.right.y + p.y * m.up.y + p.z * m.at.y + m.pos.y,
                   p.x * m.right.z + p.y * m.up.z + p.z * m.at.z + m.pos.z};
}

// Leaves out the translation, as normals and matrix axes need.
Vector3 Direction(const Vector3& v, const Matrix& m) {
    return Vector3{v.x * m.right.x + v.y * m.up.x + v.z * m.at.x, v.x * m.right.y + v.y * m.up.y + v.z * m.at.y,
                   v.x * m.right.z + v.y * m.up.z + v.z * m.at.z};
}

// a then b, as affine matrices.
Matrix Then(const Matrix& a, const Matrix& b) {
    // The axes turn as directions and the position moves as a point: a shift by (1, 0, 0) then one
    // by (0, 2, 0) gives the position (1, 2, 0).
    Matrix out{};
    out.right = Direction(a.right, b);
    out.up = Direction(a.up, b);
    out.at = Direction(a.at, b);
    out.pos = Point(a.pos, b);
    return out;
}

void Accumulate(Vector3* sum, const Vector3& v, f32 weight) {
    sum->x += v.x * weight;
    sum->y += v.y * weight;
    sum->z += v.z * weight;
}

// Four indices are packed in one word, lowest byte first: slot 1 of 0x0201 is bone 2.
u8 Bone(u32 indices, i32 slot) { return static_cast<u8>(indices >> (8 * slot)); }

}  // namespace

void SkinMatrixPalette(Atomic* atomic, const Skin* skin, HAnimHierarchy* hierarchy, Matrix* palette) {
    Matrix toAtomic;
    MatrixSetIdentity(&toAtomic);
    const bool atomicSpace = (hierarchy->flags & HAnimHierarchyLocalSpaceMatrices) != 0;
    // Node matrices not already in the atomic's space are brought there by the inverse of its
    // frame's matrix. Without a frame, or when the inversion fails, identity is used.
    if (!atomicSpace && AtomicGetFrame(atomic) && !MatrixInvert(&toAtomic, FrameGetLTM(AtomicGetFrame(atomic))))
        MatrixSetIdentity(&toAtomic);
    const bool fromFrames = (hierarchy->flags & HAnimHierarchyNoMatrices) != 0;
    // Palette entries beyond the smaller of the two counts are not written.
    const i32 bones = skin->numBones < hierarchy->numNodes ? skin->numBones : hierarchy->numNodes;
    for (i32 i = 0; i < bones; ++i) {
        Frame* frame = hierarchy->nodeInfo[i].frame;
        Matrix node;
        if (fromFrames) {
            if (frame) node = *FrameGetLTM(frame);
            else MatrixSetIdentity(&node);
        } else {
            node = hierarchy->matrixArray[i];
        }
        const Matrix bone = Then(skin->inverseMatrices[i], node);
        palette[i] = atomicSpace ? bone : Then(bone, toAtomic);
    }
}

void SkinBlendVertices(const Skin* skin, const Matrix* palette, const Vector3* positions, const Vector3* normals,
                       u8* vertices, u32 stride, u32 normalOffset) {
    const bool oneBone = skin->maxWeights == 1 && skin->numUsedBones == 1;
    for (i32 v = 0; v < skin->numVertices; ++v) {
        u8* vertex = vertices + static_cast<std::size_t>(v) * stride;
        const u32 indices = skin->boneIndices[v];
        const f32* w = &skin->weights[4 * v];
        Vector3 position{0, 0, 0};
        Vector3 normal{0, 0, 0};
        // A first weight of one or more takes this path too, and the matrix is applied at full
        // strength without the weight.
        if (skin->maxWeights == 1 || w[0] >= 1.0f) {
            const Matrix& m = palette[oneBone ? skin->usedBones[0] : Bone(indices, 0)];
            position = Point(positions[v], m);
            if (normals) normal = Direction(normals[v], m);
        } else {
            for (i32 k = 0; k < skin->maxWeights; ++k) {
                // The first two influences are added even at zero weight; later ones are skipped
                // unless positive.
                if (k >= 2 && !(w[k] > 0.0f)) continue;
                const Matrix& m = palette[Bone(indices, k)];
                Accumulate(&position, Point(positions[v], m), w[k]);
                if (normals) Accumulate(&normal, Direction(normals[v], m), w[k]);
            }
        }
        // Copied as bytes, so the stride and the normal's offset need no float alignment.
        std::memcpy(vertex, &position, sizeof(position));
        if (normals) std::memcpy(vertex + normalOffset, &normal, sizeof(normal));
    }
}
