// The hit-mode object type: its callbacks and its state machine.
#include <cmath>
#include <cstdio>

#include "engine/core/memory.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsbody.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "engine/scene/sceneobjects.h"
#include "game/race/players.h"
#include "game/race/world/hitmode.h"
#include "game/race/world/hitmode_internal.h"

namespace {

// Hidden bodies go into a group that meets nothing.
constexpr u32 HIDDEN_COLLISION_GROUP = 0x80000000u;
// Hiding clears these state bits (everything below "shown" but the shown
// bit itself, the latch, pending messages and the reactivated mark).
constexpr u32 HIDE_CLEARS = 0x1DFFu;

// An object without an animation counts as being on track 0, so it can still mark hitters and
// follow its route.
i32 AnimationIndex(const GameObject* object) {
    return object->animation ? AnimInstance_GetAnimation(object->animation) : 0;
}

void RestartAnimation(GameObject* object, u32 track) {
    if (object->animation == nullptr) return;
    AnimInstance_SetAnimation(object->animation, track);
    AnimInstance_Update(object->animation, 0.0f);
}

// Only player slots 1..4 have a hitter bit: higher slots would overwrite the
// shown, latch, pending and reactivated bits.
void MarkHitter(GameObject* object, HitModeObject* r, u32 slot) {
    if (slot == 0 || slot > 4) return;
    const i32 track = AnimationIndex(object);
    // The mask names the tracks on which a hitter is recorded, one bit for each. The range test
    // also keeps the shift within 32 bits. On a named track, slot 3 sets 32 << 2 = 128.
    if (track < 0 || track >= 32 || !(r->animMask & (1u << track))) return;
    r->state |= HITMODE_HITTER_SLOT1 << (slot - 1);
}

void SetDisabled(GameObject* object, u32 disabled) {
    // Callers pass a masked state bit such as 16384, so any nonzero value is turned into 1.
    FrameNode_SetFlags(object->frame, FRAMENODE_DISABLED, disabled ? 1 : 0);
}

// Takes the object out of sight and out of collisions. A fixed object's body keeps its group and
// activity.
void Hide(GameObject* object, HitModeObject* r) {
    SetDisabled(object, 1);
    if (object->body != nullptr && !(Object_GetFlags(object) & OBJECT_FIXED)) {
        Physics_SetCollisionGroup(object->body, HIDDEN_COLLISION_GROUP);
        Physics_SetActive(object->body, false);
    }
    // Together the two masks are 0x1FFF, so the active bit goes too and a caller that wants the
    // object active must set it afterwards. Of the named bits, only animation ended, hidden and
    // clipped survive.
    r->state &= ~(HITMODE_SHOWN | HIDE_CLEARS);
}

// Undoes Hide. Because an object already shown returns at once, the move to its home and the
// refill of its values happen once per showing, not at each ApplyState.
void Show(GameObject* object, HitModeObject* r) {
    if (r->state & HITMODE_SHOWN) return;
    SetDisabled(object, 0);
    if (object->body != nullptr) {
        Physics_SetActive(object->body, true);
        Physics_SetCollisionGroup(object->body, object->collisionGroup);
    }
    Object_SetTransform(object, &r->homePosition, &r->homeUp, &r->homeAt);
    for (u32 i = 0; i < 5; ++i) r->values[i] = r->baseValues[i];
    r->state |= HITMODE_SHOWN;
}

void MoveToRoute(GameObject* object, const HitModeObject* r) {
    if (r->routeItem == nullptr) return;
    Vector3d position, at, up;
    // The route's time may have changed since the last call, so the item's world transform is
    // brought up to date before it is read.
    FrameNode_UpdateWorld(r->routeItem);
    FrameNode_GetWorldPosition(r->routeItem, &position);
    FrameNode_GetWorldAxes(r->routeItem, &at, &up);
    Object_SetTransform(object, &position, &up, &at);
}

// "%s%s" of StringVal1 and the spawn node's parent's name when that name
// starts with '_' and has at least four characters: one description can
// serve several numbered points.
u32 IdentifierHash(const ObjectParams* params) {
    FrameNode* spawn = Object_GetSpawnFrame();
    FrameNode* parent = spawn ? FrameNode_GetParent(spawn) : nullptr;
    char parentName[128];
    // The tests run left to right and stop at the end of the text, so a short name is not read
    // past its terminator. With StringVal1 "Point", a parent "_001" gives the hash of "Point_001",
    // while "_01" is too short and leaves "Point".
    if (parent && FrameNode_GetName(parent, parentName, sizeof parentName) && parentName[0] == '_' &&
        parentName[1] && parentName[2] && parentName[3]) {
        char joined[OBJECTPARAM_STRING_CAPACITY + sizeof parentName];
        std::snprintf(joined, sizeof joined, "%s%s", params->stringVal[1], parentName);
        return HitMode_Hash(joined);
    }
    return HitMode_Hash(params->stringVal[1]);
}

// Bool 0 is absent here because the constructor reads it as "starts inactive". Bools 1 to 12 move
// down one place, so bool 10 becomes 512, a hit that sets done.
u32 BehaviourFromBools(u32 bools) {
    u32 behaviour = 0;
    for (u32 n = 1; n <= 12; ++n)
        if (bools & (1u << n)) behaviour |= 1u << (n - 1);
    // Moving down one place would give 4096, which belongs to target 0, so this bool goes above
    // the four target bits. Bools 22 to 25 fill those, 4096 to 32768.
    if (bools & (1u << 13)) behaviour |= 65536;
    for (u32 i = 0; i < 4; ++i)
        if (bools & (1u << (22 + i))) behaviour |= HITMODE_TARGET0_GETS_HIT << i;
    return behaviour;
}

// Expects a zeroed record, since both masks are built up with OR.
void FillRecord(HitModeObject* r, const ObjectParams* params) {
    for (u32 i = 0; i < 5; ++i) r->baseValues[i] = r->values[i] = params->fpVal[i + 1];
    r->messages[0] = HitMode_Hash(params->stringVal[8]);
    r->messages[1] = HitMode_Hash(params->stringVal[9]);
    r->type = HitMode_Hash(params->stringVal[0]);
    r->id = IdentifierHash(params);
    // The signed values name hitters and the unsigned ones tracks, both counted from 1: a value of
    // 3 sets bit 2. Zero and values above 32 are ignored.
    for (u32 i = 0; i < OBJECTPARAM_VALUES; ++i) {
        const i32 hitter = params->s32Val[i];
        if (hitter > 0 && hitter <= 32) r->hitterMask |= 1u << (hitter - 1);
        const u32 track = params->u32Val[i];
        if (track != 0 && track <= 32) r->animMask |= 1u << (track - 1);
    }
    // An empty target name hashes to 0, which HitMode_SendMessages skips.
    for (u32 i = 0; i < 4; ++i) r->targets[i] = HitMode_Hash(params->stringVal[2 + i]);
    r->minHitStrength = params->fpVal[0];
    r->routeStartTime = params->fpVal[6];
    // Kept squared for TouchWatchers: a radius of 3 is stored as 9, and one of 0 or less becomes
    // 1.
    r->touchRadiusSq = params->fpVal[7] > 0.0f ? params->fpVal[7] * params->fpVal[7] : 1.0f;
    // The sign is dropped, so -5 waits as long as 5. Zero turns reactivation off.
    r->reactivationTime = std::fabs(params->fpVal[8]);
    r->messageHandler = Callback_Find<ObjectMessageHandler>(params->stringVal[7]);
}

// Whether the object is near enough to player 0's camera to act; d2 and dy
// are left for the drawing decision.
u32 IsUnclipped(GameObject* object, const HitModeObject* r, const HitModeModule* m, f32* d2, f32* dy) {
    *d2 = 0.0f;
    *dy = 0.0f;
    if (!(r->behaviour & HITMODE_DISTANCE_CLIP)) return 1;
    const PlayerRecord* viewer = Players_GetRecord(0);
    if (viewer == nullptr || viewer->cameraFrame == nullptr) return 1;
    Vector3d camera, position;
    FrameNode_GetWorldPosition(viewer->cameraFrame, &camera);
    FrameNode_GetWorldPosition(object->frame, &position);
    *d2 = Vector3d_DistanceSquared(&camera, &position);
    *dy = std::fabs(camera.y - position.y);
    // Inside the near limit the object acts even when culled. Further out it must also be within
    // the height limit and not culled. With the default distances, an object 15 units away (225)
    // depends on those two tests, and one 25 units away (625) is out.
    if (*d2 < m->unclippedDistSq) return 1;
    return *d2 <= m->clippedDistSq && *dy <= m->verticalClippedDist && !FrameNode_IsAnyCulled(object->frame);
}

// Each update counts down every queued message, whoever it is for. Since the life starts at the
// object count, a message posted among three objects is gone after three updates, one from each.
void ReceiveMessages(GameObject* object, HitModeObject* r, HitModeModule* m) {
    for (u32 i = 0; i < m->messageCount;) {
        ObjectMessage& message = m->messages[i];
        if (message.target == r->id) {
            // The handler runs first and so sees the state before the message's bits change it.
            if (r->messageHandler) r->messageHandler(object, r, &message);
            if (message.on)
                r->state |= message.bits;
            else
                r->state &= ~message.bits;
            // A hit wakes an inactive object. The reactivated mark keeps ApplyState from
            // restarting the animation for it.
            if (r->state & HITMODE_HIT) r->state |= HITMODE_ACTIVE | HITMODE_REACTIVATED;
            // The second call acts on what the first one changed. If done arrives and no last
            // animation is to play, state 2|512|16 loses its active bit in the first call, which
            // still takes the showing branch. The second finds the object inactive and hides it.
            HitMode_ApplyState(object, message.slot);
            HitMode_ApplyState(object, message.slot);
        }
        if (--message.life == 0) {
            // The last message fills the gap. The index stays where it is, because this object has
            // not looked at the moved message yet.
            message = m->messages[--m->messageCount];
        } else {
            ++i;
        }
    }
}

// Steps 6 and 7 of the update: distance clipping, the animation and what
// its end sets off. Returns 1 when the animation ended this frame.
u32 StepAnimation(GameObject* object, HitModeObject* r, const HitModeModule* m, f32 dt) {
    // Clipping takes the active bit away, so clipped objects must pass here as well or they would
    // not come back into range.
    if (!(r->state & (HITMODE_ACTIVE | HITMODE_CLIPPED))) return 0;
    if ((r->state & HITMODE_HIDDEN) || object->animation == nullptr) {
        SetDisabled(object, r->state & HITMODE_HIDDEN);
        return 0;
    }
    f32 d2 = 0.0f, dy = 0.0f;
    if (IsUnclipped(object, r, m, &d2, &dy)) {
        if (r->state & HITMODE_CLIPPED) {
            r->state &= ~HITMODE_CLIPPED;
            // Clipping had hidden this object, so ApplyState shows it again, at home and with its
            // base values. One clipped in the middle of a hit kept its active bit and simply goes
            // on with its animation.
            if (!(r->state & HITMODE_ACTIVE)) {
                r->state |= HITMODE_ACTIVE;
                HitMode_ApplyState(object, 0);
            }
        }
        const u32 ended = AnimInstance_Advance(object->animation, dt, 2) == 0 ? 1 : 0;
        SetDisabled(object, r->state & HITMODE_HIDDEN);
        return ended;
    }
    if (!(r->state & HITMODE_CLIPPED)) {
        r->state |= HITMODE_CLIPPED;
        // An object busy with a hit or done keeps its active bit, and its animation waits until it
        // is back in range.
        if ((r->state & HITMODE_ACTIVE) && !(r->state & (HITMODE_HIT | HITMODE_DONE))) {
            r->state &= ~HITMODE_ACTIVE;
            HitMode_ApplyState(object, 0);
        }
    }
    // Between the clipped and the visual limit a deactivated object is
    // still drawn.
    const u32 far = d2 > m->visualClipDistSq || (d2 <= m->clippedDistSq && dy > m->verticalClippedDist);
    // Hide disabled the frame, so it is enabled again for drawing. With the default distances, an
    // object 30 units off at camera height is drawn (900 is between 400 and 2500), but one 18
    // units straight above is not: 324 is within 400 and 18 exceeds 17.
    if (!far) SetDisabled(object, r->state & HITMODE_HIDDEN);
    return 0;
}

// Settles what was waiting for the animation's end. An object without an animation passes here at
// each update unless it is hidden or clipped.
void AfterAnimation(GameObject* object, HitModeObject* r, u32 ended) {
    if (r->state & HITMODE_CLIPPED) return;
    r->state &= ~HITMODE_ANIM_ENDED;
    if (!((object->animation == nullptr || ended) && !(r->state & HITMODE_HIDDEN))) return;
    r->state |= HITMODE_ANIM_ENDED;
    // This must come before the reset below, because Hide clears the pending bit and the messages
    // would be lost.
    if (r->state & HITMODE_MESSAGES_PENDING) {
        r->state &= ~HITMODE_MESSAGES_PENDING;
        HitMode_SendMessages(object, r->pendingSlot);
    }
    // Hide also clears the active bit, so the ApplyState at the end leaves the object hidden.
    if (r->state & HITMODE_RESET_PENDING) {
        r->state &= ~HITMODE_RESET_PENDING;
        Hide(object, r);
    } else if (r->state & HITMODE_ANIM_CHANGE) {
        if (object->animation) AnimInstance_ChangeAnimation(object->animation, r->nextAnimation);
        r->state &= ~HITMODE_ANIM_CHANGE;
        if (r->state & HITMODE_DONE) r->state &= ~HITMODE_ACTIVE;
    }
    // Clearing these lets HitMode_Hit and TouchWatchers accept the object again. The ApplyState
    // that follows stores the cleared bits as the previous state, so the next hit counts as new.
    r->state &= ~(HITMODE_HIT | HITMODE_DONE | HITMODE_HITTERS);
    HitMode_ApplyState(object, 0);
}

// Karts without a body contact touch body-less objects by distance.
void TouchWatchers(GameObject* object, const HitModeObject* r, const HitModeModule* m) {
    // Objects with a body are left out here.
    if (object->body != nullptr || !(r->state & HITMODE_ACTIVE)) return;
    if (r->state & (HITMODE_HIT | HITMODE_DONE | HITMODE_CLIPPED)) return;
    Vector3d position;
    FrameNode_GetWorldPosition(object->frame, &position);
    for (u32 i = 0; i < m->watcherCount; ++i) {
        GameObject* watcher = m->watchers[i];
        if (watcher == nullptr || watcher->frame == nullptr || watcher->collision == nullptr) continue;
        Vector3d at;
        FrameNode_GetWorldPosition(watcher->frame, &at);
        // The watcher's own collision callback gets the object. The state was tested once before
        // the loop, so each watcher in range is told in the same update, even after an earlier one
        // has hit the object.
        if (Vector3d_DistanceSquared(&at, &position) < r->touchRadiusSq) watcher->collision(watcher, object, 0);
    }
}

void ResetToStart(GameObject* object, HitModeObject* r) {
    Hide(object, r);
    // The initial state has no shown bit, so for an object that starts active ApplyState goes
    // through Show and restores its home and values. Equal current and previous states keep it
    // from seeing a new hit.
    r->state = r->previousState = r->initialState;
    RestartAnimation(object, 0);
    HitMode_ApplyState(object, 0);
    // This follows ApplyState because Show puts the object back at its home position.
    if (r->routeItem) {
        Scene_SetTime(r->routeScene, r->routeStartTime);
        MoveToRoute(object, r);
    }
}

}  // namespace

