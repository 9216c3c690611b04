/*
 * Builds and tears down an AnimPath object and reacts when it is hit. The constructor hangs an
 * AnimPathState on the object as user data, loads the route under a frame of its own, reads the
 * parameters and puts the body on the route; the destructor and the collision callback find the
 * state again through StateOf. Every object counted in the shared settings is one whose state was
 * allocated, so AnimPath_Init has to come before the first constructor. Optional extra callbacks
 * named in the parameters run alongside the built-in ones.
 */
#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "engine/core/hash.h"
#include "engine/core/memory.h"
#include "engine/objects/animpath_route.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsworld.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "engine/scene/sceneobjects.h"
#include "engine/objects/collisionevents.h"

namespace {

constexpr f32 kDefaultMaxSpeed = 1000.0f;
constexpr f32 kMinReferenceSpeed = 0.1f;
// The impact speed must be above this: a hit at exactly 2 does not stop the object.
constexpr f32 kHardHitSpeed = 2.0f;

// "BoolVal<n>" and the state flag it sets.
struct BoolFlag {
    u32 boolVal;
    u32 flag;
};
// Number 2 sets nothing here. Number 7 sets two flags, so it turns on the speed animation even
// when 6 is off.
constexpr BoolFlag kBoolFlags[] = {
    {0, ANIMPATH_RANDOM_NEXT_TRACK},     {1, ANIMPATH_NEXT_TRACK},
    {3, ANIMPATH_HORIZONTAL},            {4, ANIMPATH_STEER_BODY},
    {5, ANIMPATH_TURN_FRAME},            {6, ANIMPATH_SPEED_ANIMATION},
    {7, ANIMPATH_SPEED_ANIMATION | ANIMPATH_SPEED_ALONG_AT},
    {8, ANIMPATH_TRACK_DIRECTION},       {9, ANIMPATH_FACE_ROUTE_POINT},
    {10, ANIMPATH_FACE_TRACKED},         {11, ANIMPATH_DISTANCE_CLIP},
    {12, ANIMPATH_STOP_ON_TARGET_HIT},   {13, ANIMPATH_STOP_ON_ANIMPATH_HIT},
    {14, ANIMPATH_VISION},               {15, ANIMPATH_GROUP_MEMBER},
};

// Null for an object whose constructor gave up early, which is why the callbacks test the result.
AnimPathState* StateOf(const GameObject* object) {
    return object ? static_cast<AnimPathState*>(Object_GetUserData(object)) : nullptr;
}

// Looks for the extension anywhere in the name and in either case, so "Track.LWS" counts as a
// scene.
bool NamesScene(const char* name) {
    for (const char* c = name; *c; ++c)
        if (strncasecmp(c, ".lws", 4) == 0) return true;
    return false;
}

void LoadRoute(AnimPathState* state, const char* name) {
    if (!name[0]) return;
    if (NamesScene(name)) state->routeScene = Scene_Load(name, state->pathFrame, SCENE_LOAD_LOOP);
    // Also the fallback for a scene name that failed to load. At most one of routeScene and
    // routeAnimation is asked for its item afterwards, the scene first.
    if (!state->routeScene) state->routeAnimation = AnimInstance_Load(name, "ANIM", state->pathFrame, nullptr);
    AnimPath_FindRouteItem(state);
}

void ReadParameters(AnimPathState* state, const ObjectParams* params, const AnimPathSettings* settings) {
    // Without a group name of their own, objects with the same route name get the same hash and so
    // can share a group.
    state->groupHash = Hash_String(params->stringVal[1][0] ? params->stringVal[1] : params->stringVal[0], 1, 1);
    state->extraConstructor = Callback_Find<ObjectConstructor>(params->stringVal[2]);
    state->extraDestructor = Callback_Find<ObjectDestructor>(params->stringVal[3]);
    state->extraUpdate = Callback_Find<ObjectUpdate>(params->stringVal[4]);
    state->extraCollision = Callback_Find<ObjectCollision>(params->stringVal[5]);
    state->extraReset = Callback_Find<ObjectUpdate>(params->stringVal[6]);
    state->secondHash = Hash_String(params->stringVal[7], 1, 1);

    const f32* fp = params->fpVal;
    // Signs are dropped throughout these values, and 0 in the gain or the maximum speed means not
    // given: a maximum speed of 0 becomes 1000, -30 becomes 30.
    state->catchUpDistance = std::fabs(fp[0]);
    state->followGain = fp[1] != 0.0f ? std::fabs(fp[1]) : settings->followGain;
    for (int i = 0; i < 3; ++i) state->extraValues[i] = fp[2 + i];
    state->maxSpeed = fp[5] != 0.0f ? std::fabs(fp[5]) : kDefaultMaxSpeed;
    // Keeps the reference speed above zero: 0 becomes 0.1.
    state->referenceSpeed = std::fmax(std::fabs(fp[6]), kMinReferenceSpeed);
    state->startTime = std::fabs(fp[7]);

    state->velocityDamping = params->vector3dVal[0];
    const Vector3d& gain = params->vector3dVal[1];
    // Only an all-zero vector is replaced. A gain of (0, 1, 0) is kept and switches off two axes.
    state->steeringGain = gain.x == 0.0f && gain.y == 0.0f && gain.z == 0.0f ? Vector3d{1.0f, 1.0f, 1.0f} : gain;
    Vector3d lower = params->vector3dVal[2];
    Vector3d upper = params->vector3dVal[3];
    // Both corners at zero mean that the object has no area of its own and takes the one from the
    // settings.
    if (lower.x == 0.0f && lower.y == 0.0f && lower.z == 0.0f && upper.x == 0.0f && upper.y == 0.0f &&
        upper.z == 0.0f) {
        lower = settings->visionLower;
        upper = settings->visionUpper;
    }
    // The corners may be given in any order: x values of 2 and -2 give a minimum of -2 and a
    // maximum of 2.
    state->visionMin = {std::fmin(lower.x, upper.x), std::fmin(lower.y, upper.y), std::fmin(lower.z, upper.z)};
    state->visionMax = {std::fmax(lower.x, upper.x), std::fmax(lower.y, upper.y), std::fmax(lower.z, upper.z)};

    for (const BoolFlag& b : kBoolFlags)
        if (ObjectDesc_GetBool(params, b.boolVal)) state->flags |= b.flag;
}

// Copies the world pose of the spawn frame, whose world matrix must be up to date; the constructor
// updates it first.
void PlaceAtSpawn(FrameNode* frame, FrameNode* spawn) {
    Vector3d position;
    Vector3d at;
    Vector3d up;
    FrameNode_GetWorldPosition(spawn, &position);
    FrameNode_GetWorldAxes(spawn, &at, &up);
    FrameNode_SetWorldPosition(frame, &position);
    FrameNode_SetWorldOrientation(frame, &at, &up);
    FrameNode_UpdateWorld(frame);
}

}  // namespace

