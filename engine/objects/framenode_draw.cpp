// The draw pass over a frame-node tree.
#include "engine/assets/mesh.h"
#include "engine/objects/framenode.h"

u32 FrameNode_DrawTree(void* drawParams, void* camera, FrameNode* root) {
    if (!root) return 0;
    Matrix4 identity;
    Matrix4_Identity(&identity);
    FrameNode* n = root;
    // Visits parents before children, so a parent's world matrix is ready when a child multiplies
    // by it.
    while (n) {
        bool descend = false;
        // A disabled node keeps its dirty flag, so its matrix is still recomputed once it is
        // enabled again.
        if (!(n->flags & FRAMENODE_DISABLED)) {
            if (n->flags & FRAMENODE_DIRTY) {
                // The root uses the identity even when it has a parent of its own.
                Matrix4_Multiply(&n->world, &n->local, n == root ? &identity : &n->parent->world);
                n->flags &= ~FRAMENODE_DIRTY;
            }
            n->flags &= ~FRAMENODE_CULLED;
            descend = true;
            if (!(n->flags & (FRAMENODE_HIDDEN | FRAMENODE_NO_MESH)) && n->mesh &&
                !Mesh_RenderInstance(drawParams, camera, n->mesh, n)) {
                n->flags |= FRAMENODE_CULLED;
                descend = false;
            }
        }
        // Leaves before the step to a sibling.
        if (n == root && !descend) return 0;
        if (descend && n->firstChild) {
            n = n->firstChild;
            continue;
        }
        while (n != root && !n->nextSibling) n = n->parent;
        n = n == root ? nullptr : n->nextSibling;
    }
    return 1;
}
