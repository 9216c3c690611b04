#include "game/race/vieweffects.h"

#include "engine/assets/mesh.h"
#include "engine/core/engineflags.h"
#include "engine/draw/image.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "game/race/players.h"

namespace {

// The copy is blurred at an eighth of the view's size: a wide glow, a soft
// reflection as in polished paint, and a cheap blur.
constexpr u32 kBlurLevel = 4;
// The bloom adds the blurred view's square scaled by the square of this, as
// the glow blend draws it: the bright sky, lights and white kerbs glow, the
// shadows stay dark.
constexpr f32 kBloomStrength = 0.45f;

u32 GiveEnvironment(FrameNode* node, void* texture) {
    Mesh_SetEnvMapTexture(FrameNode_GetMesh(node), static_cast<Texture*>(texture));
    return 0;
}

}  // namespace

u32 ViewEffects_Bits(u32 viewCount) {
    if (viewCount != 1 || !EngineFlags_Test(ENGINEFLAG_VIEWPORTEFFECTS)) return 0;
    u32 bits = 0;
    if (EngineFlags_Test(ENGINEFLAG_FULLREFLECT)) bits |= VIEW_EFFECT_REFLECTION;
    if (EngineFlags_Test(ENGINEFLAG_HDRBLOOM)) bits |= VIEW_EFFECT_BLOOM;
    return bits;
}

void ViewEffects_Create(PlayerRecord* r) {
    ViewEffects_Destroy(r);
    if (r->viewCamera == nullptr || r->viewEffects == 0) return;
    r->viewCopy = Image_CreateFromSource(r->viewCamera, kBlurLevel);
    Image_SetColour(r->viewCopy, kBloomStrength, kBloomStrength, kBloomStrength, 1.0f);
}

void ViewEffects_Destroy(PlayerRecord* r) {
    Image_Destroy(r->viewCopy);
    r->viewCopy = nullptr;
}

void ViewEffects_Prepare(PlayerRecord* r) {
    if (!(r->viewEffects & VIEW_EFFECT_REFLECTION) || r->kart == nullptr) return;
    Texture* reflection = Image_GetTexture(r->viewCopy);
    if (reflection != nullptr) FrameNode_ForEach(r->kart->frame, GiveEnvironment, reflection);
}

void ViewEffects_Apply(PlayerRecord* r) {
    if (r->viewCopy == nullptr) return;
    if (r->viewEffects & VIEW_EFFECT_BLOOM) {
        Image_RefreshWithGlow(r->viewCopy);
    } else {
        Image_RefreshFromSource(r->viewCopy);
    }
}
