/*
 * Turns a kart's state, two waypoints and the nearest rival into a steering value and a pedal
 * value. Ai_Drive leads: Ai_Avoidance decides whether to aim beside the line, Ai_SteerToward turns
 * the aim into steering, and a target speed then moves the pedal. The line parameter, rubber-band
 * timer, pedal and brake ramp live in the AiController between frames. Ai_ShouldAdvance must have
 * set the line parameter for the current waypoint before Ai_Drive reads it. Ai_ChooseAttackSlot
 * stands apart and only draws random numbers.
 */
#include "game/race/driver/aidriver.h"

#include <algorithm>
#include <cmath>

#include "base/crand.h"
#include "engine/objects/scalar.h"

namespace {

constexpr f32 kRadiansToDegrees = 57.2957795f;

Vector3d Flat(const Vector3d& v) {
    Vector3d out = {v.x, 0.0f, v.z};
    Vector3d_Normalize(&out);
    return out;
}

// The horizontal angle in degrees between two directions; a zero direction
// counts as straight ahead.
f32 FlatAngle(const Vector3d& a, const Vector3d& b) {
    const Vector3d fa = Flat(a), fb = Flat(b);
    if (Vector3d_LengthSquared(&fa) == 0.0f || Vector3d_LengthSquared(&fb) == 0.0f) return 0.0f;
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN,
    // hence the clamp.
    return std::acos(std::clamp(Vector3d_Dot(&fa, &fb), -1.0f, 1.0f)) * kRadiansToDegrees;
}

// The rubber band's change to the target speed this frame: a running change
// counts down until its timer runs out, and with none running the next one
// starts, to show from the next frame on.
f32 StepRubberBand(AiController* ai, const AiKartView* kart, f32 dt) {
    if (ai->rubberBandTimer > 0.0f) {
        ai->rubberBandTimer -= dt;
        return ai->rubberBandSpeed;
    }
    if (kart->rubberBand && ai->rubberBandMode)
        Ai_StartRubberBand(ai, kart->leaderDiff, kart->waypointCount, kart->topSpeed);
    return 0.0f;
}

}  // namespace

// Both outputs are set before the first early return, so a caller that gets 0 still has no bias
// and no brake factor.
u32 Ai_Avoidance(const AiKartView* kart, const AiRival* rival, const Vector3d* target, f32* bias, f32* brakeFactor) {
    *bias = 0.0f;
    *brakeFactor = -1.0f;
    if (!rival->present) return 0;
    const f32 dr = Vector3d_Distance(&kart->position, &rival->position);
    if (dr >= 15.0f) return 0;
    Vector3d toRival;
    Vector3d_Sub(&toRival, &rival->position, &kart->position);
    const f32 angle = FlatAngle(kart->at, toRival);
    // Up to 15 units away a rival counts within 100 degrees of the forward axis; nearer than 4
    // units the limit widens to 170, which takes in one alongside or partly behind.
    if (!(angle < 100.0f || (dr < 4.0f && angle < 170.0f))) return 0;

    Vector3d normal;
    // The sign of the normal's height tells which side of the way to the target the rival is on.
    // The bias grows as the gap closes: 3 units gives 1 - 3/15 = 0.8 in size, 12 units gives 0.2.
    // With all three points in line it stays 0.
    Vector3d_TriangleNormal(&normal, &kart->position, &rival->position, target);
    if (normal.y > 0.0f) *bias = 1.0f - dr / 15.0f;
    if (normal.y < 0.0f) *bias = dr / 15.0f - 1.0f;
    *bias = std::clamp(*bias, -1.0f, 1.0f);
    if (angle < 20.0f) {
        f32 factor = -1.0f;
        if (dr < 8.0f) {
            const f32 f = 1.0f - dr / 8.0f;
            if (f > 0.0f && f < 1.0f) factor = f;
        } else if (kart->speed > 0.25f * kart->topSpeed && rival->speed < 0.25f * kart->topSpeed) {
            // From 8 units on, only a slow rival matters: with a top speed of 40, this kart must
            // be above 10 and the rival below 10.
            factor = 0.5f;
        }
        if (factor >= 0.0f) {
            *brakeFactor = factor;
            Vector3d dir = toRival;
            Vector3d_Normalize(&dir);
            if (kart->at.y > 0.25f || dir.y > 0.25f) {
                *bias *= 0.25f;
                *brakeFactor = 0.0f;
            }
        }
    } else if (angle > 20.0f) {
        *bias *= 0.5f;
        *brakeFactor = 10.0f;
    }
    return 1;
}

