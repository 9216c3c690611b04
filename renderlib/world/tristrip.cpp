/*
 * Sorts the triangles of a build mesh so that those with equal render state lie together, cuts the
 * order wherever the material changes, and writes each run as one entry of a new mesh header.
 * MeshBuildConvert picks the list or the strip builder and settles who frees the build mesh; the
 * builders themselves leave it alone. Both start from SortByRenderState and differ in what they do
 * with a run: the list builder spreads shared vertices apart, the strip builder hands the run to
 * StripBuildGroup and StripJoin.
 */
#include "renderlib/world/tristrip.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/material.h"
#include "renderlib/world/tristripgroup.h"

namespace {

// The strip builder MeshBuildConvert calls, and its data word.
const MeshBuildCallBack stripCallBack = MeshBuildTriStrip;
void* const stripCallBackData = nullptr;

// Pixel formats (bits 8-11 of a raster's format word) that carry alpha.
bool FormatHasAlpha(u32 pixelFormat) { return pixelFormat == 1 || pixelFormat == 3 || pixelFormat == 5; }

bool IsTransparent(const Material* material) {
    if (material->color.alpha < 255) return true;
    const Texture* texture = material->texture;
    return texture && texture->raster && FormatHasAlpha(texture->raster->format & 0x0Fu);
}

struct SortKey {
    u32 transparent;
    u16 raster;
    u16 pipeline;
    u16 texture;
    u16 material;  // the lowest index of the triangle's material, so equal materials sort equal
};

bool KeyLess(const SortKey& a, const SortKey& b) {
    if (a.transparent != b.transparent) return a.transparent < b.transparent;
    if (a.raster != b.raster) return a.raster < b.raster;
    if (a.pipeline != b.pipeline) return a.pipeline < b.pipeline;
    if (a.texture != b.texture) return a.texture < b.texture;
    return a.material < b.material;
}

// The triangles in render-state order, and where each material's run starts.
struct SortedTriangles {
    std::vector<const BuildMeshTriangle*> order;
    std::vector<std::size_t> groupStarts;  // with order.size() at the end
};

SortedTriangles SortByRenderState(const BuildMesh* mesh) {
    const std::size_t count = mesh->numTriangles;
    // One material can appear under several matIndex values, for instance 2 and 5; both then sort
    // as 2, so the index alone does not split its triangles.
    std::unordered_map<const Material*, u16> lowestIndex;
    for (std::size_t i = 0; i < count; ++i) {
        const BuildMeshTriangle& t = mesh->meshTriangles[i];
        auto [it, added] = lowestIndex.emplace(t.material, t.matIndex);
        if (!added && t.matIndex < it->second) it->second = t.matIndex;
    }
    std::vector<SortKey> keys(count);
    std::vector<u32> order(count);
    for (std::size_t i = 0; i < count; ++i) {
        const BuildMeshTriangle& t = mesh->meshTriangles[i];
        keys[i] = SortKey{IsTransparent(t.material) ? 1u : 0u, t.rasterIndex, t.pipelineIndex, t.textureIndex,
                          lowestIndex[t.material]};
        order[i] = static_cast<u32>(i);
    }
    // Indices are sorted instead of triangles, so the build mesh keeps its order. Stable sorting
    // leaves triangles with equal keys in mesh order, which makes the output repeatable.
    std::stable_sort(order.begin(), order.end(), [&](u32 a, u32 b) { return KeyLess(keys[a], keys[b]); });

    SortedTriangles sorted;
    sorted.order.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        sorted.order.push_back(&mesh->meshTriangles[order[i]]);
        // Pointers are compared, not keys. Sorted materials A A B give starts 0 and 2, and the
        // closing 3 added below lets run g end at groupStarts[g + 1] with no special case for the
        // last.
        if (i == 0 || sorted.order[i]->material != sorted.order[i - 1]->material) sorted.groupStarts.push_back(i);
    }
    sorted.groupStarts.push_back(count);
    return sorted;
}