// Gives the pose to follow. Without a route item that is the body's own pose, so the body is
// already where it should be; it must not be null in that case.
void AnimPath_RoutePose(const AnimPathState* state, const PhysicsBody* body, Vector3d* position, Vector3d* at,
                        Vector3d* up) {
    if (state->routeItem) {
        FrameNode_GetWorldPosition(state->routeItem, position);
        FrameNode_GetWorldAxes(state->routeItem, at, up);
        return;
    }
    f32 p[3];
    f32 a[3];
    f32 u[3];
    Physics_GetPosition(body, p);
    Physics_GetOrientationAxes(body, a, u);
    *position = {p[0], p[1], p[2]};
    *at = {a[0], a[1], a[2]};
    *up = {u[0], u[1], u[2]};
}

// Has to run again after each change of track, because the item belongs to the scene of the track
// that was current.
void AnimPath_FindRouteItem(AnimPathState* state) {
    LwsScene* scene = state->routeScene ? state->routeScene : AnimInstance_GetTrack(state->routeAnimation);
    state->routeItem = scene ? Scene_FindNumberedItem(scene, "Route", 0) : nullptr;
}

void AnimPath_PickNextTrack(AnimPathState* state) {
    AnimInstance* animation = state->routeAnimation;
    if (!animation || animation->trackCount == 0) return;
    const u32 current = animation->current < 0 ? 0 : static_cast<u32>(animation->current);
    // Next wins when both flags are set. With 3 tracks, track 2 is followed by (2 + 1) % 3 = 0; a
    // random pick may repeat the current track.
    if (state->flags & ANIMPATH_NEXT_TRACK)
        AnimInstance_ChangeAnimation(animation, (current + 1) % animation->trackCount);
    else if (state->flags & ANIMPATH_RANDOM_NEXT_TRACK)
        AnimInstance_ChangeAnimation(animation, static_cast<u32>(std::rand()) % animation->trackCount);
    AnimPath_FindRouteItem(state);
}

void AnimPath_PlaceOnRoute(AnimPathState* state, PhysicsBody* body) {
    // Without a route the object stays where it was placed, facing +z.
    Vector3d position = {0.0f, 0.0f, 0.0f};
    Vector3d at = {0.0f, 0.0f, 1.0f};
    Vector3d up = {0.0f, 1.0f, 0.0f};
    if (state->routeItem)
        AnimPath_RoutePose(state, body, &position, &at, &up);
    else if (state->pathFrame)
        FrameNode_GetWorldPosition(state->pathFrame, &position);
    const f32 p[3] = {position.x, position.y, position.z};
    const f32 a[3] = {at.x, at.y, at.z};
    const f32 u[3] = {up.x, up.y, up.z};
    Physics_SetPosition(body, p);
    // Takes up before at, the reverse of Physics_GetOrientationAxes.
    Physics_SetOrientation(body, u, a);
    // The stored pose is the one just given to the body, so the remembered route point and the
    // body start out together.
    state->lastRoutePoint = position;
    state->routeDirection = at;
    state->routeUp = up;
}

