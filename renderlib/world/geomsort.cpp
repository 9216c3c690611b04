// Re-ordering a geometry's vertices by material: the vertices of each
// material's triangles become one run, and a vertex used by two materials is
// duplicated.
#include <algorithm>
#include <array>
#include <vector>

#include "renderlib/world/geometry.h"
#include "renderlib/world/worldobj.h"

namespace {

// One corner of one triangle. The triangle and corner numbers survive the sort, so the new vertex
// index can be put back where it belongs.
struct Corner {
    i32 material;  // signed: triangles without a material come first
    u16 vertex;
    i32 triangle;
    i32 corner;
};

// Compares material and vertex only: corners equal in both share one new vertex, whichever
// triangles they come from.
bool CornerLess(const Corner& a, const Corner& b) {
    if (a.material != b.material) return a.material < b.material;
    return a.vertex < b.vertex;
}

// NoMaterialIndex, 0xFFFF, becomes -1 and so sorts before material 0.
i32 SignedMaterial(u16 index) { return static_cast<i16>(index); }

}  // namespace

Geometry* GeometrySortByMaterial(Geometry* geometry, GeometrySortByMaterialCallBack callBack) {
    const i32 triangles = geometry->numTriangles;
    std::vector<Corner> corners;
    corners.reserve(3 * static_cast<std::size_t>(triangles));
    for (i32 t = 0; t < triangles; ++t)
        for (i32 c = 0; c < 3; ++c)
            corners.push_back(Corner{SignedMaterial(geometry->triangles[t].matIndex),
                                     geometry->triangles[t].vertIndex[c], t, c});
    // Equal corners may land in either order, which does not matter because they receive the same
    // new index.
    std::sort(corners.begin(), corners.end(), CornerLess);

    // New vertex of every corner, and the old vertex of every new one.
    std::vector<u16> oldOfNew;
    std::vector<std::array<u16, 3>> newIndex(static_cast<std::size_t>(triangles));
    // A corner that differs from its predecessor starts a new vertex. Triangles {0, 1, 2} with
    // material 0 and {2, 1, 3} with material 1 give oldOfNew 0, 1, 2, 1, 2, 3, and the second
    // triangle becomes {4, 3, 5}. Vertices that no triangle uses are dropped.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (i == 0 || CornerLess(corners[i - 1], corners[i])) oldOfNew.push_back(corners[i].vertex);
        newIndex[static_cast<std::size_t>(corners[i].triangle)][static_cast<std::size_t>(corners[i].corner)] =
            static_cast<u16>(oldOfNew.size() - 1);
    }
    // More than 65535 vertices fail the creation.
    const i32 vertices = static_cast<i32>(oldOfNew.size());
    // The set count is passed in bits 16-23, where it takes precedence over the one-set and
    // two-set flags.
    const u32 flags = geometry->flags | (static_cast<u32>(geometry->numTexCoordSets) << 16);
    Geometry* sorted = GeometryCreate(vertices, triangles, flags);
    if (!sorted) return nullptr;
    if ((geometry->numMorphTargets > 1 && GeometryAddMorphTargets(sorted, geometry->numMorphTargets - 1) < 0) ||
        !MaterialListCopy(&sorted->matList, &geometry->matList)) {
        GeometryDestroy(sorted);
        return nullptr;
    }
    // Marks everything as changed and keeps the mesh header away until GeometryUnlock below builds
    // it from the finished triangles.
    GeometryLock(sorted, GeometryLockAll);
    for (i32 v = 0; v < vertices; ++v) {
        const u16 old = oldOfNew[static_cast<std::size_t>(v)];
        if (sorted->preLitLum) sorted->preLitLum[v] = geometry->preLitLum[old];
        for (i32 set = 0; set < sorted->numTexCoordSets; ++set)
            if (sorted->texCoords[set]) sorted->texCoords[set][v] = geometry->texCoords[set][old];
        for (i32 t = 0; t < sorted->numMorphTargets; ++t) {
            const MorphTarget& from = geometry->morphTarget[t];
            MorphTarget& to = sorted->morphTarget[t];
            if (to.verts && from.verts) to.verts[v] = from.verts[old];
            if (to.normals && from.normals) to.normals[v] = from.normals[old];
        }
    }
    // Triangles grouped by material, in their order within a material.
    std::vector<i32> order(static_cast<std::size_t>(triangles));
    for (i32 t = 0; t < triangles; ++t) order[static_cast<std::size_t>(t)] = t;
    // Uses the same signed key as the corners, so triangle groups and vertex runs come in the same
    // material order.
    std::stable_sort(order.begin(), order.end(), [geometry](i32 a, i32 b) {
        return SignedMaterial(geometry->triangles[a].matIndex) < SignedMaterial(geometry->triangles[b].matIndex);
    });
    for (i32 t = 0; t < triangles; ++t) {
        const i32 old = order[static_cast<std::size_t>(t)];
        const std::array<u16, 3>& v = newIndex[static_cast<std::size_t>(old)];
        sorted->triangles[t] = GeometryTriangle{{v[0], v[1], v[2]}, geometry->triangles[old].matIndex};
    }
    // Computed afresh, since dropped vertices may have shaped the old spheres.
    for (i32 t = 0; t < sorted->numMorphTargets; ++t)
        MorphTargetCalcBoundingSphere(&sorted->morphTarget[t], &sorted->morphTarget[t].boundingSphere);
    if (!PluginRegistryCopyObject(GeometryRegistry(), sorted, geometry)) {
        GeometryDestroy(sorted);
        return nullptr;
    }
    // Runs after the plug-in data is copied and before the mesh is built. The map gives the old
    // vertex for each new one and lives only until this function returns.
    if (callBack) callBack(geometry, sorted, oldOfNew.data(), static_cast<u16>(vertices));
    if (!GeometryUnlock(sorted)) {
        GeometryDestroy(sorted);
        return nullptr;
    }
    return sorted;
}