// Places the triangles of one mesh in passes; within a pass consecutive
// triangles share no vertex.
void SpreadVertices(u16* indices, std::size_t triangles) {
    // The indices are rewritten in place, so the originals are read from a copy.
    std::vector<u16> source(indices, indices + 3 * triangles);
    std::vector<u8> placed(triangles, 0);
    const u16 highest = source.empty() ? 0 : *std::max_element(source.begin(), source.end());
    // Holds the number of the last pass that used each vertex. Passes count from 1, so 0 means
    // unused and nothing needs clearing between passes.
    std::vector<u32> markedInPass(std::size_t{highest} + 1, 0);
    std::size_t done = 0;
    // Each pass places at least the first triangle still left, as no vertex carries its number
    // yet, so the loop ends. Triangles 0 1 2, 2 1 3 and 4 5 6 come out as 0 1 2 and 4 5 6 in pass
    // 1, then 2 1 3 in pass 2.
    for (u32 pass = 1; done < triangles; ++pass) {
        for (std::size_t t = 0; t < triangles; ++t) {
            if (placed[t]) continue;
            const u16* v = &source[3 * t];
            if (markedInPass[v[0]] == pass || markedInPass[v[1]] == pass || markedInPass[v[2]] == pass) continue;
            markedInPass[v[0]] = markedInPass[v[1]] = markedInPass[v[2]] = pass;
            std::memcpy(indices + 3 * done, v, 3 * sizeof(u16));
            placed[t] = 1;
            ++done;
        }
    }
}

}  // namespace

MeshHeader* MeshBuildConvert(BuildMesh* mesh, i32 strips) {
    if (mesh->numTriangles == 0) {
        BuildMeshDestroy(mesh);
        return MeshHeaderGetEmpty();
    }
    MeshHeader* header = strips ? stripCallBack(mesh, stripCallBackData) : MeshBuildTriList(mesh);
    // A null header keeps the build mesh alive; BuildSectorMesh in world.cpp relies on this when
    // it frees the mesh itself.
    if (header) BuildMeshDestroy(mesh);
    return header;
}

MeshHeader* MeshBuildTriStrip(BuildMesh* mesh, void* /*data*/) { return MeshBuildStrips(mesh, 0, 1); }

MeshHeader* MeshBuildTriList(BuildMesh* mesh) {
    const SortedTriangles sorted = SortByRenderState(mesh);
    const u32 groups = static_cast<u32>(sorted.groupStarts.size() - 1);
    // A list needs exactly three indices per triangle, so the header can be sized before any are
    // written.
    MeshHeader* header = MeshHeaderCreate(MeshHeaderTriList, groups, 3 * mesh->numTriangles);
    if (!header) return nullptr;
    MeshEntry* meshes = MeshHeaderGetMeshes(header);
    u16* next = MeshHeaderGetIndices(header);
    for (u32 g = 0; g < groups; ++g) {
        const std::size_t first = sorted.groupStarts[g];
        const std::size_t count = sorted.groupStarts[g + 1] - first;
        meshes[g] = MeshEntry{next, static_cast<u32>(3 * count), sorted.order[first]->material};
        for (std::size_t i = 0; i < count; ++i) std::memcpy(next + 3 * i, sorted.order[first + i]->vertIndex, 6);
        SpreadVertices(next, count);
        next += 3 * count;
    }
    return header;
}

MeshHeader* MeshBuildStrips(BuildMesh* mesh, i32 mode, i32 keepWinding) {
    const SortedTriangles sorted = SortByRenderState(mesh);
    const std::size_t groups = sorted.groupStarts.size() - 1;
    // Strip lengths are known only after joining, so all runs are built first and their total
    // sizes the header.
    std::vector<std::vector<u16>> joined(groups);
    std::size_t total = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t first = sorted.groupStarts[g];
        std::vector<StripTriangle> triangles;
        for (std::size_t i = first; i < sorted.groupStarts[g + 1]; ++i) {
            const u16* v = sorted.order[i]->vertIndex;
            triangles.push_back(StripTriangle{{v[0], v[1], v[2]}});
        }
        joined[g] = StripJoin(StripBuildGroup(triangles, mode), keepWinding != 0);
        total += joined[g].size();
    }
    MeshHeader* header = MeshHeaderCreate(MeshHeaderTriStrip, static_cast<u32>(groups), static_cast<u32>(total));
    if (!header) return nullptr;
    MeshEntry* meshes = MeshHeaderGetMeshes(header);
    u16* next = MeshHeaderGetIndices(header);
    for (std::size_t g = 0; g < groups; ++g) {
        const std::vector<u16>& strip = joined[g];
        meshes[g] = MeshEntry{next, static_cast<u32>(strip.size()), sorted.order[sorted.groupStarts[g]]->material};
        if (!strip.empty()) std::memcpy(next, strip.data(), strip.size() * sizeof(u16));
        next += strip.size();
    }
    return header;
}
