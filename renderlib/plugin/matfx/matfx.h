#pragma once
// The material-effects plug-in: a material carries up to two extra texturing
// effects (bump map, environment map, dual texture, texture-coordinate
// transform); atomics and world sectors opt into the pipelines that draw them.
#include "base/types.h"

struct Atomic;
struct Frame;
struct Material;
struct Matrix;
struct Texture;
struct WorldSector;

constexpr u32 MatFXPluginId = 0x120;

// A material's effect type.
enum MatFXEffectType : i32 {
    MatFXEffectNull = 0,
    MatFXEffectBumpMap = 1,
    MatFXEffectEnvMap = 2,
    MatFXEffectBumpEnvMap = 3,
    MatFXEffectDual = 4,
    MatFXEffectUvTransform = 5,
    MatFXEffectDualUvTransform = 6,
};

// Attaches the plug-in to the engine before it opens; 1 on success.
i32 MatFXPluginAttach();

// Sets the material's effect type (creating its record on first use) and
// lays out the slots the type uses. Null when out of memory.
Material* MatFXMaterialSetEffects(Material* material, i32 type);
// The effect type; 0 for a material without effects.
i32 MatFXMaterialGetEffects(const Material* material);

// Environment map: texture (one reference taken), frame of the environment
// (null: camera-relative), whether the frame buffer's alpha is used, and the
// strength. Each returns null when the material has no environment slot.
Material* MatFXMaterialSetupEnvMap(Material* material, Texture* texture, Frame* frame, i32 useFrameBufferAlpha,
                                   f32 coefficient);
Material* MatFXMaterialSetEnvMapTexture(Material* material, Texture* texture);
Material* MatFXMaterialSetEnvMapFrame(Material* material, Frame* frame);
Material* MatFXMaterialSetEnvMapCoefficient(Material* material, f32 coefficient);
// The game does not call it; part of the plug-in's interface.
Texture* MatFXMaterialGetEnvMapTexture(const Material* material);

// Bump map: the bump texture (null clears it) and the bumped texture made
// from the base texture masked by it; the frame gives the light position.
Material* MatFXMaterialSetBumpTexture(Material* material, Texture* bumpTexture);
// The game calls none of these three; part of the plug-in's interface.
Material* MatFXMaterialSetBumpFrame(Material* material, Frame* frame);
Material* MatFXMaterialSetBumpCoefficient(Material* material, f32 coefficient);
Texture* MatFXMaterialGetBumpedTexture(const Material* material);

// Dual texture: the second texture (one reference taken) and the blend
// factors of its pass (the device's blend numbers).
// The game does not call it; part of the plug-in's interface.
Material* MatFXMaterialSetDualTexture(Material* material, Texture* texture);
Material* MatFXMaterialSetDualBlendModes(Material* material, i32 source, i32 destination);

// Texture-coordinate transform: matrices for the base and the second
// coordinates, not owned; null for none.
// The game does not call it; part of the plug-in's interface.
Material* MatFXMaterialSetUvTransformMatrices(Material* material, const Matrix* base, const Matrix* dual);

// Switches an atomic (or sector) to the material-effects pipeline once.
Atomic* MatFXAtomicEnableEffects(Atomic* atomic);
// The game does not call it; part of the plug-in's interface.
i32 MatFXAtomicQueryEffects(const Atomic* atomic);