void AnimPath_Constructor(GameObject* object, ObjectParams* params) {
    AnimPathSettings* settings = AnimPath_Settings();
    if (!object || !params || !settings) return;
    auto* state = static_cast<AnimPathState*>(Mem_CallocAligned(sizeof(AnimPathState), 16));
    if (!state) return;
    // Attached at once, so that the other callbacks can find the state; it is zeroed, so what is
    // not set below is null or 0.
    Object_SetUserData(object, state);
    state->groupIndex = ANIMPATH_NO_GROUP;
    state->pathFrame = FrameNode_Create(Object_GetRootFrame());
    LoadRoute(state, params->stringVal[0]);

    ReadParameters(state, params, settings);
    // An object with distance clipping starts non-physical further down, so it is not offered to
    // the vision picks here.
    if (!(state->flags & ANIMPATH_DISTANCE_CLIP)) state->targetEntry = AnimPath_AddTargetBody(object->body);
    // When the frame is to turn but the body is not steered, the frame takes its pose from the
    // body; the refresh below then leaves out linking the two.
    if ((state->flags & ANIMPATH_TURN_FRAME) && !(state->flags & ANIMPATH_STEER_BODY))
        state->flags |= ANIMPATH_FRAME_FROM_BODY;
    state->flags |= ANIMPATH_FOLLOWING;

    if (FrameNode* spawn = Object_GetSpawnFrame()) {
        // PlaceAtSpawn reads world values, so they have to be current before either frame is
        // placed.
        FrameNode_UpdateWorld(spawn);
        if (state->pathFrame) PlaceAtSpawn(state->pathFrame, spawn);
        PlaceAtSpawn(object->frame, spawn);
    }
    Object_RefreshPhysics(object, (state->flags & ANIMPATH_FRAME_FROM_BODY)
                                      ? OBJECT_REFRESH_ALL & ~OBJECT_REFRESH_LINK_FRAME
                                      : OBJECT_REFRESH_ALL);

    // Must come before AnimPath_PlaceOnRoute: the body is then put where the route is at startTime
    // and not at its beginning.
    if (state->startTime != 0.0f) {
        if (state->routeAnimation)
            AnimInstance_Update(state->routeAnimation, state->startTime);
        else
            Scene_SetTime(state->routeScene, state->startTime);
    }

    if (object->body) {
        AnimPath_PlaceOnRoute(state, object->body);
        Physics_WatchContacts(Object_GetPhysicsWorld(), object->body);
        if (state->flags & ANIMPATH_DISTANCE_CLIP) {
            state->flags |= ANIMPATH_NON_PHYSICAL;
            Physics_SetCollisionGroup(object->body, ANIMPATH_NON_PHYSICAL_GROUP);
        }
    }

    // A member with a zero hash, or one whose group could not be added, keeps ANIMPATH_NO_GROUP.
    if ((state->flags & ANIMPATH_GROUP_MEMBER) && state->groupHash)
        state->groupIndex = AnimPath_FindGroup(state->groupHash);

    ++settings->liveCount;
    // Last, so that the extra constructor sees the finished state and can change it.
    if (state->extraConstructor) state->extraConstructor(object, params);
}

void AnimPath_Destructor(GameObject* object) {
    AnimPathState* state = StateOf(object);
    if (!state) return;
    // First, while the state, the route and the frame still exist for it.
    if (state->extraDestructor) state->extraDestructor(object);
    // The body goes with the object: vision rays must not meet it again.
    AnimPath_RemoveTargetBody(state->targetEntry);
    // The route was loaded under pathFrame, so it goes before that frame.
    Scene_Free(state->routeScene);
    AnimInstance_Release(state->routeAnimation);
    FrameNode_Destroy(state->pathFrame);
    Mem_FreeAligned(state);
    // A second call then finds no state and returns without lowering liveCount again.
    Object_SetUserData(object, nullptr);
    if (AnimPathSettings* settings = AnimPath_Settings(); settings && settings->liveCount) --settings->liveCount;
}

void AnimPath_Collision(GameObject* object, GameObject* other, u32 side) {
    AnimPathState* state = StateOf(object);
    if (!state) return;
    // The first hard hit settles it; later ones skip the search. A null other is ruled out because
    // it would match any empty target slot.
    if (Object_GetCollisionKind() == COLLISION_CONTACT && !(state->flags & ANIMPATH_STOPPED_BY_HIT) &&
        Object_GetImpactSpeed() > kHardHitSpeed && other) {
        bool isTarget = false;
        if (const AnimPathSettings* settings = AnimPath_Settings())
            for (GameObject* target : settings->targets) isTarget |= target == other;
        if (((state->flags & ANIMPATH_STOP_ON_TARGET_HIT) && isTarget) ||
            ((state->flags & ANIMPATH_STOP_ON_ANIMPATH_HIT) && AnimPath_IsAnimPath(other))) {
            // The two flags change together: an object stopped by a hit no longer follows its
            // route.
            state->flags |= ANIMPATH_STOPPED_BY_HIT;
            state->flags &= ~ANIMPATH_FOLLOWING;
        }
    }
    // Runs for every collision of an object with a state, including soft ones and those that stop
    // nothing.
    if (state->extraCollision) state->extraCollision(object, other, side);
}
