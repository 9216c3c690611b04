/*
 * Moves AnimPath objects along their routes, one object per call, by steering the physics body
 * towards a route point that advances with time. A call reads the poses into a Frame, which then
 * goes through distance clipping, animation, following, damping, reset and vision; the order
 * matters because early steps set flags that later ones test. Objects share the settings record,
 * whose turn counter finds when as many updates as live objects have run. That ends a cycle, and
 * then pending global flags and group orders take effect.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/blockpool.h"
#include "engine/objects/animpath_route.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/scalar.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"

namespace {

// The squared distance when there is no target: 10,000 units. It also caps the result, so a
// squared clip limit above 1e8 is never reached.
constexpr f32 kNoTarget2 = 1e8f;
// Shorter moves of the route point leave the tracked direction alone, as a tiny difference gives
// an unsteady direction.
constexpr f32 kRouteMoveMin = 0.025f;
constexpr u32 kHiddenFrameFlag = 8;

// What one update works with.
struct Frame {
    GameObject* object;
    AnimPathState* state;
    AnimPathSettings* settings;
    PhysicsBody* body;
    f32 dt;
    Vector3d p;  // body position
    Vector3d v;  // body velocity
    Vector3d at, up;
    // Read before the route advances, so Follow aims at the point as it stood when the update
    // began.
    Vector3d r;  // route point
    Vector3d routeAt, routeUp;
    AnimPathGroup* group;
    // The group's order to wait, given by EndCycle. It stops the route, not the body, which still
    // closes in on its point.
    bool held;
};

Vector3d ToVector(const f32 v[3]) { return {v[0], v[1], v[2]}; }

Vector3d Cross(const Vector3d& a, const Vector3d& b) {
    Vector3d out;
    Vector3d_Cross(&out, &a, &b);
    return out;
}

Vector3d Normalised(Vector3d v) {
    Vector3d_Normalize(&v);
    return v;
}

// at x ((0, 1, 0) x at): the up that goes with a direction.
Vector3d UpFor(const Vector3d& at) {
    const Vector3d vertical = {0.0f, 1.0f, 0.0f};
    // The result is not normalised: (0, 0.6, 0.8) gives (0, 0.64, -0.48), of length 0.8, and a
    // level unit direction gives (0, 1, 0).
    return Cross(at, Cross(vertical, at));
}

// Distances stay squared because the clip limits they are compared with are squared too.
f32 NearestTarget2(const AnimPathSettings* settings, const Vector3d& point) {
    f32 nearest = kNoTarget2;
    for (GameObject* target : settings->targets) {
        if (!target) continue;
        Vector3d position;
        Object_GetTransform(target, &position, nullptr, nullptr);
        nearest = std::fmin(nearest, Vector3d_DistanceSquared(&position, &point));
    }
    return nearest;
}

// From here the route carries the object and the physics does not. Following is switched on even
// for an object stopped by a hit, so Follow sets it on its route point in the same update.
void MakeNonPhysical(Frame& f) {
    AnimPathState* state = f.state;
    AnimPath_RemoveTargetBody(state->targetEntry);
    state->targetEntry = nullptr;
    state->flags |= ANIMPATH_NON_PHYSICAL | ANIMPATH_FOLLOWING;
    state->flags &= ~(ANIMPATH_STOPPED_BY_HIT | ANIMPATH_BLOCKED);
    Physics_SetCollisionGroup(f.body, ANIMPATH_NON_PHYSICAL_GROUP);
    Physics_SetActive(f.body, false);
}

void DistancePass(Frame& f) {
    AnimPathState* state = f.state;
    const AnimPathSettings* s = f.settings;
    const f32 n = NearestTarget2(s, f.p);
    if (n >= s->physicalClip2) {
        // A hit object stays physical while its body or its route point is within the separate hit
        // limit, so it does not jump to the route near a target. With squared limits of 10,000 and
        // 40,000, one that is 150 units off (22,500) is kept.
        const bool keptByHit = (state->flags & ANIMPATH_STOPPED_BY_HIT) &&
                               (n < s->physicalClipWhenHit2 || NearestTarget2(s, f.r) <= s->physicalClipWhenHit2);
        if (!keptByHit) MakeNonPhysical(f);
    } else if (state->flags & ANIMPATH_NON_PHYSICAL) {
        // MakeNonPhysical left the entry null; the test keeps a body from being entered twice.
        if (!state->targetEntry) state->targetEntry = AnimPath_AddTargetBody(f.body);
        state->flags &= ~ANIMPATH_NON_PHYSICAL;
        Physics_SetCollisionGroup(f.body, f.object->collisionGroup);
        Physics_SetActive(f.body, true);
    }
    // Both results are written on each pass, so a flag clears again once a target comes near.
    auto set = [&](u32 flag, bool on) { state->flags = on ? state->flags | flag : state->flags & ~flag; };
    set(ANIMPATH_NO_ANIMATION, n >= s->animUpdateClip2);
    set(ANIMPATH_NO_VISION, n >= s->visionMax2);
    FrameNode_SetFlags(f.object->frame, kHiddenFrameFlag, n >= s->notShownClip2);
}

void Animate(Frame& f) {
    AnimPathState* state = f.state;
    f32 step = f.dt;
    if (state->flags & ANIMPATH_SPEED_ANIMATION) {
        Vector3d v = f.v;
        if (state->flags & ANIMPATH_SPEED_ALONG_AT) v = {v.x * f.at.x, v.y * f.at.y, v.z * f.at.z};
        // The animation slows with the body but never runs faster than real time: at speed 4 with
        // a reference of 10 it gets 0.4 of the step, at 15 the full step.
        step = f.dt * std::fmin(1.0f, Vector3d_Length(&v) / state->referenceSpeed);
    }
    const bool ended = Object_AdvanceAnimation(f.object, step);
    state->flags = ended ? state->flags & ~ANIMPATH_ROUTE_RUNNING : state->flags | ANIMPATH_ROUTE_RUNNING;
}

void AdvanceRoute(Frame& f) {
    AnimPathState* state = f.state;
    Scene_AdvanceTime(state->routeScene, f.dt);
    if (state->routeAnimation && AnimInstance_Advance(state->routeAnimation, f.dt, 2) == 0)
        AnimPath_PickNextTrack(state);
}

void Follow(Frame& f) {
    AnimPathState* state = f.state;
    Vector3d d;
    Vector3d_Sub(&d, &f.r, &f.p);
    if (state->flags & ANIMPATH_HORIZONTAL) d.y = 0.0f;
    // Measured after the height is dropped, so a horizontal follower counts as close however far
    // above or below the point it is.
    const bool close = Vector3d_Length(&d) < state->catchUpDistance;
    const bool member = f.group != nullptr;
    if (member && !close) f.group->current |= ANIMPATH_GROUP_LAGGED;
    // A lone object that falls behind stops its route until it catches up. A group member lets its
    // route run on for now, but the lag mark makes the whole group wait in the next cycle.
    if ((close || member) && !f.held) AdvanceRoute(f);

    if (!(state->flags & ANIMPATH_NON_PHYSICAL)) {
        Vector3d v = f.v;
        // Speed grows with the gap: 2 units at a gain of 3 give 6 units per second, before the
        // limit below. With no gap the body keeps its velocity.
        if (Vector3d_LengthSquared(&d) > 0.0f) Vector3d_Scale(&v, &d, state->followGain);
        const f32 velocity[3] = {v.x, v.y, v.z};
        Physics_SetLinearVelocity(f.body, velocity);
        Physics_LimitSpeed(f.body, state->maxSpeed);
    } else {
        // An inactive body is put straight on the point, height included, even with
        // ANIMPATH_HORIZONTAL.
        const f32 position[3] = {f.r.x, f.r.y, f.r.z};
        Physics_SetPosition(f.body, position);
    }

    if (state->flags & (ANIMPATH_TRACK_DIRECTION | ANIMPATH_FACE_TRACKED)) {
        Vector3d moved;
        Vector3d_Sub(&moved, &f.r, &state->lastRoutePoint);
        // The last point moves only when the threshold is passed, so slow motion adds up: at 0.01
        // per update the third one reaches 0.03 and renews the direction.
        if (Vector3d_Length(&moved) > kRouteMoveMin) {
            state->routeDirection = Normalised(moved);
            state->lastRoutePoint = f.r;
            state->routeUp = UpFor(state->routeDirection);
        }
    }

    Vector3d targetAt = f.routeAt;
    Vector3d targetUp = f.routeUp;
    // A body exactly on its point has no direction to it; the tracked direction serves then if its
    // flag is set, otherwise the route item's axes.
    if ((state->flags & ANIMPATH_FACE_ROUTE_POINT) && Vector3d_LengthSquared(&d) > 0.0f) {
        targetAt = Normalised(d);
        targetUp = UpFor(targetAt);
    } else if (state->flags & ANIMPATH_FACE_TRACKED) {
        targetAt = state->routeDirection;
        targetUp = state->routeUp;
    }

    if (state->flags & ANIMPATH_STEER_BODY) {
        if (!(state->flags & ANIMPATH_NON_PHYSICAL)) {
            // A physical body is turned by angular velocity, scaled per world axis, so it swings
            // round over several updates; the other branch sets the orientation at once.
            const Vector3d w = AnimPath_SteerAngularVelocity(f.at, f.up, targetAt, targetUp);
            const Vector3d& gain = state->steeringGain;
            const f32 spin[3] = {w.x * gain.x, w.y * gain.y, w.z * gain.z};
            Physics_SetAngularVelocity(f.body, spin);
        } else {
            const f32 a[3] = {targetAt.x, targetAt.y, targetAt.z};
            const f32 u[3] = {targetUp.x, targetUp.y, targetUp.z};
            Physics_SetOrientation(f.body, u, a);
        }
    } else if (state->flags & ANIMPATH_TURN_FRAME) {
        // Replaces the orientation that ANIMPATH_FRAME_FROM_BODY may have given the frame earlier
        // in the update.
        FrameNode_SetWorldOrientation(f.object->frame, &targetAt, &targetUp);
    }
}

void Reset(Frame& f) {
    AnimPathState* state = f.state;
    Scene_SetTime(state->routeScene, state->startTime);
    if (state->routeAnimation) {
        AnimPath_PickNextTrack(state);
        AnimInstance_Update(state->routeAnimation, state->startTime);
    }
    // Comes after the scene and the track are set to the start time, because the body is placed by
    // the route item's pose at that moment.
    AnimPath_PlaceOnRoute(state, f.body);
    state->flags |= ANIMPATH_FOLLOWING;
    state->flags &= ~(ANIMPATH_STOPPED_BY_HIT | ANIMPATH_BLOCKED);
    if (state->extraReset) state->extraReset(f.object, f.dt);
}

// A random amount in [low, high]; none for an axis without a range.
f32 VisionOffset(f32 low, f32 high) { return low == high ? 0.0f : Math_RandomRange(low, high); }

void VisionPick(Frame& f) {
    AnimPathState* state = f.state;
    AnimPathSettings* s = f.settings;
    // A blocked object repeats its last offsets, so that a new random ray does not miss the
    // obstacle and report the way free.
    if (!(state->flags & ANIMPATH_BLOCKED)) {
        state->visionOffsets[0] = VisionOffset(state->visionMin.x, state->visionMax.x);
        state->visionOffsets[1] = VisionOffset(state->visionMin.y, state->visionMax.y);
        state->visionOffsets[2] = VisionOffset(state->visionMin.z, state->visionMax.z);
    }
    // With up (0, 1, 0) and at (0, 0, 1) this is (1, 0, 0); the three offsets run along right, up
    // and at.
    const Vector3d right = Cross(f.up, f.at);
    const f32* o = state->visionOffsets;
    const Vector3d start = {f.p.x + right.x * o[0] + f.up.x * o[1] + f.at.x * o[2],
                            f.p.y + right.y * o[0] + f.up.y * o[1] + f.at.y * o[2],
                            f.p.z + right.z * o[0] + f.up.z * o[1] + f.at.z * o[2]};
    // The ray looks along the tracked route direction, not where the body faces.
    const Vector3d& dir = state->routeDirection;
    const f32 from[3] = {start.x, start.y, start.z};
    const f32 to[3] = {start.x + dir.x * s->visionRayLength, start.y + dir.y * s->visionRayLength,
                       start.z + dir.z * s->visionRayLength};
    // Cleared only after the offsets were chosen, since that choice reads the flag. No hit leaves
    // it clear.
    state->flags &= ~ANIMPATH_BLOCKED;

    // The documented step takes the object's own body out of the target-body
    // pool, casts against the pool (Physics_CastRayAgainstPool) and puts the
    // body back. Here the other target bodies are gathered into a list that
    // is cast against instead, because the target-body pool holds pointers
    // to bodies while the pool cast walks a pool of the bodies themselves;
    // the list keeps its storage from pick to pick.
    struct Gather {
        std::vector<PhysicsBody*>& bodies;
        PhysicsBody* own;
    };
    // Static storage is shared by all objects, so picks must run one at a time.
    static std::vector<PhysicsBody*> targets;
    targets.clear();
    Gather gather{targets, f.body};
    BlockPool_Iterate(
        s->targetBodies,
        [](void* entry, void* arg) -> u32 {
            auto* g = static_cast<Gather*>(arg);
            PhysicsBody* body = *static_cast<PhysicsBody**>(entry);
            if (body != g->own) g->bodies.push_back(body);
            return 0;
        },
        &gather);
    f32 point[3];
    GameObject* hit = gather.bodies.empty()
                          ? nullptr
                          : Physics_CastRay(Object_GetPhysicsWorld(), nullptr, gather.bodies.data(),
                                            static_cast<u32>(gather.bodies.size()), from, to, point, nullptr, 0);
    if (hit) {
        // Objects with the same group hash do not block each other; a hit object that is no
        // AnimPath does.
        const auto* other = AnimPath_IsAnimPath(hit) ? static_cast<AnimPathState*>(Object_GetUserData(hit)) : nullptr;
        const bool sameGroup = other && other->groupHash == state->groupHash;
        if (!sameGroup) state->flags |= ANIMPATH_BLOCKED;
    }
    // At the limit the global flag ends picking for the rest of the cycle; EndCycle lifts it by
    // replacing the current flags.
    if (++s->picksThisCycle >= s->visionPicksPerUpdate) {
        s->currentFlags |= ANIMPATH_GLOBAL_NO_VISION;
        s->picksThisCycle = 0;
    }
}

// After a full cycle over every AnimPath: the pending flags and the groups'
// next words take over.
void EndCycle(AnimPathSettings* s) {
    s->currentFlags = s->pendingFlags;
    s->pendingFlags = 0;
    for (u32 i = 0; i < s->groupCount; ++i) {
        AnimPathGroup& group = s->groups[i];
        // A lag in cycle 1 holds the group in cycle 2. If no member lags in cycle 2, the next word
        // stays without this order and cycle 3 runs freely.
        if (group.current & ANIMPATH_GROUP_LAGGED) group.next |= ANIMPATH_GROUP_HELD;
        group.current = group.next;
        group.next = 0;
    }
}

}  // namespace

void AnimPath_Update(GameObject* object, f32 seconds) {
    AnimPathSettings* settings = AnimPath_Settings();
    auto* state = object ? static_cast<AnimPathState*>(Object_GetUserData(object)) : nullptr;
    if (!settings || !state || !object->body) return;
    Frame f{};
    f.object = object;
    f.state = state;
    f.settings = settings;
    f.body = object->body;
    f.dt = seconds;

    // Following works through velocities, so a physical body that went inactive is activated
    // first.
    if (!(state->flags & ANIMPATH_NON_PHYSICAL) && !Physics_IsActive(f.body)) Physics_SetActive(f.body, true);
    f32 values[3];
    f32 up[3];
    // The values array is reused by the calls below, so each result is copied out before the next
    // call.
    Physics_GetOrientationAxes(f.body, values, up);
    f.at = ToVector(values);
    f.up = ToVector(up);
    f.p = ToVector(Physics_GetPosition(f.body, values));
    Physics_GetLinearVelocity(f.body, values);
    f.v = ToVector(values);
    AnimPath_RoutePose(state, f.body, &f.r, &f.routeAt, &f.routeUp);

    if (state->flags & ANIMPATH_GROUP_MEMBER) f.group = AnimPath_GetGroup(state->groupIndex);
    if (f.group) {
        f.held = (f.group->current & ANIMPATH_GROUP_HELD) != 0;
        // One blocked or hit member is enough to make its whole group wait.
        if (state->flags & (ANIMPATH_BLOCKED | ANIMPATH_STOPPED_BY_HIT)) f.group->current |= ANIMPATH_GROUP_LAGGED;
    }

    // First, because it decides whether this same update animates, follows by velocity or sets the
    // position directly.
    if (state->flags & ANIMPATH_DISTANCE_CLIP) DistancePass(f);
    if (!(state->flags & ANIMPATH_NO_ANIMATION)) Animate(f);
    if (state->flags & ANIMPATH_FRAME_FROM_BODY) {
        FrameNode_SetWorldPosition(object->frame, &f.p);
        FrameNode_SetWorldOrientation(object->frame, &f.at, &f.up);
    }
    if (state->flags & ANIMPATH_FOLLOWING) Follow(f);

    const f32 damping[3] = {state->velocityDamping.x, state->velocityDamping.y, state->velocityDamping.z};
    // After Follow, so the damping also acts on the velocity just set.
    Physics_ReduceVelocity(f.body, damping, seconds);

    // The flag stays up until the cycle ends, which lets the other objects see it on their turns.
    if (settings->currentFlags & ANIMPATH_GLOBAL_RESET) Reset(f);

    if (settings->visionTurn == settings->updateTurn) {
        if (!(settings->currentFlags & ANIMPATH_GLOBAL_NO_VISION) && (state->flags & ANIMPATH_VISION) &&
            !(state->flags & ANIMPATH_NO_VISION))
            VisionPick(f);
        // A count that fell below the index (objects destroyed) wraps too.
        if (++settings->visionTurn >= settings->liveCount) settings->visionTurn = 0;
    }
    // With three live objects the turns are 0, 1 and 2, and the third update ends the cycle.
    if (++settings->updateTurn >= settings->liveCount) {
        settings->updateTurn = 0;
        EndCycle(settings);
    }

    if (state->extraUpdate) state->extraUpdate(object, seconds);
}
