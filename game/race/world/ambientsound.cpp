// Ambient sound emitters: a looping sound heard near the object, or a sound
// played now and then at random or at an interval.

#include "base/crand.h"
#include "engine/core/memory.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/platform/sound.h"
#include "engine/platform/soundbank.h"
#include "game/frontend/gamestate.h"
#include "game/race/players.h"
#include "game/race/world/scenery.h"
#include "game/race/world/scenery_internal.h"

namespace {

enum AmbientMode : u32 { AMBIENT_LOOPING = 0, AMBIENT_RANDOM = 1, AMBIENT_INTERVAL = 2 };

constexpr u32 AMBIENT_LOOPING_FLAG = 2;
// Heard within 100 units of player 0's camera.
constexpr f32 HEARING_DISTANCE_SQ = 10000.0f;

// soundId is the bank entry to play, while playing holds a running loop and stays null for the
// other two modes.
struct AmbientSound {
    Sound* playing;  // the looping copy
    u32 soundId;
    u32 flags;
    f32 countdown;
    f32 interval;
    u32 chance;
    u32 mode;
};

// The user data is untyped, so the constructor pointer serves as the type check before the cast;
// other objects give null.
AmbientSound* RecordOf(const GameObject* object) {
    return object && object->constructor == AmbientSoundFX_Constructor
               ? static_cast<AmbientSound*>(Object_GetUserData(object))
               : nullptr;
}

// Only a loop's copy is kept, because it must be stopped later. The copies of the other modes are
// not stored, so Release leaves them to play on.
void Play(GameObject* object, AmbientSound* r) {
    Sound* copy = SoundBank_Play(r->soundId, 1.0f, 24000, object->frame);
    if (r->mode == AMBIENT_LOOPING) r->playing = copy;
}

void Release(AmbientSound* r) {
    if (r->playing == nullptr) return;
    Sound_Release(r->playing);
    r->playing = nullptr;
}

void AmbientSoundFX_Update(GameObject* object, f32 dt) {
    AmbientSound* r = RecordOf(object);
    const PlayerRecord* viewer = Players_GetRecord(0);
    if (r == nullptr || viewer == nullptr || viewer->cameraFrame == nullptr) return;
    Vector3d camera, position;
    FrameNode_GetWorldPosition(viewer->cameraFrame, &camera);
    FrameNode_GetWorldPosition(object->frame, &position);
    // Squared distances are compared, 100 x 100 being 10000. Going out of range stops a loop, and
    // the cleared pointer lets it start again on return. The interval countdown stands still
    // meanwhile, as the switch is not reached.
    if (Vector3d_DistanceSquared(&camera, &position) >= HEARING_DISTANCE_SQ) {
        Release(r);
        return;
    }
    switch (r->mode) {
        case AMBIENT_LOOPING:
            if (r->playing == nullptr) Play(object, r);
            break;
        case AMBIENT_RANDOM:
            // The zero test must come first, as it guards the modulo. The draw is made once per
            // update and ignores dt, so the rate follows the frame rate: a chance of 20 at 60
            // updates a second plays about three times a second.
            if (r->chance != 0 && Crt_Rand() % static_cast<i32>(r->chance) == 0) Play(object, r);
            break;
        default:
            r->countdown -= dt;
            if (r->countdown < 0.0f) {
                // Restarting from the full interval drops the small overshoot, so the real spacing
                // is slightly longer than the interval.
                r->countdown = r->interval;
                Play(object, r);
            }
            break;
    }
}

void AmbientSoundFX_Destructor(GameObject* object) {
    AmbientSound* r = RecordOf(object);
    // The loop has to be released before the record is freed, since the record holds the pointer
    // to it.
    if (r != nullptr) Release(r);
    Scenery_FreeRecord(object);
}

}  // namespace

void AmbientSoundFX_Constructor(GameObject* object, ObjectParams* params) {
    Scenery_PlaceAtSpawn(object);
    auto* r = static_cast<AmbientSound*>(Scenery_NewRecord(object, sizeof(AmbientSound)));
    if (r == nullptr || params == nullptr) return;
    r->flags = params->u32Val[0];
    r->interval = params->fpVal[0];
    r->chance = params->u32Val[1];
    // A name the bank already knows gives an id of 0 or more, which is reused instead of loading
    // the file again. Otherwise the sound is loaded under a fresh id.
    const i32 id = SoundBank_GetId(params->stringVal[0]);
    if (id >= 0) {
        r->soundId = static_cast<u32>(id);
    } else {
        r->soundId = Game_NextObjectId();
        SoundBank_Load(params->stringVal[0], r->flags, r->soundId);
    }
    // The looping flag wins over the other settings, and a non-zero chance wins over an interval.
    // Chance 0 with interval 5 plays every 5 seconds; chance 7 with interval 5 is random and
    // ignores the interval; both at zero give random at one in 20.
    if (r->flags & AMBIENT_LOOPING_FLAG) {
        r->mode = AMBIENT_LOOPING;
    } else if (r->chance == 0 && r->interval > 0.0f) {
        r->mode = AMBIENT_INTERVAL;
    } else {
        if (r->chance == 0) r->chance = 20;
        r->mode = AMBIENT_RANDOM;
    }
}

void AmbientSoundFX_Register() {
    Callback_Register("AmbientSoundFX_Constructor", AmbientSoundFX_Constructor);
    Callback_Register("AmbientSoundFX_Destructor", static_cast<ObjectDestructor>(AmbientSoundFX_Destructor));
    Callback_Register("AmbientSoundFX_Update", static_cast<ObjectUpdate>(AmbientSoundFX_Update));
}
