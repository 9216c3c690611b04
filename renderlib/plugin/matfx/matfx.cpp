/*
 * Attaches effect data to materials and an enabled flag to atomics and world sectors, and provides
 * the calls that fill them in. A material holds one pointer to a record from a shared free list,
 * and that record has two slots whose kinds follow from the effect type. The engine must be open
 * before a record can be made, and the type must be set before the texture, frame or blend
 * setters, which find their slot by kind and return null without one. The record owns references
 * to its textures, while frames and matrices are only pointed at. Enabling an atomic or sector
 * gives it the pipeline that draws by these records.
 */
#include "renderlib/plugin/matfx/matfx.h"

#include "renderlib/plugin/matfx/matfxplugin.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/material.h"
#include "renderlib/world/world.h"

namespace {

constexpr i32 EffectsPerBlock = 128;
// Blend factors a new dual slot gets: the dual texture over the base by its
// alpha.
constexpr i32 DefaultDualSrcBlend = 5;
// The pair is source alpha and inverse source alpha in Direct3D's numbering, which CombineOf
// recognises as a blend one pass can do.
constexpr i32 DefaultDualDstBlend = 6;

// Shared by all engine instances: the first open fills it and the last close empties it.
struct MatFXModule {
    i32 openInstances;
    FreeList* effects;
};

MatFXModule module;
// The offsets stay negative until MatFXPluginAttach has registered the data; most entry points
// test for that.
i32 materialOffset = -1;
i32 atomicOffset = -1;
i32 sectorOffset = -1;

// Reaches the plugin's pointer inside the material's memory, so the offset must be a registered
// one. The result is a reference, through which callers also store a new record.
MaterialEffects*& EffectsOf(const void* material, i32 offset) {
    return *reinterpret_cast<MaterialEffects**>(static_cast<u8*>(const_cast<void*>(material)) + offset);
}

i32& EnabledWord(const void* object, i32 offset) {
    return *reinterpret_cast<i32*>(static_cast<u8*>(const_cast<void*>(object)) + offset);
}

void AddRef(Texture* texture) {
    if (texture) ++texture->refCount;
}

// Nulls the caller's field as well, so a slot never keeps a pointer to a texture it has given up.
void Release(Texture*& texture) {
    if (texture) TextureDestroy(texture);
    texture = nullptr;
}

// Releases what the slots own, then zeroes the record.
void ClearEffects(MaterialEffects* effects) {
    // The kind decides which members hold texture references, so this has to run before the kinds
    // change. Frames and transform matrices are left alone, as the slots hold no reference to
    // them.
    for (MatFXSlot& slot : effects->slots) {
        switch (slot.kind) {
        case MatFXSlotBump:
            Release(slot.bump.bumpedTexture);
            Release(slot.bump.bumpTexture);
            break;
        case MatFXSlotEnv: Release(slot.env.texture); break;
        case MatFXSlotDual: Release(slot.dual.texture); break;
        default: break;
        }
    }
    *effects = MaterialEffects{};
}

// The slot kinds of each effect type.
void LayOutSlots(MaterialEffects* effects, i32 type) {
    // Rows are indexed by effect type and columns by slot; DrawByEffect relies on the same
    // arrangement.
    static constexpr i32 kinds[7][2] = {
        {MatFXSlotEmpty, MatFXSlotEmpty},        {MatFXSlotBump, MatFXSlotEmpty},
        {MatFXSlotEnv, MatFXSlotEmpty},          {MatFXSlotBump, MatFXSlotEnv},
        {MatFXSlotDual, MatFXSlotEmpty},         {MatFXSlotUvTransform, MatFXSlotEmpty},
        {MatFXSlotUvTransform, MatFXSlotDual},
    };
    // A type outside the table leaves the slots as they are.
    if (type < 0 || type > MatFXEffectDualUvTransform) return;
    for (i32 s = 0; s < 2; ++s) {
        MatFXSlot& slot = effects->slots[s];
        slot.kind = kinds[type][s];
        // Dual slots get their default blend pair on each call, so setting the same type again
        // resets the blend modes but keeps the texture.
        if (slot.kind != MatFXSlotDual) continue;
        slot.dual.srcBlend = DefaultDualSrcBlend;
        slot.dual.dstBlend = DefaultDualDstBlend;
    }
}

// Returns the record the material already has, or makes an empty one. The result is null when the
// free list does not exist, which is so before the first open and after the last close, or when
// the allocation fails.
MaterialEffects* CreateEffects(Material* material) {
    MaterialEffects*& effects = EffectsOf(material, materialOffset);
    if (effects) return effects;
    if (!module.effects) return nullptr;
    effects = static_cast<MaterialEffects*>(engineInstance->freeListAlloc(module.effects));
    if (effects) *effects = MaterialEffects{};
    return effects;
}

void* Open(void* instance, i32, i32) {
    // Only the first open creates anything; later ones just raise the count.
    if (module.openInstances++ > 0) return instance;
    module.effects = FreeListCreateAndPreallocate(static_cast<i32>(sizeof(MaterialEffects)), EffectsPerBlock,
                                                  alignof(MaterialEffects), 1, nullptr);
    if (module.effects && MatFXPipelinesCreate()) return instance;
    if (module.effects) FreeListDestroy(module.effects);
    // Also puts the count back to zero, so a later open tries the whole set-up again.
    module = MatFXModule{};
    return nullptr;
}

void* Close(void* instance, i32, i32) {
    // Tested before the count drops, so the pipelines go with the last instance and before the
    // free list.
    if (module.openInstances == 1) MatFXPipelinesDestroy();
    if (--module.openInstances > 0) return instance;
    if (module.effects) FreeListDestroy(module.effects);
    module = MatFXModule{};
    return instance;
}

void* ConstructMaterial(void* material, i32 offset, i32) {
    // The material's memory is not assumed to be clear; CreateEffects would take a stray value for
    // an existing record.
    EffectsOf(material, offset) = nullptr;
    return material;
}

void* DestructMaterial(void* material, i32 offset, i32) {
    MaterialEffects*& effects = EffectsOf(material, offset);
    if (effects) {
        // The textures are released first, since the free list only takes back the memory and
        // knows nothing of the references in it.
        ClearEffects(effects);
        engineInstance->freeListFree(module.effects, effects);
    }
    effects = nullptr;
    return material;
}

void* CopyMaterial(void* destination, const void* source, i32 offset, i32) {
    const MaterialEffects* from = EffectsOf(source, offset);
    if (!from) return destination;
    auto* material = static_cast<Material*>(destination);
    // Makes sure the destination has a record of the same type before its slots are written. A
    // source without a record returns earlier and leaves the destination as it was.
    if (!CreateEffects(material) || !MatFXMaterialSetEffects(material, from->type)) return nullptr;
    MaterialEffects* to = EffectsOf(destination, offset);
    for (i32 s = 0; s < 2; ++s) {
        MatFXSlot& slot = to->slots[s];
        // The plain copy shares the texture pointers, so each gets a reference of its own below.
        // Without that, destroying both materials would release one reference twice. Frames and
        // matrices stay shared with the source.
        slot = from->slots[s];
        switch (slot.kind) {
        case MatFXSlotBump:
            AddRef(slot.bump.bumpedTexture);
            AddRef(slot.bump.bumpTexture);
            break;
        case MatFXSlotEnv: AddRef(slot.env.texture); break;
        case MatFXSlotDual: AddRef(slot.dual.texture); break;
        default: break;
        }
    }
    return destination;
}

void* ClearObject(void* object, i32 offset, i32) {
    EnabledWord(object, offset) = 0;
    return object;
}

// A copy is marked enabled but keeps its own pipeline.
void* CopyObject(void* destination, const void* source, i32 offset, i32) {
    // Any nonzero word becomes 1 in the copy.
    EnabledWord(destination, offset) = EnabledWord(source, offset) != 0 ? 1 : 0;
    return destination;
}

// Searching by kind lets the same setters serve an environment in slot 0 or, with a bump map, in
// slot 1.
MatFXEnvData* EnvSlot(const Material* material) {
    MatFXSlot* slot = MatFXFindSlot(material, MatFXSlotEnv);
    return slot ? &slot->env : nullptr;
}

MatFXBumpData* BumpSlot(const Material* material) {
    MatFXSlot* slot = MatFXFindSlot(material, MatFXSlotBump);
    return slot ? &slot->bump : nullptr;
}

MatFXDualData* DualSlot(const Material* material) {
    MatFXSlot* slot = MatFXFindSlot(material, MatFXSlotDual);
    return slot ? &slot->dual : nullptr;
}

// The new texture gains its reference before the old one loses its own.
void Replace(Texture*& field, Texture* texture) {
    // Matters when the field already holds the same texture with a count of 1: this order goes 1,
    // 2, 1, while the reverse would reach 0 and destroy the texture being set.
    AddRef(texture);
    Release(field);
    field = texture;
}

}  // namespace

