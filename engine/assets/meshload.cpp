#include "engine/assets/meshload.h"

// PLACEHOLDER: no model loads yet.
Mesh* Mesh_Load(const char*, u32) { return nullptr; }

// PLACEHOLDER
Mesh* Mesh_CreateInstance(Mesh*) { return nullptr; }

// PLACEHOLDER
void Mesh_Destroy(Mesh*) {}
