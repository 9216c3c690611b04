#pragma once
// The AnimPath object type: a physical object (a car, an animal, a moving
// obstacle) that follows a route animated in a scene or an animation set. An
// item named "Route" moves along the route and the object's body is steered
// after it by velocity. Objects far from every target (the karts) go
// non-physical, stop animating or hide; members of a group wait for each
// other; an object can look ahead with ray casts and stop while its way is
// blocked; a hard hit by a target or another AnimPath stops it.
#include "base/types.h"
#include "engine/objects/callback.h"
#include "engine/objects/vector.h"

struct AnimInstance;
struct BlockPool;
struct FrameNode;
struct GameObject;
struct LwsScene;
struct ObjectParams;
struct PhysicsBody;

constexpr u32 ANIMPATH_MAX_TARGETS = 8;

// Global flags.
enum : u32 {
    ANIMPATH_GLOBAL_RESET = 1,      // every AnimPath back to the start of its route
    ANIMPATH_GLOBAL_NO_VISION = 2,  // no more vision picks in this cycle
};

// Settings flags ("Configs\AnimPath.cfg").
enum : u32 {
    ANIMPATH_SETTING_TARGET_LINE = 1,
    ANIMPATH_SETTING_VISION_PICK_LINE = 2,
};

// Group words.
enum : u32 {
    ANIMPATH_GROUP_HELD = 2,    // the members do not advance their routes
    ANIMPATH_GROUP_LAGGED = 4,  // a member lagged or was blocked in this cycle
};

// Object flags.
enum : u32 {
    ANIMPATH_RANDOM_NEXT_TRACK = 0x1,
    ANIMPATH_NEXT_TRACK = 0x2,
    ANIMPATH_HORIZONTAL = 0x4,
    ANIMPATH_STEER_BODY = 0x8,
    ANIMPATH_TURN_FRAME = 0x10,
    ANIMPATH_FRAME_FROM_BODY = 0x20,
    ANIMPATH_SPEED_ANIMATION = 0x40,
    ANIMPATH_SPEED_ALONG_AT = 0x80,
    ANIMPATH_TRACK_DIRECTION = 0x100,
    ANIMPATH_FACE_ROUTE_POINT = 0x200,
    ANIMPATH_FACE_TRACKED = 0x400,
    ANIMPATH_DISTANCE_CLIP = 0x800,
    ANIMPATH_STOP_ON_TARGET_HIT = 0x1000,
    ANIMPATH_STOP_ON_ANIMPATH_HIT = 0x2000,
    ANIMPATH_FOLLOWING = 0x4000,
    ANIMPATH_STOPPED_BY_HIT = 0x8000,
    ANIMPATH_NON_PHYSICAL = 0x10000,
    ANIMPATH_NO_ANIMATION = 0x20000,
    ANIMPATH_NO_VISION = 0x40000,
    ANIMPATH_GROUP_MEMBER = 0x80000,
    ANIMPATH_VISION = 0x100000,
    ANIMPATH_BLOCKED = 0x200000,
    ANIMPATH_ROUTE_RUNNING = 0x800000,
};

// The group number of an object in no group.
constexpr u32 ANIMPATH_NO_GROUP = 0xFFFFFFFFu;
// The collision group of a non-physical AnimPath.
constexpr u32 ANIMPATH_NON_PHYSICAL_GROUP = 0x80000000u;

struct AnimPathGroup {
    u32 nameHash;
    u32 current;
    u32 next;
};

struct AnimPathSettings {
    GameObject* targets[ANIMPATH_MAX_TARGETS];
    u32 liveCount;
    u32 updateTurn;
    u32 currentFlags;
    u32 pendingFlags;
    u32 groupCount;
    AnimPathGroup* groups;
    BlockPool* targetBodies;  // PhysicsBody* entries: what vision picks can hit
    u32 visionTurn;
    u32 flags;
    f32 physicalClip2;
    f32 animUpdateClip2;
    f32 physicalClipWhenHit2;
    f32 notShownClip2;
    f32 visionMax2;
    u32 visionPicksPerUpdate;
    u32 picksThisCycle;
    Vector3d visionLower;
    Vector3d visionUpper;
    f32 visionRayLength;
    f32 followGain;
};

struct AnimPathState {
    u32 groupHash;
    u32 secondHash;
    u32 groupIndex;
    FrameNode* pathFrame;
    LwsScene* routeScene;
    AnimInstance* routeAnimation;
    f32 startTime;
    f32 catchUpDistance;
    f32 referenceSpeed;
    Vector3d velocityDamping;
    Vector3d steeringGain;
    f32 followGain;
    f32 maxSpeed;
    FrameNode* routeItem;
    u32 flags;
    Vector3d lastRoutePoint;
    Vector3d routeDirection;
    Vector3d routeUp;
    PhysicsBody** targetEntry;
    Vector3d visionMin;
    Vector3d visionMax;
    f32 visionOffsets[3];
    ObjectConstructor extraConstructor;
    ObjectDestructor extraDestructor;
    ObjectCollision extraCollision;
    ObjectUpdate extraUpdate;
    ObjectUpdate extraReset;
    f32 extraValues[3];
};

// "AnimPath_Constructor", "AnimPath_Destructor", "AnimPath_Update",
// "AnimPath_Collision".
void AnimPath_RegisterCallbacks();
// Once per race: the settings with their defaults, then "Configs\AnimPath.cfg".
void AnimPath_Init();
void AnimPath_Shutdown();
// Null before AnimPath_Init.
// No step of the game reads it; tests check the loaded settings with it.
const AnimPathSettings* AnimPath_GetSettings();
// 0 for a slot of 8 or more, or before AnimPath_Init.
u32 AnimPath_SetTarget(u32 slot, GameObject* object);
// The body becomes one that vision picks can hit; null when it cannot.
PhysicsBody** AnimPath_AddTargetBody(PhysicsBody* body);
void AnimPath_RemoveTargetBody(PhysicsBody** entry);
// ORs into the flags that the next full cycle makes current.
void AnimPath_SetFlags(u32 bits);
// No step of the game uses these two; kept with the module's flag calls, tests check them.
void AnimPath_SetCurrentFlags(u32 bits);
u32 AnimPath_GetCurrentFlags();
u32 AnimPath_IsAnimPath(const GameObject* object);

void AnimPath_Constructor(GameObject* object, ObjectParams* params);
void AnimPath_Destructor(GameObject* object);
void AnimPath_Update(GameObject* object, f32 seconds);
void AnimPath_Collision(GameObject* object, GameObject* other, u32 side);

// The angular velocity that turns a body with axes at and up toward the
// target axes: yaw about the vertical, pitch and roll about the body's
// flattened axes.
Vector3d AnimPath_SteerAngularVelocity(const Vector3d& at, const Vector3d& up, const Vector3d& targetAt,
                                       const Vector3d& targetUp);