i32 MatFXMaterialOffset() { return materialOffset; }

// Registers with the engine first, then materials, atomics and sectors, each with its stream
// callbacks. The first failure returns 0, and registrations already made stay in place.
i32 MatFXPluginAttach() {
    if (EngineRegisterPlugin(0, MatFXPluginId, Open, Close) < 0) return 0;
    materialOffset = MaterialRegisterPlugin(static_cast<i32>(sizeof(MaterialEffects*)), MatFXPluginId,
                                            ConstructMaterial, DestructMaterial, CopyMaterial);
    if (materialOffset < 0 || MaterialRegisterPluginStream(MatFXPluginId, MatFXMaterialStreamRead,
                                                           MatFXMaterialStreamWrite, MatFXMaterialStreamGetSize) < 0)
        return 0;
    // No destructor is given, because the flag word owns nothing.
    atomicOffset = AtomicRegisterPlugin(static_cast<i32>(sizeof(i32)), MatFXPluginId, ClearObject, nullptr, CopyObject);
    if (atomicOffset < 0 || AtomicRegisterPluginStream(MatFXPluginId, MatFXAtomicStreamRead, MatFXObjectStreamWrite,
                                                       MatFXObjectStreamGetSize) < 0)
        return 0;
    sectorOffset =
        WorldSectorRegisterPlugin(static_cast<i32>(sizeof(i32)), MatFXPluginId, ClearObject, nullptr, CopyObject);
    if (sectorOffset < 0 || WorldSectorRegisterPluginStream(MatFXPluginId, MatFXWorldSectorStreamRead,
                                                            MatFXObjectStreamWrite, MatFXObjectStreamGetSize) < 0)
        return 0;
    return 1;
}

