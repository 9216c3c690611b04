#pragma once
// Adding triangles to a build mesh with their render-state keys: the indices
// of their material's texture, raster and pipeline among the distinct ones
// met so far.
#include <vector>

#include "base/types.h"
#include "renderlib/world/mesh.h"

struct Material;
struct Pipeline;
struct Raster;
struct Texture;

class RenderStateKeys {
public:
    // Null when out of memory.
    BuildMesh* Add(BuildMesh* mesh, Material* material, u16 first, u16 second, u16 third, u16 matIndex);

private:
    std::vector<const Texture*> textures_;
    std::vector<const Raster*> rasters_;
    std::vector<const Pipeline*> pipelines_;
};
