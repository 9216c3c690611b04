// The freeze test: has the body stayed still since its reference states?
#include <cfloat>

#include "phbase/debugutil/timerscope.h"
#include "phcollide/primitive.h"
#include "phdynamics/world/physicssystem.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/subspace.h"

namespace {

constexpr FreezeThresholds kDefaultThresholds = {0.01f, 0.005f, 0.1f, 0.2f};
// A still body ends a step with no more speed than the step's gravity gave it
// (0.2 m/s at 50 steps a second, 0.33 at 30); one faster, or moved faster
// in its last step, may be under way.
constexpr f32 kStillSpeed = 0.5f;

f32 rotationDistanceSquared(const Quaternion& a, const Quaternion& b) {
    const f32 dw = a.w - b.w, dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dw * dw + dx * dx + dy * dy + dz * dz;
}

}  // namespace

bool RigidBody::turns() const {
    // The farthest point goes faster than the still speed about the centre,
    // and the body turned that fast in its last step (the recovery holds
    // back the turn of a body in a heap as it holds back its motion).
    const f32 stepSpeed = kStillSpeed * lastStepLength;
    return lengthSquared(angularVelocity) * freezeRadiusSquared >= kStillSpeed * kStillSpeed &&
           // (Twice the distance of two near unit quaternions is the angle
           // between them.)
           4.0f * rotationDistanceSquared(previousRotation, rotation) * freezeRadiusSquared >= stepSpeed * stepSpeed;
}

bool RigidBody::contactsLetSleep() const {
    const Subspace* world = system ? system->getSubspace() : nullptr;
    return !world || world->contactsLetSleep(this);
}

bool RigidBody::checkFreeze(SplitReal, bool testA, bool testB, const FreezeThresholds* thresholds) {
    static Monitor* timer = nullptr;
    TimerScope scope("/Timer/Functions/CheckFreeze", &timer);

    // Without thresholds: the world's test of a body on its own.
    const bool alone = !thresholds;
    if (alone) {
        if (keepAwakeCount > 0) return false;
        thresholds = &kDefaultThresholds;
    }

    if (freezeRadiusSquared == -1.0f) {
        // Half the diagonal of the box around every primitive; 0 without one.
        Vector4 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (Primitive* primitive : primitives) {
            Aabb box;
            primitive->getBodyAabb(box);
            for (int k = 0; k < 3; ++k) {
                if (box.min[k] < lo[k]) lo[k] = box.min[k];
                if (box.max[k] > hi[k]) hi[k] = box.max[k];
            }
        }
        freezeRadiusSquared = primitives.isEmpty() ? 0.0f : lengthSquared((hi - lo) * 0.5f);
        freezeA = {position, rotation};
        freezeB = {position, rotation};
        return false;
    }

    struct Test {
        bool run;
        FreezeReference& reference;
        f32 positionLimit, rotationLimit;
    };
    const Test tests[] = {{testA, freezeA, thresholds->positionA, thresholds->rotationA},
                          {testB, freezeB, thresholds->positionB, thresholds->rotationB}};
    for (const Test& test : tests) {
        if (!test.run) continue;
        const f32 moved = lengthSquared(test.reference.position - position);
        const f32 turned = rotationDistanceSquared(test.reference.rotation, rotation) * freezeRadiusSquared;
        if (moved < test.positionLimit * test.positionLimit && turned < test.rotationLimit * test.rotationLimit) {
            // The documented test freezes a body found back where it was at
            // one test. Here the body must also be slow, or have made no way
            // in its last step, or have been found there at the test before,
            // measured from the same reference: a bouncing ball tested 0.1 s
            // after its peak stood where it was 0.1 s before it, and fell
            // asleep in the air. (A body of a heap held back by the recovery
            // keeps a speed it makes no way with.)
            const f32 stepSpeed = kStillSpeed * lastStepLength;
            if (!(lengthSquared(linearVelocity) < kStillSpeed * kStillSpeed ||
                  lengthSquared(position - previousPosition) < stepSpeed * stepSpeed || test.reference.stillOnce)) {
                test.reference.stillOnce = true;
                continue;
            }
            // The documented test freezes a body found back where it was,
            // whatever it stands on. Here a body still turning, or one that
            // its contacts cannot hold where it stands (or that an awake body
            // comes at) is not frozen, and is measured from the same
            // reference at the next test: a box that landed flat and rocked
            // up onto an edge was found slow at the top of a rock and slept
            // there, tilted 15 to 45 degrees, for good, and a box knocked
            // awake by one sliding at it slept again as the slider arrived,
            // which it then stopped as a wall would. (The tests with
            // thresholds are the constraint solver's group test, whose
            // joints hold the bodies.)
            if (turns() || (alone && !contactsLetSleep())) return false;
            return true;
        }
        test.reference = {position, rotation};
    }
    return false;
}
