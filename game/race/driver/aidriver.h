#pragma once
// Computer drivers: each frame a driver steers its kart toward a point on
// the racing line (or beside a rival close ahead), picks a speed from the
// target waypoint's speed factors with a rubber band against the first
// player, and works the pedal toward it.
#include "base/types.h"
#include "engine/objects/vector.h"

// What the driver needs of a racing-line waypoint.
struct AiWaypoint {
    Vector3d position;
    Vector3d direction;  // of travel arriving here
    Vector3d lateral;
    f32 halfWidth;
    f32 cornerDistance;
    f32 cornerSpeedFactor;
    f32 fullSpeedFactor;
};

enum AiRubberBandMode : u32 {
    AI_SLOW_DOWN_WHEN_AHEAD = 1,
    AI_CATCH_UP_WHEN_BEHIND = 2,
};

struct GameObject;
struct RacingLineWaypoint;

// One computer driver (see computerdriver.h for its life and accessors).
struct AiController {
    const RacingLineWaypoint* waypoint;          // the target
    const RacingLineWaypoint* nextWaypoint;      // after it, at creation
    const RacingLineWaypoint* previousWaypoint;  // before it, at creation
    u32 modeA, modeB;                            // 2 at creation; the driver never reads them
    GameObject* kart;
    f32 lineParam;  // of the kart's projection past the target waypoint
    f32 steer;      // -1..1, positive to the left
    f32 pedal;      // -1..1: negative accelerates, positive brakes
    u32 outputC;    // never written: the kart's handbrake stays off
    f32 cornerDistanceBias, fullSpeedBias, cornerSpeedBias;
    f32 stuckTimer;
    f32 rubberBandTimer, rubberBandSpeed;
    f32 catchUpTimeScale, catchUpTimeBase, catchUpSpeed;
    f32 slowDownTimeScale, slowDownTimeBase, slowDownSpeed;
    u32 rubberBandMode;
    Vector3d targetPoint;
    f32 spread;  // 0..1, random at creation
    f32 half;    // 0.5
    u32 attackFired;  // 1 on the frame a weapon was chosen
    u32 reserved;     // cleared with attackFired: the kart's weapon-change word
    f32 brakeRamp;    // grows while braking
    u32 braking;      // the kart's brake flag
};

// The kart as the driver sees it this frame.
struct AiKartView {
    Vector3d position;
    Vector3d at;  // forward axis
    f32 speed;
    f32 topSpeed;
    // The rubber band: set for a kart of slot 1 or higher while the race is
    // not over, with its progress less slot 0's, in waypoints.
    u32 rubberBand;
    f32 leaderDiff;
    u32 waypointCount;
};

// The nearest rival within 100, if any.
struct AiRival {
    u32 present;
    Vector3d position;
    f32 speed;
};

// Steer and pedal toward waypoint w (previous waypoint v) for one frame.
void Ai_Drive(AiController* ai, const AiKartView* kart, const AiWaypoint* v, const AiWaypoint* w,
              const AiRival* rival, f32 dt);
// Avoidance of a rival: the side bias (-1..1) and brake factor (negative for
// none); 0 when the rival is too far or not ahead.
u32 Ai_Avoidance(const AiKartView* kart, const AiRival* rival, const Vector3d* target, f32* bias, f32* brakeFactor);
// The point steered at beside the line between v and w at the kart's
// progress, moved to the side by bias.
Vector3d Ai_AvoidancePoint(const Vector3d* p, const AiWaypoint* v, const AiWaypoint* w, f32 bias);
// The steering toward target: 0 when nearly straight ahead.
f32 Ai_SteerToward(const Vector3d* p, const Vector3d* at, const Vector3d* target, u32 brakingZone);
// Starts a rubber-band change when the timer is out: diff is this kart's
// progress minus the first player's, in waypoints.
void Ai_StartRubberBand(AiController* ai, f32 diff, u32 waypointCount, f32 topSpeed);
// Keeps the kart's projection past w as the line parameter: 1 once it lies
// beyond -0.2 x w's corner distance (the kart is about to pass w).
u32 Ai_ShouldAdvance(AiController* ai, const Vector3d* p, const AiWaypoint* w);
// The weapon slot drawn against a rival that lies along dot (the kart's
// forward axis . the way to the rival): close ahead slot 1 one time in 500
// when it is usable, else slot 0 one time in 8; close behind slot 2 one
// time in 500 when it is usable; -1 for none.
i32 Ai_ChooseAttackSlot(f32 dot, u32 slot1Usable, u32 slot2Usable);
