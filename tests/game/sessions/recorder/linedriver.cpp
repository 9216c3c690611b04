#include "game/sessions/recorder/linedriver.h"

#include <cmath>
#include <cstdio>

#include "engine/objects/framenode.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/vehicle.h"
#include "game/frontend/gamestate.h"
#include "game/race/driver/aidriver.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/players.h"
#include "game/race/racingline.h"
#include "game/race/truckmain.h"
#include "game/race/world/pausemenu.h"
#include "os/dinput/script.h"

namespace {

// Aimed at the waypoint two beyond the one the race counts next, the driver
// cuts the corners that a computer's kart takes wide; with a computer's
// steering outside the braking zones, made stronger, the person's kart,
// whose wheels turn less at speed than a computer's, follows it. The
// racing line's own speeds and braking zones play no part: the driver
// keeps its pace whatever the computers are told.
constexpr u32 kWaypointsAhead = 2;
constexpr f32 kSteerGain = 2.5f;
// A kart that swings round faster than a bend asks (rad/s about its up
// axis) is caught with opposite steering, this much per rad/s beyond it, as
// a player steadies a kart that weaves: the faster classes' karts turn
// sharply at speed, and steered toward the line alone they weave from side
// to side down a straight until they spin.
constexpr f32 kCalmYawRate = 0.5f;
constexpr f32 kCounterSteer = 0.4f;
// Beyond the calm rate by this much (rad/s) the kart slides round.
constexpr f32 kSliding = 1.0f;

// The driver's feel for speed, the same on every track and for every kart
// of a class, so that its race time is a steady yardstick: the sideways pull
// (units/s²) it dares in a bend, for each unit/s of the speed up to which the
// kart's wheels turn fully (above it they turn less, with the square of the
// speed, so the kart's turn at speed grows with it; the sample karts raise it
// with the engine class), the slowing (units/s²) it counts on from the brakes
// (tyre-bound in every class), how far ahead (units) it looks for bends, and
// the margin (mph) over the speed it wants before it brakes rather than lifts.
constexpr f32 kPullPerSteeringSpeed = 0.37f;
constexpr f32 kBraking = 12.0f;
constexpr f32 kLookAhead = 200.0f;
constexpr f32 kBrakeMargin = 4.0f;
// Running wide: the steering the driver wants counts as hard over from this
// much, and it lifts and brakes from these shares of the half width out on
// the outside, or once the kart's up axis leans this far from upright.
constexpr f32 kFullLock = 0.9f;
constexpr f32 kWideLift = 0.3f;
constexpr f32 kWideBrake = 0.6f;
constexpr f32 kLean = 0.9f;
// Below this speed (mph) the kart turns sharply enough anyway, and the
// brake key would reverse it.
constexpr f32 kSlowest = 20.0f;

// The steering after one frame with left, right or neither key held, as the
// kart's digital steering works it out.
f32 SteerAfter(const TruckData& data, bool left, bool right, f32 dt) {
    f32 s = data.steer;
    if (left) return s + dt * data.steerLeftSpeed;
    if (right) return s + dt * data.steerRightSpeed;
    const f32 magnitude = std::fabs(s);
    if (magnitude <= 0.05f) return 0.0f;
    const f32 step = std::fmin(magnitude, data.steerDecay * magnitude * dt);
    return s > 0.0f ? s - step : s + step;
}

// The part of the kart's turning rate about its up axis beyond the calm
// rate, signed as the steering that turns it (left positive).
f32 Swing(const TruckData& data, const Vector3d& up) {
    f32 spin[3];
    Physics_GetAngularVelocity(Vehicle_GetChassisBody(data.vehicle), spin);
    const f32 yaw = spin[0] * up.x + spin[1] * up.y + spin[2] * up.z;
    return yaw > kCalmYawRate ? kCalmYawRate - yaw : yaw < -kCalmYawRate ? -kCalmYawRate - yaw : 0.0f;
}

// The speed (units/s) at which the kart takes the bend of the line at w:
// the horizontal turn between arriving and leaving over the stretch around
// it gives the radius. A straight sets no limit.
f32 CornerSpeed(const RacingLineWaypoint* w, f32 pull) {
    Vector3d in = {w->direction.x, 0.0f, w->direction.z}, out = {w->toNext.x, 0.0f, w->toNext.z};
    Vector3d_Normalize(&in);
    Vector3d_Normalize(&out);
    const f32 turn = std::acos(std::fmax(-1.0f, std::fmin(1.0f, Vector3d_Dot(&in, &out))));
    const f32 stretch = 0.5f * (w->lengthFromPrevious + w->lengthToNext);
    if (turn < 0.001f || stretch <= 0.0f) return 1e6f;
    return std::sqrt(pull * stretch / turn);
}

// The fastest the kart may go now (mph) and still slow down in time for
// every bend within sight ahead, from the waypoint the race counts next.
f32 SpeedWanted(const TruckData& data, const f32 p[3], u32 count) {
    const f32 pull = kPullPerSteeringSpeed * Vehicle_GetMaxSpeedFullSteeringAngle(data.vehicle);
    const RacingLineWaypoint* w = RacingLine_GetWaypoint(data.waypointCounter % count);
    if (!w) return 1e6f;
    const Vector3d at = {p[0], p[1], p[2]};
    f32 distance = Vector3d_Distance(&at, &w->position), wanted = 1e6f;
    for (u32 n = 0; n < count && distance < kLookAhead; ++n) {
        const f32 v = CornerSpeed(w, pull);
        wanted = std::fmin(wanted, std::sqrt(v * v + 2.0f * kBraking * distance));
        distance += w->lengthToNext;
        w = RacingLine_Next(w);
    }
    return wanted * VEHICLE_MPH_PER_UNIT_PER_SECOND;
}

// Says when player 1 starts a lap, for choosing the frames to compare.
void Log(const TruckData* data) {
    static u32 lap = 0;
    if (data->currentLap == lap) return;
    lap = data->currentLap;
    std::fprintf(stderr, "sessionrec: player 1 on lap %u at frame %u, last lap %.2f s\n", lap, Script_GetFrame(),
                 data->previousLapTime);
}

}  // namespace

