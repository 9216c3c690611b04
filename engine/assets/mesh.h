#pragma once
// Meshes: models loaded from LightWave objects as one rendering atomic with
// its geometry and materials, shared through the mesh cache by name; each
// user draws an instance that shares the loaded mesh's atomic. Meshes are
// drawn from the frame-node tree: opaque ones at once, transparent ones
// through the render list, sorted back to front after the opaque pass.
#include "base/types.h"
#include "engine/core/util.h"
#include "engine/objects/vector.h"

struct Atomic;
struct BlockPool;
struct Camera;
struct Frame;
struct FrameNode;
struct MatAnim;
struct Mesh;
struct SkinWeights;
struct TexDictionary;
struct Texture;

constexpr u32 MESH_MAX_ENV_TEXTURES = 64;
constexpr u32 MESH_RENDER_LIST_CAPACITY = 1280;

// Mesh_Load flags.
enum : u32 { MESH_LOAD_UNCACHED = 1, MESH_LOAD_OWN_FRAME = 2, MESH_LOAD_SKINNED = 8 };

// State bits.
enum : u32 { MESH_TRANSPARENT = 1, MESH_INVISIBLE = 2, MESH_SKINNED = 4, MESH_OWN_FRAME = 8 };

// Render flags.
enum : u16 {
    MESH_ADDITIVE = 0x1,
    MESH_MULTIPLICATIVE = 0x2,
    MESH_ALPHA_BLEND = 0x4,
    MESH_VERTEX_ALPHA = 0x8,
    MESH_NO_DEPTH_TEST = 0x10,
    MESH_NO_DEPTH_WRITE = 0x20,
    MESH_FOG = 0x40,
    MESH_MIPMAPS = 0x80,       // textures read with mipmaps
    MESH_ANISOTROPIC = 0x100,  // textures get the device's anisotropy
};

// Shared by a loaded mesh and its instances.
struct MeshMaterialRecord {
    f32 lastAlpha;  // -1 until an alpha is applied
    Texture* envTextures[MESH_MAX_ENV_TEXTURES];
    u32 envTextureCount;
    char** surfaceTexts;  // by material index; null entries have none
    u32 surfaceTextCount;
};

struct Mesh {
    char* name;
    Frame* frame;  // own frame, or null: the module's drawing frame is used
    u32 fromCache;
    SkinWeights* boneSet;  // skin bone set, one per record
    Atomic* atomic;
    TexDictionary* texDictionary;
    Mesh* source;        // the loaded mesh of an instance
    Mesh* lastInstance;  // newest instance made from this mesh
    Mesh* previousInstance;
    u32 state;
    u16 renderFlags;
    f32 fade;
    f32 alpha;
    MeshMaterialRecord* matAnim;
    u32 distanceCull;
};

// The pools, the cache, the material-animation pools and the two shared
// frames (drawing and environment map) under the main camera's frame.
void Mesh_Init();
void Mesh_Shutdown();
// Destroys every mesh and material animation.
void Mesh_FreeAll();
BlockPool* Mesh_GetInstancePool();
void* Mesh_GetCache();
// The callback slot through which the module hands on its line test
// against a mesh's collision geometry (Mesh_ForAllLineIntersections).
Util_Function* Mesh_GetLineTest();

void Mesh_SetFlags(Mesh* mesh, u16 bits, u32 on);
// The geometry's bounding sphere; 0 without a mesh.
u32 Mesh_GetBounds(const Mesh* mesh, Vector3d* centre, f32* radius);
// New meshes get fog (render flag 64) while this is on.
void Mesh_SetLoadFlag(u32 on);
u32 Mesh_GetLoadFlag();
// -1 keeps each material's own coefficient.
void Mesh_SetEnvMapCoefficient(f32 coefficient);
f32 Mesh_GetEnvMapCoefficient();
// No step of the game turns sequences off; tests do.
void Mesh_SetSequenceSwitch(u32 on);
u32 Mesh_GetSequenceSwitch();
void Mesh_SetTexDictionarySwitch(u32 on);
u32 Mesh_GetTexDictionarySwitch();
// With material effects on, every environment-mapped material of the
// instance gets the texture.
void Mesh_SetEnvMapTexture(Mesh* instance, Texture* texture);
// The camera whose frustum culls meshes; null: no culling.
void Mesh_SetCullCamera(Camera* camera);
// The frames drawing uses for meshes without their own and for environment
// maps.
// No step of the game reads the drawing frame; tests check where start-up hangs it.
Frame* Mesh_GetDrawFrame();
Frame* Mesh_GetEnvMapFrame();
// The node whose world matrix the environment-map frame copies each frame.
// No step of the game sets it (the frame stays where start-up hung it); tests do.
void Mesh_SetEnvMapNode(FrameNode* node);

// Draws one mesh at a node for the camera (drawParams: non-null and pointing
// at a non-zero word turns culling off); 0 when it was culled.
u32 Mesh_RenderInstance(void* drawParams, void* camera, Mesh* mesh, FrameNode* node);
void Mesh_BeginRenderList();
// Sorts the transparent meshes of the frame back to front and draws them.
void Mesh_FlushRenderList();
// No step of the game reads it; tests check the list's limit with it.
u32 Mesh_GetRenderListCount();

// The part of path after the last '\' or '/'.
void Path_GetFileName(char* out, u32 capacity, const char* path);