// Gives null for a null material, for an unregistered plugin and for a material that never had an
// effect set, so callers need only one test.
MaterialEffects* MatFXMaterialGetData(const Material* material) {
    return material && materialOffset >= 0 ? EffectsOf(material, materialOffset) : nullptr;
}

// The result points into the material's record and stops being valid when the material is
// destroyed; a change of effect type empties the slot.
MatFXSlot* MatFXFindSlot(const Material* material, i32 kind) {
    MaterialEffects* effects = MatFXMaterialGetData(material);
    if (!effects) return nullptr;
    for (MatFXSlot& slot : effects->slots)
        if (slot.kind == kind) return &slot;
    return nullptr;
}

Material* MatFXMaterialSetEffects(Material* material, i32 type) {
    if (!material || materialOffset < 0) return nullptr;
    MaterialEffects* effects = CreateEffects(material);
    if (!effects) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, sizeof(MaterialEffects));
        return nullptr;
    }
    // Old contents are dropped when the effect is removed or replaced by a different one. Going
    // from environment map to dual releases the environment texture, while setting the environment
    // map type again keeps it.
    if (type == MatFXEffectNull || (effects->type != MatFXEffectNull && effects->type != type))
        ClearEffects(effects);
    effects->type = type;
    // Comes after the clearing, which still needs the old kinds to find the textures.
    LayOutSlots(effects, type);
    return material;
}

i32 MatFXMaterialGetEffects(const Material* material) {
    const MaterialEffects* effects = MatFXMaterialGetData(material);
    return effects ? effects->type : MatFXEffectNull;
}

Material* MatFXMaterialSetupEnvMap(Material* material, Texture* texture, Frame* frame, i32 useFrameBufferAlpha,
                                   f32 coefficient) {
    MatFXEnvData* env = EnvSlot(material);
    if (!env) return nullptr;
    // The texture gains a reference here, but the frame is stored as a bare pointer and has to
    // outlive its use in drawing.
    Replace(env->texture, texture);
    env->frame = frame;
    env->useFrameBufferAlpha = useFrameBufferAlpha;
    env->coefficient = coefficient;
    return material;
}