bool LineDriver_Decide(DriverKeys* keys) {
    *keys = DriverKeys{};
    const TruckMainState* race = TruckMain_GetState();
    if (!race || race->racePhase != PHASE_RACING || race->exitStep != EXIT_RACING || Pause_IsActive()) return false;
    const PlayerRecord* player = Players_GetRecord(0);
    TruckData* data = player ? Truck_GetData(player->kart) : nullptr;
    const u32 count = RacingLine_GetCount();
    if (!data || !data->vehicle || data->controlKind != TRUCK_HUMAN || count == 0) return false;

    const RacingLineWaypoint* w = RacingLine_GetWaypoint((data->waypointCounter + kWaypointsAhead) % count);
    if (!w) return false;
    f32 p[3];
    Physics_GetPosition(Vehicle_GetChassisBody(data->vehicle), p);
    const Vector3d position = {p[0], p[1], p[2]};
    Vector3d at, up;
    FrameNode_GetWorldAxes(Vehicle_GetRootFrame(data->vehicle), &at, &up);
    const f32 dt = Game_GetFrameTime();

    // The steering key that brings the kart's steering nearest the driver's.
    const f32 steerOptions[3] = {SteerAfter(*data, false, false, dt), SteerAfter(*data, true, false, dt),
                                 SteerAfter(*data, false, true, dt)};
    const f32 toward = Ai_SteerToward(&position, &at, &w->position, 0) * kSteerGain;
    const f32 swing = Swing(*data, up);
    const f32 wanted = std::fmax(-1.0f, std::fmin(1.0f, toward - kCounterSteer * swing));
    u32 steer = 0;
    for (u32 i = 1; i < 3; ++i)
        if (std::fabs(steerOptions[i] - wanted) < std::fabs(steerOptions[steer] - wanted)) steer = i;
    keys->left = steer == 1;
    keys->right = steer == 2;
    // Full throttle while the kart is slower than the bends ahead allow, off
    // the throttle just above that, the brakes when well above it.
    const f32 limit = SpeedWanted(*data, p, count);
    keys->accelerate = data->speed <= limit;
    keys->brake = data->speed > limit + kBrakeMargin && data->speed > kSlowest;
    // A kart that runs wide with the steering hard over toward the line, or
    // leans in the bend, turns too little at its speed: off the throttle,
    // and on the brakes once it nears the edge or tips.
    const RacingLineWaypoint* here = RacingLine_GetWaypoint(data->waypointCounter % count);
    if (here && here->halfWidth > 0.0f && std::fabs(wanted) >= kFullLock && data->speed > kSlowest) {
        Vector3d off = {p[0] - here->position.x, p[1] - here->position.y, p[2] - here->position.z};
        const f32 side = Vector3d_Dot(&off, &here->lateral);
        const f32 wide = side * wanted < 0.0f ? std::fabs(side) / here->halfWidth : 0.0f;
        if (wide > kWideLift) keys->accelerate = false;
        if (wide > kWideBrake || up.y < kLean) {
            keys->accelerate = false;
            keys->brake = true;
        }
    }
    // A kart that slides round is let off the brakes, that its tyres grip
    // again, as a player does when the rear steps out under braking.
    if (std::fabs(swing) > kSliding) keys->brake = false;
    Log(data);
    return true;
}