// The constructor's address tells the type. The result is also null for a hit-mode object whose
// record could not be made.
HitModeObject* HitMode_GetRecord(const GameObject* object) {
    return object && object->constructor == HitMode_Constructor ? static_cast<HitModeObject*>(object->userData)
                                                                 : nullptr;
}

void HitMode_Constructor(GameObject* object, ObjectParams* params) {
    HitModeModule* m = HitMode_GetModule();
    Object_PlaceAtSpawnFrame(object);
    if (m == nullptr || params == nullptr) return;
    auto* r = static_cast<HitModeObject*>(Mem_CallocAligned(sizeof(HitModeObject), 16));
    if (r == nullptr) return;
    Object_SetUserData(object, r);
    FillRecord(r, params);
    if (params->stringVal[6][0]) {
        // The route hangs from the root frame, not from the object it moves.
        r->routeNode = FrameNode_Create(Object_GetRootFrame());
        r->routeScene = Scene_Load(params->stringVal[6], r->routeNode, 1);
        r->routeItem = r->routeScene ? Scene_FindNumberedItem(r->routeScene, "Route", 0) : nullptr;
        if (r->routeItem == nullptr)
            std::fprintf(stderr, "hit-mode: route scene \"%s\" has no item \"Route\"\n", params->stringVal[6]);
    }
    // The documented rule keeps the record's address in the animation's user
    // word; an address does not fit its 32 bits here, so the word keeps the
    // object's id, by which hit-mode messages find it.
    if (object->animation) {
        AnimInstance_SetUserWord(object->animation, r->id);
        AnimInstance_SetAnimation(object->animation, 0);
    }
    // Home is taken before the route moves the object, so it stays the spawn placement.
    FrameNode_UpdateWorld(object->frame);
    FrameNode_GetWorldPosition(object->frame, &r->homePosition);
    FrameNode_GetWorldAxes(object->frame, &r->homeAt, &r->homeUp);
    if (r->routeItem) {
        Scene_SetTime(r->routeScene, r->routeStartTime);
        MoveToRoute(object, r);
    }
    // Hide clears the active bit, so the starting state is set after it. ApplyState then shows the
    // object unless bool 0 asked for an inactive start.
    Hide(object, r);
    r->state = (params->boolVal & 1) ? 0u : static_cast<u32>(HITMODE_ACTIVE);
    r->behaviour = BehaviourFromBools(params->boolVal);
    r->initialState = r->previousState = r->state;
    HitMode_ApplyState(object, 0);
    // Counted only once the record is complete. Objects without one return early from their update
    // and would not count messages down, so they must stay out of this number.
    ++m->objectCount;
}

