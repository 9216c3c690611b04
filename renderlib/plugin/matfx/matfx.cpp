#include "renderlib/plugin/matfx/matfx.h"

// PLACEHOLDER (issue 29): attaches nothing; materials carry no effects.
i32 MatFXPluginAttach() { return 1; }
// PLACEHOLDER (issue 29)
Material* MatFXMaterialSetEffects(Material* material, i32) { return material; }
// PLACEHOLDER (issue 29)
i32 MatFXMaterialGetEffects(const Material*) { return 0; }
// PLACEHOLDER (issue 29)
Material* MatFXMaterialSetupEnvMap(Material* material, Texture*, Frame*, i32, f32) { return material; }
// PLACEHOLDER (issue 29)
Material* MatFXMaterialSetEnvMapTexture(Material* material, Texture*) { return material; }
// PLACEHOLDER (issue 29)
Material* MatFXMaterialSetEnvMapFrame(Material* material, Frame*) { return material; }
// PLACEHOLDER (issue 29)
Material* MatFXMaterialSetEnvMapCoefficient(Material* material, f32) { return material; }
// PLACEHOLDER (issue 29)
Texture* MatFXMaterialGetEnvMapTexture(const Material*) { return nullptr; }
// PLACEHOLDER (issue 29)
Atomic* MatFXAtomicEnableEffects(Atomic* atomic) { return atomic; }
// PLACEHOLDER (issue 29)
i32 MatFXAtomicQueryEffects(const Atomic*) { return 0; }
