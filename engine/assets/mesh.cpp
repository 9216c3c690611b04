#include "engine/assets/mesh.h"

// PLACEHOLDER: draws nothing and reports the mesh drawn.
u32 Mesh_RenderInstance(void*, void*, Mesh*, FrameNode*) { return 1; }

// PLACEHOLDER
void Mesh_Init() {}

// PLACEHOLDER
void Mesh_Shutdown() {}

// PLACEHOLDER (issue 39)
void Mesh_SetCullCamera(Camera*) {}

// PLACEHOLDER (issue 39)
void Mesh_BeginRenderList() {}

// PLACEHOLDER (issue 39): the list stays empty.
void Mesh_FlushRenderList() {}