void HitMode_Destructor(GameObject* object) {
    HitModeObject* r = HitMode_GetRecord(object);
    if (r == nullptr) return;
    Scene_Release(&r->routeScene);
    FrameNode_DestroyRef(&r->routeNode);
    Mem_FreeAligned(r);
    Object_SetUserData(object, nullptr);
    // The module may already have been freed when the object goes.
    HitModeModule* m = HitMode_GetModule();
    if (m != nullptr && m->objectCount > 0) --m->objectCount;
}

void HitMode_Update(GameObject* object, f32 dt) {
    HitModeObject* r = HitMode_GetRecord(object);
    HitModeModule* m = HitMode_GetModule();
    if (r == nullptr || m == nullptr) return;
    // Tested before the counter below, so the last object of a pass still sees the event before
    // its own update replaces it.
    if (m->lastEvents & HITMODE_EVENT_RESET) ResetToStart(object, r);
    // The last object of a pass publishes the events gathered so far. With three objects, a reset
    // raised during the second one's update is published by the third and acted on by the next
    // three updates.
    if (++m->updateCounter >= m->objectCount) {
        m->updateCounter = 0;
        m->lastEvents = m->collectedEvents;
        m->collectedEvents = 0;
    }
    ReceiveMessages(object, r, m);
    // Without an animation there is no end to wait for. Doing it here also covers hidden objects,
    // which AfterAnimation leaves alone.
    if (object->animation == nullptr && (r->state & HITMODE_RESET_PENDING)) {
        r->state &= ~HITMODE_RESET_PENDING;
        Hide(object, r);
    }
    if (!(r->state & HITMODE_ACTIVE)) {
        // A clipped object is left out, as it comes back by distance in StepAnimation. The timer
        // counts inactive time alone, since each active update sets it to zero.
        if (!(r->state & HITMODE_CLIPPED) && r->reactivationTime > 0.0f) {
            r->reactivationTimer += dt;
            if (r->reactivationTimer >= r->reactivationTime) {
                // With the reactivated mark cleared, this counts as a new hit and ApplyState plays
                // track 0.
                r->state = (r->state | HITMODE_ACTIVE | HITMODE_HIT) & ~HITMODE_REACTIVATED;
                HitMode_ApplyState(object, 0);
                HitMode_ApplyState(object, 0);
            }
        }
    } else {
        // The object moves while on track 0 with no change pending. During a hit animation that
        // leads on to track 1 it stands still, because track 0 is playing while 1 is expected.
        const i32 following = (r->state & HITMODE_ANIM_CHANGE) ? 1 : 0;
        if (r->routeItem && AnimationIndex(object) == following) {
            // Moving before advancing makes the first step show the route at its start time.
            MoveToRoute(object, r);
            Scene_AdvanceTime(r->routeScene, dt);
        }
        r->reactivationTimer = 0.0f;
    }
    const u32 ended = StepAnimation(object, r, m, dt);
    AfterAnimation(object, r, ended);
    TouchWatchers(object, r, m);
}

