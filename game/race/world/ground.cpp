// Ground patches: tell a kart above them the kind of surface (normal, slow,
// out of bounds), its grip and speed factor, its sprite and the kart's
// surface effect.
#include "engine/draw/sprite3d.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "game/race/emptyhooks.h"
#include "game/race/world/scenery.h"
#include "game/race/world/scenery_internal.h"

namespace {

// The record owns the sprite: the constructor loads it and Destructor releases it.
struct Ground {
    u32 kind;
    Sprite3d* sprite;
    u32 effect[3];
    f32 grip;
    f32 speedFactor;
};

const Ground* RecordOf(const GameObject* object) {
    return Ground_IsGround(object) ? static_cast<const Ground*>(Object_GetUserData(object)) : nullptr;
}

// U32Val2 names the sprite's blend: 1 alpha, 2 additive, 3 multiplicative;
// any other value draws it alpha blended.
i32 SpriteBlend(u32 value) {
    // The description and the sprite code number the blends differently: 2 becomes 0, 3 becomes 1,
    // and 1 or any other value becomes 2.
    switch (value) {
        case 2: return 0;
        case 3: return 1;
        default: return 2;
    }
}

void Destructor(GameObject* object) {
    // The sprite pointer lives in the record, so the release has to come before
    // Scenery_FreeRecord. An object without a record skips the release.
    const Ground* r = RecordOf(object);
    if (r != nullptr) Sprite3d_Release(r->sprite);
    Scenery_FreeRecord(object);
}

}  // namespace

void Ground_Constructor(GameObject* object, ObjectParams* params) {
    auto* r = static_cast<Ground*>(Scenery_NewRecord(object, sizeof(Ground)));
    if (r != nullptr && params != nullptr) {
        r->kind = params->u32Val[0];
        if (params->stringVal[0][0])
            r->sprite = Sprite3d_LoadSprite(params->stringVal[0], "", static_cast<i32>(params->u32Val[1]),
                                            SpriteBlend(params->u32Val[2]));
        for (u32 i = 0; i < 3; ++i) r->effect[i] = params->u32Val[3 + i];
        // A grip of 0 means not given, so the kind supplies one: a slow patch with 0 gets 0.5 and
        // any other kind 1.0, while a given 0.7 stays 0.7. The kind must therefore be stored
        // first.
        r->grip = params->fpVal[1] != 0.0f ? params->fpVal[1] : (r->kind == GROUND_SLOW ? 0.5f : 1.0f);
        r->speedFactor = params->fpVal[2] != 0.0f ? params->fpVal[2] : (r->kind == GROUND_SLOW ? 0.99f : 1.0f);
    }
    Scenery_PlaceAtSpawn(object);
}

// The user data is part of the test, so a patch whose record could not be made counts as no
// ground, and the getters answer with neutral values: normal kind, factors of 1, no sprite, zero
// effects.
u32 Ground_IsGround(const GameObject* object) {
    return object && object->constructor == Ground_Constructor && Object_GetUserData(object) ? 1 : 0;
}

u32 Ground_GetKind(const GameObject* object) {
    const Ground* r = RecordOf(object);
    return r ? r->kind : GROUND_NORMAL;
}

f32 Ground_GetSpeedFactor(const GameObject* object) {
    const Ground* r = RecordOf(object);
    return r ? r->speedFactor : 1.0f;
}

f32 Ground_GetGrip(const GameObject* object) {
    const Ground* r = RecordOf(object);
    return r ? r->grip : 1.0f;
}

Sprite3d* Ground_GetSprite(const GameObject* object) {
    const Ground* r = RecordOf(object);
    return r ? r->sprite : nullptr;
}

// Each output may be null, so a caller can ask for one value alone.
void Ground_GetEffectValues(const GameObject* object, u32* a, u32* b, u32* c) {
    const Ground* r = RecordOf(object);
    if (a) *a = r ? r->effect[0] : 0;
    if (b) *b = r ? r->effect[1] : 0;
    if (c) *c = r ? r->effect[2] : 0;
}

void Ground_Register() {
    Callback_Register("Ground_Constructor", Ground_Constructor);
    Callback_Register("Ground_Destructor", static_cast<ObjectDestructor>(Destructor));
    Callback_Register("Ground_Update", static_cast<ObjectUpdate>(NoOperation));
    Callback_Register("Ground_Collision", static_cast<ObjectCollision>(NoOperation));
}
