/*
 * Holds the arithmetic of a kart's handling, sound mix and race progress, apart from the physics
 * and sound calls that use it. The step functions carry values on from frame to frame by dt,
 * nearly all of them in TruckData; the wrong-way time is instead returned for the caller to keep.
 * The rest turn their arguments into a result without remembering anything, except for the head
 * names, which are written into the record.
 */
#include "game/race/kart/truckhandling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/frontend/racesetup.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckorder.h"

// Rescales the travel beyond the dead zone to 0..1, raises it to the power the method names,
// restores the sign and moves s toward it by the smoothing. With method 2, smoothing 0.5, dead
// zone 0.2, a = -0.6 and s = 0, t is 0.5, shaped is -0.25 and the result is -0.125. An unknown
// method steers toward the middle.
f32 Truck_ShapeSteering(i32 method, f32 smoothing, f32 deadZone, f32 a, f32 s) {
    // A dead zone of 1 or more would leave no travel to divide by.
    deadZone = std::clamp(deadZone, 0.0f, 0.99f);
    const f32 magnitude = std::fabs(a);
    const f32 t = magnitude < deadZone ? 0.0f : (magnitude - deadZone) / (1.0f - deadZone);
    f32 shaped = 0.0f;
    switch (method) {
    case 1: shaped = t; break;
    case 2: shaped = t * t; break;
    case 3: shaped = t * t * t; break;
    default: shaped = 0.0f; break;
    }
    if (a < 0.0f) shaped = -shaped;
    return (shaped - s) * smoothing + s;
}

void Truck_SteerStep(TruckData* data, const RaceControls* controls, f32 dt) {
    f32 s = data->steer;
    const f32 a = controls->analogSteer;
    if (a == 0.0f) {
        if (controls->steerLeft) s += dt * data->steerLeftSpeed;
        if (controls->steerRight) s += dt * data->steerRightSpeed;
        if (!controls->steerLeft && !controls->steerRight) {
            const f32 magnitude = std::fabs(s);
            // The decay shrinks with the steering and would creep toward 0 for a long time, so the
            // last 0.05 is dropped at once.
            if (magnitude > 0.05f) {
                // Capping the step at the magnitude stops a long frame from swinging the steering
                // past the middle.
                const f32 step = std::min(magnitude, data->steerDecay * magnitude * dt);
                s += s > 0.0f ? -step : step;
            } else {
                s = 0.0f;
            }
        }
    } else if (data->dsMethod == 0) {
        f32 r = data->steerAnalogSpeed * dt;
        const f32 cutoff = data->steerAnalogCutoffSpeed;
        // Below the cutoff speed the rate rises toward 1, so a slow kart follows the stick faster.
        // With r = 0.1, cutoff 20 and speed 5 it becomes 0.9 * 0.75 + 0.1 = 0.775; at a standstill
        // it is 1.
        if (data->steerAnalogSpeed > 0.0f && cutoff > 0.0f && data->speed < cutoff)
            r = (1.0f - r) * ((cutoff - data->speed) / cutoff) + r;
        s += (a - s) * r;
    } else {
        s = Truck_ShapeSteering(data->dsMethod, data->dsSmoothing, data->dsDeadZone, a, s);
    }
    data->steer = s + data->steeringBias;
}

void Truck_PedalStep(TruckData* data, const RaceControls* controls, f32 dt) {
    u32 accelerate = controls->accelerate, brake = controls->brake;
    if (controls->handbrake) accelerate = brake = 0;
    f32 p = data->pedal;
    // AccelerateSpeed is negative in the data: a negative pedal drives.
    if (accelerate) {
        // Going from brake to drive starts again from 0 instead of first working off the braking.
        // Accelerate wins when both are held.
        if (p > 0.0f) p = 0.0f;
        p += dt * data->accelerateSpeed;
    } else if (brake) {
        if (p < 0.0f) p = 0.0f;
        p += dt * data->brakeSpeed;
    } else {
        p = 0.0f;
    }
    data->pedal = std::clamp(p, -1.0f, 1.0f);
}

// Weakens the pedal as health falls below damageReduceSpeed. With that at 50, an effect of 0.4 and
// health 25, the pedal is scaled by 1 - 0.5 * 0.4 = 0.8. Health under 0 counts as 0, so the loss
// stops at the full effect.
f32 Truck_DamagedPedal(const TruckData* data, f32 pedal) {
    if (data->health >= data->damageReduceSpeed || data->damageReduceSpeed <= 0.0f) return pedal;
    const f32 health = std::max(data->health, 0.0f);
    return (1.0f - (1.0f - health / data->damageReduceSpeed) * data->damageReduceSpeedEffect) * pedal;
}

f32 Truck_TopSpeed(f32 absoluteMaxSpeed, u32 difficulty, u32 computerDriven, f32 grip) {
    f32 factor = 1.0f;
    if (difficulty == 3 && computerDriven) factor = 1.15f;
    if (difficulty == 1 && !computerDriven) factor = 0.75f;
    return absoluteMaxSpeed * factor * grip;
}

