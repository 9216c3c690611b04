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
#include "game/race/kart/truckhandling.h"
#include "game/race/players.h"
#include "game/race/racingline.h"
#include "game/race/truckmain.h"
#include "game/race/world/pausemenu.h"
#include "os/dinput/script.h"

namespace {

// Aimed at the waypoint two beyond the one the race counts next, the driver
// cuts the corners that a computer's kart takes wide; with its steering
// doubled, the person's kart, whose wheels turn less at speed than a
// computer's, follows it.
constexpr u32 kWaypointsAhead = 2;
constexpr f32 kSteerGain = 2.0f;

AiController g_ai;
const GameObject* g_kart = nullptr;

AiWaypoint ToAi(const RacingLineWaypoint* w) {
    return {w->position, w->direction, w->lateral, w->halfWidth, w->cornerDistance, w->cornerSpeedFactor,
            w->fullSpeedFactor};
}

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
    const AiController* own = Truck_GetComputerDriver(player->kart);
    if (!own) return false;
    // The kart's own driver carries the tuning and the progress past the
    // waypoint ahead, which the race keeps up for every kart.
    if (player->kart != g_kart) {
        g_kart = player->kart;
        g_ai = *own;
    }
    g_ai.lineParam = own->lineParam;

    const RacingLineWaypoint* w = RacingLine_GetWaypoint((data->waypointCounter + kWaypointsAhead) % count);
    if (!w) return false;
    const AiWaypoint target = ToAi(w), previous = ToAi(RacingLine_Previous(w));
    f32 p[3];
    Physics_GetPosition(Vehicle_GetChassisBody(data->vehicle), p);
    Vector3d at, up;
    FrameNode_GetWorldAxes(Vehicle_GetRootFrame(data->vehicle), &at, &up);
    const f32 topSpeed =
        Truck_TopSpeed(Vehicle_GetAbsoluteMaxSpeed(data->vehicle), Game_GetDifficulty(), data->computerDriven, 1.0f);
    const AiKartView view = {{p[0], p[1], p[2]}, at, data->speed, topSpeed, 0, 0.0f, count};
    const AiRival none = {};
    const f32 dt = Game_GetFrameTime();
    Ai_Drive(&g_ai, &view, &previous, &target, &none, dt);

    // The steering key that brings the kart's steering nearest the driver's;
    // the throttle held all the way round.
    const f32 steerOptions[3] = {SteerAfter(*data, false, false, dt), SteerAfter(*data, true, false, dt),
                                 SteerAfter(*data, false, true, dt)};
    const f32 wanted = std::fmax(-1.0f, std::fmin(1.0f, g_ai.steer * kSteerGain));
    u32 steer = 0;
    for (u32 i = 1; i < 3; ++i)
        if (std::fabs(steerOptions[i] - wanted) < std::fabs(steerOptions[steer] - wanted)) steer = i;
    keys->left = steer == 1;
    keys->right = steer == 2;
    keys->accelerate = true;
    Log(data);
    return true;
}
