/*
 * Caches the last matrix given for each transform state, so that repeating a matrix costs no
 * device call. The setters compare with the cached copy and otherwise go through one routine that
 * records and sends; the getter answers from the cache without asking the device. The copies come
 * from a free list made at open and are taken on first use, so the cache must be opened before a
 * state is set.
 */
#include <cstring>

#include "renderlib/driver/d3d8/d3d8devlifecycle.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/src/engine.h"

namespace {

constexpr i32 MatricesPerBlock = 15;
constexpr i32 MatrixAlignment = 16;
constexpr u32 WorldState = 256;

const D3DMATRIX identity = {{{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                              0.0f, 1.0f}}};

struct TransformCache {
    FreeList* matrices;
    D3DMATRIX* slots[D3D8TransformStateCount];
    // True when the world state was last given the shared identity, so a repeated request for
    // identity needs neither a compare nor a device call. A matrix that merely equals identity by
    // value leaves it false.
    bool worldIsIdentity;
};

TransformCache transforms;

D3DMATRIX* Slot(u32 state) {
    D3DMATRIX*& slot = transforms.slots[state];
    if (!slot) slot = static_cast<D3DMATRIX*>(engineInstance->freeListAlloc(transforms.matrices));
    return slot;
}

// Sends and records the matrix whatever the cache holds.
i32 Send(u32 state, const D3DMATRIX* matrix) {
    D3DMATRIX* slot = Slot(state);
    if (!slot) return 0;
    *slot = *matrix;
    return D3D8Failed(d3d8Driver.device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(state), matrix)) ? 0 : 1;
}

}  // namespace

i32 D3D8TransformCacheOpen() {
    transforms = TransformCache{};
    transforms.matrices = FreeListCreate(static_cast<i32>(sizeof(D3DMATRIX)), MatricesPerBlock, MatrixAlignment);
    if (!transforms.matrices) return 0;
    D3DMATRIX* world = Slot(WorldState);
    if (!world) return 0;
    *world = identity;
    return 1;
}

// Empties the cache but keeps the free list. With the slots null and the flag false, the next set
// of each state reaches the device, whatever was sent before.
void D3D8TransformCacheForget() {
    for (D3DMATRIX*& slot : transforms.slots) {
        if (slot) engineInstance->freeListFree(transforms.matrices, slot);
        slot = nullptr;
    }
    transforms.worldIsIdentity = false;
}

void D3D8TransformCacheClose() {
    if (transforms.matrices) FreeListDestroy(transforms.matrices);
    transforms = TransformCache{};
}

i32 D3D8SetTransform(u32 state, const D3DMATRIX* matrix) {
    if (state >= D3D8TransformStateCount) return 0;
    if (!matrix) matrix = &identity;
    const D3DMATRIX* slot = transforms.slots[state];
    if (state == WorldState) transforms.worldIsIdentity = matrix == &identity;
    if (slot && std::memcmp(slot, matrix, sizeof(D3DMATRIX)) == 0) return 1;
    return Send(state, matrix);
}

i32 D3D8GetTransform(u32 state, D3DMATRIX* matrix) {
    if (state >= D3D8TransformStateCount) return 0;
    const D3DMATRIX* slot = transforms.slots[state];
    *matrix = slot ? *slot : identity;
    return 1;
}

i32 D3D8SetTransformWorld(const Matrix* matrix) {
    if (!matrix || (matrix->flags & MatrixFlagIdentity)) {
        if (transforms.worldIsIdentity) return 1;
        transforms.worldIsIdentity = true;
        return Send(WorldState, &identity);
    }
    // Widens the four vectors into rows whose last column is 0, 0, 0, 1, so pos becomes the fourth
    // row, the translation.
    const D3DMATRIX world = {{{matrix->right.x, matrix->right.y, matrix->right.z, 0.0f, matrix->up.x, matrix->up.y,
                               matrix->up.z, 0.0f, matrix->at.x, matrix->at.y, matrix->at.z, 0.0f, matrix->pos.x,
                               matrix->pos.y, matrix->pos.z, 1.0f}}};
    const bool wasIdentity = transforms.worldIsIdentity;
    transforms.worldIsIdentity = false;
    const D3DMATRIX* slot = transforms.slots[WorldState];
    if (!wasIdentity && slot && std::memcmp(slot, &world, sizeof(D3DMATRIX)) == 0) return 1;
    return Send(WorldState, &world);
}