// Expects the gear counted from 0. With five gears, gear 1 gives f = 0.25 and the mix 0, 0.75,
// 0.5, 0; gear 2 gives 0, 0.5, 1, 0.5. An outer loop under 0.5 is silenced.
void Truck_EngineTargets(f32 speed, u32 gear, u32 numberOfGears, f32 out[4]) {
    if (speed < 3.0f) {
        out[0] = 1.0f;
        out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    // One gear (or none) has no range to spread the loops over.
    const f32 f = numberOfGears > 1 ? static_cast<f32>(gear) / static_cast<f32>(numberOfGears - 1) : 0.0f;
    out[0] = 0.0f;
    out[1] = 1.0f - f;
    out[2] = 1.0f - std::fabs((1.0f - f) - f);
    out[3] = f;
    if (out[1] < 0.5f) out[1] = 0.0f;
    if (out[3] < 0.5f) out[3] = 0.0f;
}

void Truck_StepLoopLevels(TruckData* data, f32 dt) {
    // The cap makes a frame longer than 0.1 s land on the target instead of overshooting it.
    const f32 rate = std::min(1.0f, 10.0f * dt);
    for (u32 i = 0; i < 4; ++i) {
        f32 level = data->loopLevels[i] + (data->loopTargets[i] - data->loopLevels[i]) * rate;
        if (level < 0.00001f) level = 0.0f;
        if (level > 1.0f) level = 1.0f;
        data->loopLevels[i] = level;
    }
}

u32 Truck_LoopFrequency(const TruckData* data, u32 n) {
    if (n >= TRUCK_ENGINE_LOOPS) return 0;
    const f32 pitch = std::trunc(data->smoothedEngine * data->engineSlope[n] + data->engineBase[n]);
    // Held at 0 because converting a negative float to an unsigned integer is undefined.
    return static_cast<u32>(std::max(0.0f, std::trunc(pitch + data->frequencyOffset)));
}

void Truck_FormatHeadNames(TruckData* data, const char* vehicleName) {
    char name[TRUCK_HEAD_NAME_CAPACITY] = {};
    if (vehicleName && vehicleName[0]) {
        // Room for the longest suffix.
        std::strncpy(name, vehicleName, TRUCK_HEAD_NAME_CAPACITY - 16);
        // Starts at the second letter, so BIGCAB becomes Bigcab and its first head name
        // Bigcab_Head_00.
        for (char* c = name + 1; *c; ++c)
            if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c + 32);
    }
    static const char* const kSuffix[3] = {"_Head_00", "_Head_MED_00", "_Head_LOW_00"};
    for (u32 i = 0; i < 3; ++i) {
        data->headNames[i][0] = '\0';
        if (name[0]) {
            std::strcpy(data->headNames[i], name);
            std::strcat(data->headNames[i], kSuffix[i]);
        }
    }
}

u32 Truck_StepLap(TruckData* data, u32 waypointsPerLap, u32 lapCount, u32 raceTotal, u32 gameType, f32 dt) {
    u32 events = LAP_NONE;
    // A track without waypoints has no laps to count.
    if (waypointsPerLap == 0) return events;
    const u32 lap = data->waypointCounter / waypointsPerLap;
    if (lap <= lapCount) data->currentLap = lap;
    const u32 finished = data->controlKind == TRUCK_FINISHED;
    if (!finished) {
        data->lapTime += dt;
        data->raceTime += dt;
        // The counter can rest on a multiple of waypointsPerLap for many frames; lastLapIndex lets
        // the lap count just once.
        if (lap > 0 && data->waypointCounter % waypointsPerLap == 0 && lap != data->lastLapIndex) {
            if (data->lapTime < data->bestLapTime || data->bestLapTime == 0.0f) data->bestLapTime = data->lapTime;
            data->previousLapTime = data->lapTime;
            // A time trial keeps its last three laps, the newest first: the
            // lap just done moves to the second entry, its full time.
            if (gameType == GAMETYPE_FREE_DRIVE) {
                // Runs from the oldest entry down, so each time is copied before it is
                // overwritten.
                for (u32 i = TRUCK_KEPT_LAPS - 1; i > 1; --i) data->lapTimes[i] = data->lapTimes[i - 1];
                data->lapTimes[1] = data->lapTime;
            }
            data->lapTime = 0.0f;
            data->lastLapIndex = lap;
            events |= LAP_NEW;
        }
    }
    // Lap times beyond the tenth share the last entry.
    const u32 index = gameType == GAMETYPE_FREE_DRIVE ? 0 : std::min(data->currentLap, TRUCK_LAP_TIMES - 1);
    data->lapTimes[index] = data->lapTime;
    // Tested after the clocks have advanced, so the finishing frame is part of the race time.
    if (!finished && data->waypointCounter >= raceTotal) {
        data->controlKind = TRUCK_FINISHED;
        events |= LAP_FINISHED;
    }
    return events;
}

f32 Truck_StepWrongWay(f32 wrongWayTime, const Vector3d* velocity, const Vector3d* waypointDirection, f32 dt) {
    // Compares the squared length, so 1 here is a speed of 1; slower drifting resets the time.
    const bool moving = Vector3d_LengthSquared(velocity) > 1.0f;
    return moving && Vector3d_Dot(velocity, waypointDirection) < 0.0f ? wrongWayTime + dt : 0.0f;
}

// Each stage is worth half the meter: stage 1 with timer 3 of 6 gives 0.5 + 0.25 = 0.75. A
// threshold of 0 adds no part.
f32 Truck_DirtMeter(u32 stage, f32 timer, f32 threshold) {
    const f32 part = threshold > 0.0f ? timer / threshold : 0.0f;
    return static_cast<f32>(stage) * 0.5f + part * 0.5f;
}
