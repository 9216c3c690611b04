// Local and world transforms of frame nodes.
#include <vector>

#include "engine/objects/framenode.h"
#include "renderlib/src/plcore/matrix.h"

namespace {

// Points are row vectors multiplied from the left, so row 3 of a matrix holds the translation.
Vector3d LocalPosition(const FrameNode* node) { return Matrix4_Row(&node->local, 3); }

// Every replacement of a whole local matrix from outside goes through here, so that the cached
// world matrices below are marked stale with it.
void ReplaceLocal(FrameNode* node, const Matrix4* local) {
    Matrix4_Copy(&node->local, local);
    FrameNode_MarkDirty(node);
}

// world x inverse(other's world), both brought up to date.
void RelativeMatrix(FrameNode* node, FrameNode* reference, Matrix4* out) {
    FrameNode_UpdateWorld(node);
    FrameNode_UpdateWorld(reference);
    Matrix4 inverse;
    // Multiplying by the node's world matrix leads from its space to world space, and the inverse
    // leads from there into the reference's space. A reference matrix that cannot be inverted
    // gives the identity, which leaves the result in world space.
    Matrix4_InvertAffine(&inverse, &reference->world);
    Matrix4_Multiply(out, &node->world, &inverse);
}

// The node's world matrix is already right: the local matrix follows from the
// parent's, the subtree below is dirty, the node itself clean.
void ApplyWorld(FrameNode* node, const Matrix4* world) {
    Matrix4_Copy(&node->world, world);
    Matrix4 parentInverse;
    if (node->parent) {
        // The parent's cached matrix may be stale, and inverting it as it stands would place the
        // node wrongly.
        FrameNode_UpdateWorld(node->parent);
        Matrix4_InvertAffine(&parentInverse, &node->parent->world);
    } else {
        Matrix4_Identity(&parentInverse);
    }
    // Solves local x parent world = world for local. With an unrotated parent at x = 10 and a
    // wanted world x of 13, the local x becomes 3.
    Matrix4_Multiply(&node->local, world, &parentInverse);
    // MarkDirty returns at once on a dirty node, so the flag is cleared first to make it reach the
    // children.
    node->flags &= ~FRAMENODE_DIRTY;
    FrameNode_MarkDirty(node);
    // The world matrix was copied in above, so the node itself needs no recomputation.
    node->flags &= ~FRAMENODE_DIRTY;
}

}  // namespace

void FrameNode_SetPosition(FrameNode* node, const Vector3d* position) {
    if (!node) return;
    // Only the translation row changes; rotation and scale stay.
    Matrix4_SetRow(&node->local, 3, position);
    FrameNode_MarkDirty(node);
}

void FrameNode_GetPosition(const FrameNode* node, Vector3d* out) {
    // With a null node, out is left untouched, as in the other getters here.
    if (node) *out = LocalPosition(node);
}

void FrameNode_GetWorldPosition(FrameNode* node, Vector3d* out) {
    if (!node) return;
    FrameNode_UpdateWorld(node);
    *out = Matrix4_Row(&node->world, 3);
}

void FrameNode_GetAxes(const FrameNode* node, Vector3d* at, Vector3d* up) {
    // The axes come back at unit length, so a scale in the matrix does not show in them. Either
    // output may be null.
    if (node) Matrix4_GetAtUp(&node->local, at, up);
}

void FrameNode_GetWorldAxes(FrameNode* node, Vector3d* at, Vector3d* up) {
    if (!node) return;
    FrameNode_UpdateWorld(node);
    Matrix4_GetAtUp(&node->world, at, up);
}

void FrameNode_GetMatrix(const FrameNode* node, Matrix4* out) {
    if (node) Matrix4_Copy(out, &node->local);
}

void FrameNode_SetMatrix(FrameNode* node, const Matrix4* local) {
    if (node) ReplaceLocal(node, local);
}

void FrameNode_SetMatrixDirty(FrameNode* node, const Matrix4* local) {
    FrameNode_SetMatrix(node, local);
    FrameNode_MarkDirty(node);
}

void FrameNode_GetWorldMatrix(FrameNode* node, Matrix4* out) {
    if (!node) return;
    FrameNode_UpdateWorld(node);
    Matrix4_Copy(out, &node->world);
}

void FrameNode_GetWorldRenderMatrix(FrameNode* node, Matrix* out) {
    if (!node || !out) return;
    FrameNode_UpdateWorld(node);
    // Listed in the order of the matrix rows, 0 to 3; the fourth column is dropped.
    Vector3* rows[] = {&out->right, &out->up, &out->at, &out->pos};
    for (int row = 0; row < 4; ++row) {
        const Vector3d v = Matrix4_Row(&node->world, row);
        *rows[row] = Vector3{v.x, v.y, v.z};
    }
    MatrixMarkChanged(out);
}