void HitMode_ApplyState(GameObject* object, u32 slot) {
    HitModeObject* r = HitMode_GetRecord(object);
    if (r == nullptr) return;
    // Both words are copied so that the tests below see the state as it was on entry. A bit counts
    // as new when it is in the current word but not in the previous one.
    const u32 now = r->state, before = r->previousState;
    if ((now & HITMODE_ACTIVE) && !(now & HITMODE_CLIPPED)) {
        if ((now & HITMODE_HIT) && !(before & HITMODE_HIT) && !(now & HITMODE_REACTIVATED) && object->animation) {
            RestartAnimation(object, 0);
            MarkHitter(object, r, slot);
            if (r->behaviour & HITMODE_HIT_ANIM_THEN_NEXT) {
                r->state |= HITMODE_ANIM_CHANGE;
                r->nextAnimation = 1;
            } else {
                // Without a follow-up animation the hit is over at once, and the object takes
                // further hits while track 0 plays. Otherwise the bit stays until the animation
                // ends and blocks them.
                r->state &= ~HITMODE_HIT;
            }
            r->state &= ~HITMODE_LATCH;
        }
        if ((now & HITMODE_DONE) && !(before & HITMODE_DONE)) {
            if ((r->behaviour & HITMODE_DONE_PLAYS_LAST) && object->animation && object->animation->trackCount) {
                // With four tracks this plays track 3. The pending reset then hides the object
                // when that track ends.
                RestartAnimation(object, object->animation->trackCount - 1);
                MarkHitter(object, r, slot);
                r->state |= HITMODE_RESET_PENDING;
            } else {
                r->state &= ~HITMODE_ACTIVE;
            }
        }
        Show(object, r);
    } else {
        Hide(object, r);
    }
    // Saved after the changes above, so that a hit or done bit still set is not taken for new by
    // the next call.
    r->previousState = r->state;
}

