#pragma once
// What the mesh module's files share.
#include "engine/assets/mesh.h"
#include "engine/core/util.h"

struct Camera;
struct FrameNode;
struct LwoObject;

struct MeshRenderEntry {
    Mesh* mesh;
    FrameNode* node;
    f32 depth;
};

struct MeshCullPlane {
    f32 normal[3];  // facing out of the frustum
    f32 distance;
};

struct MeshModule {
    BlockPool* pool;
    void* cache;  // ResourceCache of loaded meshes by name
    Util_Function* lineSlot;  // holds Mesh_ForAllLineIntersections
    Frame* drawFrame;
    Frame* envFrame;
    FrameNode* envNode;
    f32 envCoefficient;
    u32 loadFlag;
    u32 sequences;
    u32 texDictionaries;
    Camera* cullCamera;
    MeshCullPlane cullPlanes[6];
    MeshRenderEntry renderList[MESH_RENDER_LIST_CAPACITY];
    u32 renderCount;
};

MeshModule& Mesh_Module();

// Render flags from a name's "&" prefix ("&AR_Name": letters up to '_').
u16 Mesh_PrefixFlags(const char* name);

// The mesh cache files: the atomic ("dff") and each material's surface text
// ("M00", "M01" ...). Load gives null when there is no sound, current cache
// file; Save writes the files through temporaries renamed into place.
Mesh* Mesh_LoadDFF(const char* name, const char* objectPath);
void Mesh_SaveDFF(Mesh* mesh, const char* name);
// Moves a finished temporary file over the cache file (or deletes it).
void Mesh_PublishCacheFile(const char* temporary, const char* path);

// A loaded object made into a mesh: geometry, materials, textures and
// surface texts.
Mesh* Mesh_ConvertLwo(LwoObject* object, const char* name);

// name.extension in the data cache, as a name of the data tree.
void Mesh_CachePath(char* out, u32 capacity, const char* name, const char* extension);

// A new record from the pool, fade and alpha 1, no atomic.
Mesh* Mesh_NewRecord(const char* name);
// The material record shared by a mesh and its instances.
MeshMaterialRecord* Mesh_NewMaterialRecord(u32 materialCount);
void Mesh_SetSurfaceText(MeshMaterialRecord* record, u32 material, const char* text);
void Mesh_FreeMaterialRecord(MeshMaterialRecord* record);