Vector3d Ai_AvoidancePoint(const Vector3d* p, const AiWaypoint* v, const AiWaypoint* w, f32 bias) {
    // Progress is the share of the two distances, so it stays within 0 to 1: 10 from v and 30 from
    // w gives 0.25.
    const f32 toV = Vector3d_Distance(p, &v->position), toW = Vector3d_Distance(p, &w->position);
    // A kart on both waypoints at once is at the start of the stretch.
    const f32 u = toV + toW > 0.0f ? toV / (toV + toW) : 0.0f;
    Vector3d t;
    Vector3d_Lerp(&t, &v->position, &w->position, u);
    const f32 h = Math_Lerp(v->halfWidth, w->halfWidth, u);
    Vector3d dir;
    Vector3d_Sub(&dir, &w->position, &v->position);
    Vector3d_Normalize(&dir);
    Vector3d ahead;
    // Two units further along the stretch, so that the point lies ahead of the kart and not level
    // with it.
    Vector3d_Add(&t, &t, Vector3d_Scale(&ahead, &dir, 2.0f));
    const Vector3d up = {0.0f, 1.0f, 0.0f};
    Vector3d side;
    Vector3d_Cross(&side, &dir, &up);
    Vector3d_Normalize(&side);
    Vector3d shift;
    // A full bias reaches the edge of the half width, which counts as at least 2: half width 6
    // with bias 0.5 shifts by 3, half width 1 with bias 0.5 by 1.
    Vector3d_Scale(&shift, &side, std::max(h, 2.0f) * bias);
    return *Vector3d_Sub(&t, &t, &shift);
}

f32 Ai_SteerToward(const Vector3d* p, const Vector3d* at, const Vector3d* target, u32 brakingZone) {
    Vector3d to;
    Vector3d_Sub(&to, target, p);
    Vector3d_Normalize(&to);
    Vector3d forward = *at;
    Vector3d_Normalize(&forward);
    Vector3d cross;
    // For level unit vectors this is the sine of the angle between them. At 30 degrees it is 0.5,
    // which steers 0.75 normally and the full 1 in a braking zone, where 1.25 is clamped.
    const f32 k = Vector3d_Cross(&cross, &to, &forward)->y;
    // A dead zone of about 3 degrees keeps the kart from twitching around the straight line.
    if (std::fabs(k) <= 0.05f) return 0.0f;
    return std::clamp(k * (brakingZone ? 2.5f : 1.5f), -1.0f, 1.0f);
}

// When neither branch applies, as with a diff of 0 or a mode bit that is off, the timer stays run
// out and StepRubberBand asks again next frame.
void Ai_StartRubberBand(AiController* ai, f32 diff, u32 waypointCount, f32 topSpeed) {
    // A diff of one lap less one waypoint is a kart one behind across the line.
    const bool ahead = diff > 0.0f && diff != static_cast<f32>(waypointCount) - 1.0f;
    if (ahead && (ai->rubberBandMode & AI_SLOW_DOWN_WHEN_AHEAD)) {
        diff = std::min(diff, 10.0f);
        // The gap, capped at 10 waypoints, scales both the random and the fixed part. A gap of 4
        // with time scale 1, base 2 and a random draw of 0 gives 0.5 * 4 + 4 * 2 = 10 seconds.
        ai->rubberBandTimer = (Math_RandomSigned() + 0.5f) * diff * ai->slowDownTimeScale + diff * ai->slowDownTimeBase;
        ai->rubberBandSpeed = topSpeed * ai->slowDownSpeed;
    } else if (diff < 0.0f && (ai->rubberBandMode & AI_CATCH_UP_WHEN_BEHIND)) {
        diff = std::min(-diff, 10.0f);
        ai->rubberBandTimer = (Math_RandomSigned() + 0.5f) * diff * ai->catchUpTimeScale + diff * ai->catchUpTimeBase;
        ai->rubberBandSpeed = topSpeed * ai->catchUpSpeed;
    }
}

