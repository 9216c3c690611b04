/*
 * Numbers the distinct textures, rasters and pipelines in order of first appearance and adds each
 * triangle with those numbers, so triangles of equal render state get equal keys within one
 * RenderStateKeys object.
 */
#include "renderlib/world/meshkeys.h"

#include "renderlib/src/texture.h"
#include "renderlib/world/material.h"

namespace {

// Index of value among the distinct values, appended when it is new.
template <typename T>
u16 DistinctIndex(std::vector<T>& values, T value) {
    // Null is a value like any other: textures A, null, A give 0, 1, 0.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == value) return static_cast<u16>(i);
    values.push_back(value);
    return static_cast<u16>(values.size() - 1);
}

}  // namespace

BuildMesh* RenderStateKeys::Add(BuildMesh* mesh, Material* material, u16 first, u16 second, u16 third,
                                u16 matIndex) {
    const Texture* texture = material->texture;
    const u16 textureIndex = DistinctIndex(textures_, texture);
    // Different textures can share a raster, so rasters are numbered separately.
    const u16 rasterIndex = DistinctIndex(rasters_, texture ? static_cast<const Raster*>(texture->raster) : nullptr);
    const u16 pipelineIndex = DistinctIndex(pipelines_, static_cast<const Pipeline*>(material->pipeline));
    return BuildMeshAddTriangle(mesh, material, first, second, third, matIndex, textureIndex, rasterIndex,
                                pipelineIndex);
}
