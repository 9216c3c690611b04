#pragma once
// Meshes: models loaded as one rendering atomic, drawn at frame nodes.
#include "base/types.h"

struct FrameNode;
struct Mesh;

// Draws one mesh at a node with the camera values of the draw pass; 0 when
// the mesh was rejected (culled).
u32 Mesh_RenderInstance(void* drawParams, void* camera, Mesh* mesh, FrameNode* node);

// The mesh pool and cache, the material-animation pools and the shared
// frames; Shutdown frees every mesh and them.
void Mesh_Init();
void Mesh_Shutdown();

struct Camera;
// The culling planes from the camera's frustum, for the meshes drawn next.
void Mesh_SetCullCamera(Camera* camera);
// Empties the render list of transparent meshes.
void Mesh_BeginRenderList();
// Sorts the render list back to front and draws it.
void Mesh_FlushRenderList();