u32 Ai_ShouldAdvance(AiController* ai, const Vector3d* p, const AiWaypoint* w) {
    // Stored even when the answer is 0, because Ai_Drive takes the distance still to go from it.
    ai->lineParam = Vector3d_ClosestLineParam(p, &w->position, &w->direction);
    return ai->lineParam > -0.2f * w->cornerDistance;
}

void Ai_Drive(AiController* ai, const AiKartView* kart, const AiWaypoint* v, const AiWaypoint* w,
              const AiRival* rival, f32 dt) {
    f32 bias = 0.0f, brakeFactor = -1.0f;
    if (Ai_Avoidance(kart, rival, &w->position, &bias, &brakeFactor))
        ai->targetPoint = Ai_AvoidancePoint(&kart->position, v, w, bias);
    else
        ai->targetPoint = w->position;

    // The way still to go to w along its direction.
    const f32 toGo = -ai->lineParam;
    // A corner distance of 30 with a bias of 5 starts the zone 35 units before w.
    const u32 brakingZone = w->cornerDistance + ai->cornerDistanceBias > toGo;
    ai->steer = Ai_SteerToward(&kart->position, &kart->at, &ai->targetPoint, brakingZone);

    const f32 vmax = kart->topSpeed;
    f32 target;
    if (brakingZone) {
        target = (w->cornerSpeedFactor + ai->cornerSpeedBias) * vmax;
    } else if (brakeFactor < 0.0f) {
        // The rubber-band timer counts down only in this branch, so a running change pauses while
        // the kart corners or reacts to a rival's brake factor.
        target = (w->fullSpeedFactor + ai->fullSpeedBias) * vmax + StepRubberBand(ai, kart, dt);
    } else {
        // A factor of 10 acts as a push to get past: half the top speed times 10 is far above what
        // the kart reaches, so it accelerates.
        target = std::min((w->cornerSpeedFactor + ai->cornerSpeedBias) * vmax, 0.5f * vmax) * brakeFactor;
    }

    if (kart->speed < target) {
        ai->braking = 0;
        ai->brakeRamp = 0.0f;
        // Negative accelerates, so going from 0 to full throttle takes two seconds; the clamp at
        // the end stops the value from building up beyond -1.
        ai->pedal -= 0.5f * dt;
        if (brakeFactor > 1.0f) ai->pedal -= dt * brakeFactor;
    } else if (kart->speed > target) {
        // Braking may grow harder as w nears: at 75 units k is 0.5 and the ramp's cap 0.25, past w
        // the cap is 1, and beyond 150 units only 0.0025.
        f32 k = 1.0f - toGo / 150.0f;
        k = k > 1.0f ? 1.0f : (k < 0.0f ? 0.05f : k);
        // The ramp gains 0.2 a second, but a lower cap pulls it down at once, as when a new
        // waypoint lies further off.
        ai->brakeRamp = std::min(ai->brakeRamp + 0.2f * dt, k * k);
        ai->pedal = ai->brakeRamp;
        ai->braking = 1;
    } else {
        ai->pedal = 0.0f;
    }
    ai->steer = std::clamp(ai->steer, -1.0f, 1.0f);
    ai->pedal = std::clamp(ai->pedal, -1.0f, 1.0f);
}

i32 Ai_ChooseAttackSlot(f32 dot, u32 slot1Usable, u32 slot2Usable) {
    if (dot > 0.75f) {
        // A failed draw falls through to slot 0's chance. The usable test comes first, so an
        // unusable slot uses up no random number.
        if (slot1Usable && Crt_Rand() % 500 == 0) return 1;
        if (Crt_Rand() % 8 == 0) return 0;
    } else if (dot < -0.75f) {
        if (slot2Usable && Crt_Rand() % 500 == 0) return 2;
    }
    return -1;
}