// The tests run from clipped to strength, and a refused hit changes nothing. A latched object
// still returns 1 but neither changes track nor sends messages.
u32 HitMode_Hit(GameObject* object, f32 strength, u32 playerSlot, u32 hitterBits) {
    HitModeObject* r = HitMode_GetRecord(object);
    if (r == nullptr || (r->state & HITMODE_CLIPPED)) return 0;
    // A mask of 0 takes every hitter; karts pass no hitter bits.
    if (r->hitterMask != 0 && !(r->hitterMask & hitterBits)) return 0;
    if (!(r->state & HITMODE_ACTIVE) || (r->state & (HITMODE_HIT | HITMODE_DONE))) return 0;
    // Karts pass strength 0, so a positive minimum shuts them out.
    if (strength < r->minHitStrength) return 0;
    u32 registered = 1;
    if (r->behaviour & HITMODE_HIT_SETS_DONE) {
        r->state |= HITMODE_DONE;
        // Called twice so that an object with no last animation to play is hidden at once.
        HitMode_ApplyState(object, playerSlot);
        HitMode_ApplyState(object, playerSlot);
    } else if (r->behaviour & HITMODE_HIT_NEXT_ANIM) {
        if (r->state & HITMODE_LATCH) {
            registered = 0;
        } else {
            AnimInstance* anim = object->animation;
            // On track 1 of 3 this goes to track 2. On the last track nothing restarts, but the
            // latch is still set.
            if (anim && anim->current >= 0 && static_cast<u32>(anim->current) + 1 < anim->trackCount)
                RestartAnimation(object, static_cast<u32>(anim->current) + 1);
            MarkHitter(object, r, playerSlot);
            r->state |= HITMODE_LATCH;
        }
    }
    if (registered && (r->behaviour & HITMODE_SENDS_MESSAGES)) {
        if (r->behaviour & HITMODE_SEND_AT_ANIM_END) {
            // One slot is kept, so a later hit before the animation's end replaces it and the
            // messages go out once.
            r->state |= HITMODE_MESSAGES_PENDING;
            r->pendingSlot = playerSlot;
        } else {
            HitMode_SendMessages(object, playerSlot);
        }
    }
    return 1;
}