Material* MatFXMaterialSetEnvMapTexture(Material* material, Texture* texture) {
    MatFXEnvData* env = EnvSlot(material);
    if (!env) return nullptr;
    Replace(env->texture, texture);
    return material;
}

Material* MatFXMaterialSetEnvMapFrame(Material* material, Frame* frame) {
    MatFXEnvData* env = EnvSlot(material);
    if (!env) return nullptr;
    // A null frame is allowed and makes the lookup depend on the camera-space normal alone.
    env->frame = frame;
    return material;
}

Material* MatFXMaterialSetEnvMapCoefficient(Material* material, f32 coefficient) {
    MatFXEnvData* env = EnvSlot(material);
    if (!env) return nullptr;
    // Kept as given; CoefficientByte limits it at draw time, where 0 or less turns the environment
    // off and 1 or more is full strength.
    env->coefficient = coefficient;
    return material;
}

// The texture is returned without a new reference, so the caller adds one to keep it beyond the
// material's own use.
Texture* MatFXMaterialGetEnvMapTexture(const Material* material) {
    const MatFXEnvData* env = EnvSlot(material);
    return env ? env->texture : nullptr;
}

Material* MatFXMaterialSetBumpFrame(Material* material, Frame* frame) {
    MatFXBumpData* bump = BumpSlot(material);
    if (!bump) return nullptr;
    bump->frame = frame;
    return material;
}

Material* MatFXMaterialSetBumpCoefficient(Material* material, f32 coefficient) {
    MatFXBumpData* bump = BumpSlot(material);
    if (!bump) return nullptr;
    bump->coefficient = coefficient;
    return material;
}

Texture* MatFXMaterialGetBumpedTexture(const Material* material) {
    const MatFXBumpData* bump = BumpSlot(material);
    return bump ? bump->bumpedTexture : nullptr;
}

Material* MatFXMaterialSetDualTexture(Material* material, Texture* texture) {
    MatFXDualData* dual = DualSlot(material);
    if (!dual) return nullptr;
    // Null is allowed: the old texture is released and MatFXDualPath then draws the plain base.
    Replace(dual->texture, texture);
    return material;
}

Material* MatFXMaterialSetDualBlendModes(Material* material, i32 source, i32 destination) {
    MatFXDualData* dual = DualSlot(material);
    if (!dual) return nullptr;
    // The values go to the device as its blend factors, and the pair also decides whether one pass
    // can be used, as CombineOf shows.
    dual->srcBlend = source;
    dual->dstBlend = destination;
    return material;
}

Material* MatFXMaterialSetUvTransformMatrices(Material* material, const Matrix* base, const Matrix* dual) {
    MatFXSlot* slot = MatFXFindSlot(material, MatFXSlotUvTransform);
    if (!slot) return nullptr;
    // Only the pointers are kept and the matrices are read at each draw, so the caller can animate
    // them in place and must keep them alive. The second matrix has an effect only with the dual
    // type that has a transform.
    slot->uv.base = base;
    slot->uv.dual = dual;
    return material;
}

Atomic* MatFXAtomicEnableEffects(Atomic* atomic) {
    if (!atomic || atomicOffset < 0) return nullptr;
    i32& enabled = EnabledWord(atomic, atomicOffset);
    // An atomic already enabled is left alone, so a pipeline given to it afterwards is not
    // overwritten by a second call.
    if (enabled) return atomic;
    MatFXAtomicSetPipeline(atomic);
    enabled = 1;
    return atomic;
}

i32 MatFXAtomicQueryEffects(const Atomic* atomic) {
    return atomic && atomicOffset >= 0 ? EnabledWord(atomic, atomicOffset) : 0;
}

// Unlike the atomic version this tests neither the pointer nor the offset, so it needs a real
// sector and an attached plugin.
WorldSector* MatFXWorldSectorEnableEffects(WorldSector* sector) {
    i32& enabled = EnabledWord(sector, sectorOffset);
    if (enabled) return sector;
    MatFXWorldSectorSetPipeline(sector);
    enabled = 1;
    return sector;
}
