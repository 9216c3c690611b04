#pragma once
// What the material-effects pipeline's paths share: the device's abilities
// read when the pipelines are made, and the draws and stage set-ups each
// path is built from.
#include "base/types.h"
#include "renderlib/plugin/matfx/matfxplugin.h"

struct InstancedMesh;
struct Texture;

struct MatFXDeviceAbilities {
    u32 blendStages;
    bool twoTextures;  // two textures in one pass
    bool multiplyAdd;
    bool modulate2x;
    // The one-pass add of an opaque environment map is checked with the
    // device once, the first time it is used.
    bool singlePassPending;
    bool singlePassPassed;
};

MatFXDeviceAbilities& MatFXAbilities();

// The object and geometry flags of the draw in progress.
struct MatFXDraw {
    void* object;
    i32 objectKind;
    u32 formatFlags;
};

bool MatFXIsTextured(u32 formatFlags);
// Alpha blending for the mesh's vertex or material alpha, and the diffuse
// material source from its vertex alpha.
void MatFXSetMeshAlpha(const InstancedMesh& mesh);
// The mesh's vertices and indices, drawn as the stages stand.
void MatFXDrawMesh(const InstancedMesh& mesh);
// No pixel shader, the mesh's alpha, then the draw.
void MatFXCommonDraw(const InstancedMesh& mesh);
// The base texture (with the material's coordinate transform) or none.
void MatFXPlainPath(const MatFXDraw& draw, const InstancedMesh& mesh);
// A 2-component transform of the stage's coordinates from the matrix's
// right, up and position; null switches it off.
void MatFXSetStageUvTransform(u32 stage, const Matrix* matrix);
void MatFXStageTransformOff(u32 stage);
// Both rasters 8-bit palettised and different: they cannot share a pass.
bool MatFXPalettesClash(const Texture* a, const Texture* b);

// Coordinates that look the environment texture up from the camera-space
// normal on the stage.
void MatFXSetEnvCoordinates(u32 stage, const Texture* envTexture, Frame* frame);
void MatFXEnvPath(const MatFXDraw& draw, const InstancedMesh& mesh, i32 slotIndex, const MatFXEnvData& env);
void MatFXDualPath(const MatFXDraw& draw, const InstancedMesh& mesh, const MatFXSlot* uvSlot, const MatFXDualData& dual);
void MatFXBumpPath(const MatFXDraw& draw, const InstancedMesh& mesh, const MatFXBumpData& bump,
                   const MatFXEnvData* env);
