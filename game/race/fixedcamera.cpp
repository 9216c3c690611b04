#include "game/race/fixedcamera.h"

#include <cstdlib>

namespace {

constexpr u32 FIXED_CAMERA_MAX = 100;

struct FixedCameraList {
    Vector3d points[FIXED_CAMERA_MAX];
    u32 used[FIXED_CAMERA_MAX];
    u32 count;  // one past the highest index added
};

FixedCameraList* g_list;

}  // namespace

void FixedCamera_Add(const Vector3d* position, u32 index) {
    // Indices come from node names: one past the table is refused.
    if (index >= FIXED_CAMERA_MAX) return;
    if (!g_list) g_list = static_cast<FixedCameraList*>(std::calloc(1, sizeof(FixedCameraList)));
    if (!g_list) return;
    g_list->points[index] = *position;
    g_list->used[index] = 1;
    // The documented count adds one per point, so points given out of order
    // (indices 0 and 5, say) would leave the camera cycling over slots 0 and
    // 1 only; here the count is one past the highest index, so every point
    // given is visited in index order, whatever order the scene lists them.
    if (index + 1 > g_list->count) g_list->count = index + 1;
}

void FixedCamera_Free() {
    std::free(g_list);
    g_list = nullptr;
}

u32 FixedCamera_GetCount() { return g_list ? g_list->count : 0; }

const Vector3d* FixedCamera_GetPoint(u32 index) {
    return g_list && index < g_list->count ? &g_list->points[index] : nullptr;
}

u32 FixedCamera_PickNearest(const Vector3d* kart) {
    u32 best = 0;
    f32 bestDistance = 1e8f;
    for (u32 i = 0; i < FixedCamera_GetCount(); ++i) {
        const f32 d = Vector3d_DistanceSquared(&g_list->points[i], kart);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

u32 FixedCamera_Step(u32 index, const Vector3d* look) {
    const u32 n = FixedCamera_GetCount();
    if (n == 0) return 0;
    if (index >= n) index = 0;
    const u32 next = index + 1 >= n ? 0 : index + 1;
    const f32 here = Vector3d_DistanceSquared(&g_list->points[index], look);
    return Vector3d_DistanceSquared(&g_list->points[next], look) < here ? next : index;
}
