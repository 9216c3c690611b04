#pragma once
// Material animation. A material's surface text may ask for a texture
// sequence ("SEQ:" and a sequence file listing one texture per line, which
// the material flips through by time or as the game sets it) and for an
// environment map ("ENV:" with a coefficient and a texture). A substitution
// table lets the game read other textures in place of named ones while
// meshes load.
#include "base/types.h"

struct BlockPool;
struct Material;
struct Mesh;
struct Texture;

constexpr u32 MATANIM_NAME_CAPACITY = 256;
constexpr u32 MATANIM_MAX_SWAPS = 64;

struct MatAnim {
    char name[MATANIM_NAME_CAPACITY];  // "%s_%.2d": sequence name and a running number
    Material* material;
    u32 baseKey;
    u32 currentKey;
    u32 slotCount;
    u32 active;
    f32 frameTime;  // TIME
    f32 remaining;
    char* frames;      // FRAMES: a digit per frame
    char* framesWide;  // FRAMESWIDE: two digits per frame
    u32 frameIndex;
};

struct MatAnimSlot {
    u32 key;  // base key + frame number
    Texture* texture;
    char textureName[MATANIM_NAME_CAPACITY];
    MatAnim* owner;
};

// The pools (start-up through Mesh_Init) and their release.
void MatAnim_Init();
void MatAnim_Shutdown();
// Releases every record and slot.
void MatAnim_FreeAll();
BlockPool* MatAnim_GetPool();
BlockPool* MatAnim_GetSlotPool();

// The first record of that name (without regard to case); a name ending in
// '*' matches every record whose name begins with the rest.
MatAnim* MatAnim_Find(const char* name);
void MatAnim_SetFrame(MatAnim* anim, u32 frame);
// As MatAnim_SetFrame, and the frame's texture name into out.
void MatAnim_GetFrameName(MatAnim* anim, u32 frame, char* out, u32 capacity);
void MatAnim_UpdateAll(f32 dt);
// At mesh destruction: frame 0, the slots and their textures freed.
void MatAnim_Release(Material* material);

// Sets up the effects a material's surface text asks for.
void MatAnim_SetupMaterial(Mesh* mesh, Material* material, const char* surfaceText);

void Mesh_AddTextureSwap(const char* from, const char* to);
void Mesh_ClearTextureSwaps();
// The substitute of name, or name itself.
const char* Mesh_SwapTextureName(const char* name);
