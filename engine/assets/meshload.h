#pragma once
// Loading, instancing and destroying meshes.
#include "base/types.h"

struct Mesh;

// flags: 1 bypass the mesh cache, 2 the mesh gets its own frame, 8 skinned.
// Null when the model does not load.
Mesh* Mesh_Load(const char* name, u32 flags);
// A new record sharing the mesh's atomic; null on failure.
Mesh* Mesh_CreateInstance(Mesh* mesh);
void Mesh_Destroy(Mesh* mesh);
// Mesh_Destroy of *slot, which then holds null.
void Mesh_DestroyAndClear(Mesh** slot);