void FrameNode_Scale(FrameNode* node, const Vector3d* scale, u32 order) {
    if (!node) return;
    Matrix4 s, result;
    Matrix4_Identity(&s);
    s.m[0][0] = scale->x;
    s.m[1][1] = scale->y;
    s.m[2][2] = scale->z;
    // With S on the left the translation row passes through unchanged. For a scale of 2 and a
    // local x of 5, this order keeps 5 and the other gives 10.
    if (order) Matrix4_Multiply(&result, &s, &node->local);
    else Matrix4_Multiply(&result, &node->local, &s);
    ReplaceLocal(node, &result);
}

void FrameNode_Rotate(FrameNode* node, const Vector3d* axis, f32 angle, u32 order) {
    if (!node) return;
    Matrix4 r, result;
    Matrix4_FromAxisAngle(&r, axis, angle, nullptr);
    // With R on the left the node turns in place. The other order also swings its position around
    // the parent's origin. The product needs its own matrix because Matrix4_Multiply writes while
    // it still reads its inputs.
    if (order) Matrix4_Multiply(&result, &r, &node->local);
    else Matrix4_Multiply(&result, &node->local, &r);
    ReplaceLocal(node, &result);
}

void FrameNode_SetRotation(FrameNode* node, const Vector3d* axis, f32 angle) {
    if (!node) return;
    // Taken out before the local matrix is replaced, then handed back as the new matrix's
    // translation.
    Vector3d position = LocalPosition(node);
    Matrix4 r;
    ReplaceLocal(node, Matrix4_FromAxisAngle(&r, axis, angle, &position));
}

void FrameNode_SetOrientation(FrameNode* node, const Vector3d* at, const Vector3d* up) {
    if (!node) return;
    Vector3d position = LocalPosition(node);
    Matrix4 m;
    ReplaceLocal(node, Matrix4_FromAtUp(&m, &position, at, up));
}

// The world matrix is brought up to date first, so that a rotation set just
// before is kept.
void FrameNode_SetWorldPosition(FrameNode* node, const Vector3d* position) {
    if (!node) return;
    FrameNode_UpdateWorld(node);
    // Works on a copy, which ApplyWorld then writes back together with the matching local matrix.
    Matrix4 world = node->world;
    Matrix4_SetRow(&world, 3, position);
    ApplyWorld(node, &world);
}

void FrameNode_SetWorldOrientation(FrameNode* node, const Vector3d* at, const Vector3d* up) {
    if (!node) return;
    FrameNode_UpdateWorld(node);
    // The world position is kept; the rest of the world matrix is rebuilt from at and up, so a
    // scale is not carried over.
    Vector3d position = Matrix4_Row(&node->world, 3);
    Matrix4 world;
    Matrix4_FromAtUp(&world, &position, at, up);
    ApplyWorld(node, &world);
}

void FrameNode_GetRelativePosition(FrameNode* node, FrameNode* reference, Vector3d* out) {
    if (!node || !reference) return;
    Matrix4 relative;
    // With both nodes unrotated, a node at world x = 5 and a reference at x = 2 give 3.
    RelativeMatrix(node, reference, &relative);
    *out = Matrix4_Row(&relative, 3);
}

void FrameNode_TransformPoint(FrameNode* from, FrameNode* to, Vector3d* out, const Vector3d* in) {
    if (!from || !to) return;
    Matrix4 relative;
    RelativeMatrix(from, to, &relative);
    Matrix4_TransformPoint(out, in, &relative);
}

// The dirty chain above the node has no length limit: it is gathered into a
// reused list and recomputed from the top down.
void FrameNode_UpdateWorld(FrameNode* node) {
    // One list serves all calls so that its memory is reused; calls must therefore not run on two
    // threads at once.
    static std::vector<FrameNode*> chain;
    chain.clear();
    // Climbs until it meets a clean node or a root, whose world matrix is used as it is. A null
    // node or a clean one leaves the list empty.
    for (FrameNode* n = node; n && n->parent && (n->flags & FRAMENODE_DIRTY); n = n->parent) chain.push_back(n);
    // The topmost node was pushed last, so counting down makes each parent current before its
    // child uses it.
    for (size_t i = chain.size(); i-- > 0;) {
        FrameNode* n = chain[i];
        Matrix4_Multiply(&n->world, &n->local, &n->parent->world);
        n->flags &= ~FRAMENODE_DIRTY;
    }
}