void HitMode_SendMessages(GameObject* object, u32 slot) {
    const HitModeObject* r = HitMode_GetRecord(object);
    if (r == nullptr) return;
    for (u32 i = 0; i < 4; ++i) {
        if (r->targets[i] == 0) continue;
        const u32 getsHit = r->behaviour & (HITMODE_TARGET0_GETS_HIT << i);
        // The target's bit picks one of two opposites. With behaviour 64 | 4096, target 0 is
        // revealed and the other named targets are hidden. Without the 64, target 0 is hit and the
        // others are set to done.
        if (r->behaviour & HITMODE_MESSAGES_HIDE)
            HitMode_PostMessage(r->targets[i], HITMODE_HIDDEN, getsHit ? 0 : 1, slot);
        else
            HitMode_PostMessage(r->targets[i], getsHit ? HITMODE_HIT : HITMODE_DONE, 1, slot);
    }
}

// Changes the word alone. The previous state is left as it was, so the next HitMode_ApplyState
// still sees a new hit or done bit.
void HitMode_SetState(GameObject* object, u32 bits, u32 on) {
    HitModeObject* r = HitMode_GetRecord(object);
    if (r == nullptr) return;
    if (on)
        r->state |= bits;
    else
        r->state &= ~bits;
}

u32 HitMode_TestState(const GameObject* object, u32 bits) {
    const HitModeObject* r = HitMode_GetRecord(object);
    // One matching bit is enough when several are asked for.
    return r && (r->state & bits) ? 1 : 0;
}

u32 HitMode_GetType(const GameObject* object) {
    const HitModeObject* r = HitMode_GetRecord(object);
    return r ? r->type : 0;
}

u32 HitMode_GetId(const GameObject* object) {
    const HitModeObject* r = HitMode_GetRecord(object);
    return r ? r->id : 0;
}

f32 HitMode_GetValue(const GameObject* object, u32 n) {
    const HitModeObject* r = HitMode_GetRecord(object);
    // These are the current values, which go back to the base values at each showing. An index
    // above 4 gives 0.
    return r && n < 5 ? r->values[n] : 0.0f;
}

u32 HitMode_GetMessage(const GameObject* object, u32 n) {
    const HitModeObject* r = HitMode_GetRecord(object);
    return r && n < 2 ? r->messages[n] : 0;
}
