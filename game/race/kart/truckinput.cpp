/*
 * Turns a human driver's device into control words, and those into the vehicle's input.
 * Truck_ReadPadInput fills RaceControls; Truck_HandleHumanInput runs them through steering, nitro
 * and pedal steps, then limits the pedal before sending it on. The stall timer is shared: reading
 * the pad clears it when a pedal is released, and Truck_StepStall counts it up.
 */
#include "game/race/kart/truckinput.h"

#include <algorithm>

#include "engine/objects/framenode.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/vehicle.h"
#include "engine/platform/input.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padmap.h"
#include "game/race/kart/truckbrakes.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckhandling.h"
#include "game/race/kart/trucknitro.h"
#include "game/race/kart/truckorder.h"

namespace {

// The pad's own buttons 6 and 7 steer digitally on a joystick.
constexpr u16 PAD_BUTTON_LEFT = 16 + 6;
constexpr u16 PAD_BUTTON_RIGHT = 16 + 7;
constexpr u16 PAD_AXIS_X = 4;
constexpr u16 PAD_AXIS_Y = 5;
constexpr u16 CHEAT_WARP_CHANNEL = 11;

u32 MovingForward(const TruckData* data) {
    f32 v[3];
    Physics_GetLinearVelocity(Vehicle_GetChassisBody(data->vehicle), v);
    Vector3d at, up;
    FrameNode_GetWorldAxes(Vehicle_GetRootFrame(data->vehicle), &at, &up);
    // The velocity's part along the kart's forward axis, strictly above 0, so a kart standing
    // still doesn't count as moving forward.
    return v[0] * at.x + v[1] * at.y + v[2] * at.z > 0.0f;
}

}  // namespace

u32 Truck_ReadPadInput(TruckData* data, u32 pad, RaceControls* controls) {
    InputDevice* device = Pad_GetDevice(static_cast<i32>(pad));
    if (!device) return 0;
    const u32 analogue = Input_GetDeviceType(device) == INPUT_PAD;
    auto down = [&](u32 action) { return Input_IsDown(device, PadMap_GetButton(pad, action)); };
    auto released = [&](u32 action) { return Input_IsReleased(device, PadMap_GetButton(pad, action)); };

    controls->steerLeft = down(KART_ACTION_LEFT);
    controls->steerRight = down(KART_ACTION_RIGHT);
    // Left is positive, as with the pad's own buttons below, hence the negated axis. With no
    // steering action down, the word keeps its earlier value.
    if (analogue && (controls->steerLeft || controls->steerRight))
        controls->analogSteer = -Input_GetValue(device, PAD_AXIS_X);
    if (analogue && Input_IsDown(device, PAD_BUTTON_LEFT)) {
        controls->steerLeft = 1;
        controls->analogSteer = 1.0f;
    }
    // Tested after the left button, so with both held analogSteer ends at -1 while both digital
    // words are set.
    if (analogue && Input_IsDown(device, PAD_BUTTON_RIGHT)) {
        controls->steerRight = 1;
        controls->analogSteer = -1.0f;
    }
    controls->accelerate = down(KART_ACTION_ACCELERATE);
    controls->brake = down(KART_ACTION_BRAKE);
    if (analogue && (controls->accelerate || controls->brake))
        controls->analogPedal = -Input_GetValue(device, PAD_AXIS_Y);
    if (released(KART_ACTION_ACCELERATE) || released(KART_ACTION_BRAKE)) data->stallTimer = 0.0f;
    controls->handbrake = down(KART_ACTION_HANDBRAKE);
    controls->viewHold = down(KART_ACTION_VIEW_HOLD);
    controls->viewChange = Input_IsPressed(device, PadMap_GetButton(pad, KART_ACTION_VIEW));
    controls->fire = down(KART_ACTION_FIRE);
    controls->weaponChange = down(KART_ACTION_WEAPON_CHANGE);
    controls->boost = down(KART_ACTION_BOOST);
    if (controls->steerLeft || controls->steerRight || controls->accelerate || controls->brake ||
        controls->handbrake || controls->boost)
        data->holdFlag = 0;
    if (Cheat_GetControlSwitch())
        controls->warp = Input_IsDown(Input_GetDevice(INPUT_KEYBOARD, 0), CHEAT_WARP_CHANNEL);
    return analogue;
}

void Truck_StopData(TruckData* data, u32 handbrake) {
    data->handbrake = handbrake;
    // The record is cleared along with the vehicle's input, because the tail lights take their
    // reverse glow from this flag.
    data->reverseFlag = 0;
    Vehicle_SetInput(data->vehicle, 0.0f, 0.0f, handbrake != 0, false);
}

u32 Truck_StepStall(TruckData* data, const RaceControls* controls, f32 dt, f32 resetTime) {
    if (data->resetFade != 0.0f || data->controlKind != TRUCK_HUMAN) return 0;
    // At speed 5 or more with a pedal down the timer neither grows nor clears. With resetTime 3, 2
    // seconds stuck, a short burst at speed 6 and 1.1 more seconds stuck give 3.1, and the respawn
    // is due.
    if ((!controls->accelerate && !controls->brake) || controls->handbrake)
        data->stallTimer = 0.0f;
    else if (data->speed < 5.0f)
        data->stallTimer += dt;
    return data->stallTimer > resetTime;
}

void Truck_HandleHumanInput(TruckData* data, RaceControls* controls, f32 dt, f32 topSpeed) {
    controls->steeringChanged = 0;
    Truck_SteerStep(data, controls, dt);
    const u32 waterBrakes = GameData_GetWaterBrakes();
    if (waterBrakes) Truck_WaterBrakeControls(data, controls, dt);
    // Done before the nitro and pedal steps so that both see the pedals as released; brakeFlag
    // below then stays 0 too.
    if (controls->handbrake) controls->accelerate = controls->brake = 0;
    if (GameData_GetUseNitro()) Truck_BurnNitro(data, controls, dt);
    Truck_PedalStep(data, controls, dt);
    data->steer = std::clamp(data->steer, -1.0f, 1.0f);
    // The limits work on a copy, leaving the pedal in the record as the pedal step left it. At
    // speed 52 with a top speed of 50, a pedal of -0.8 is sent as 0, while braking at 0.8 passes
    // and a running turbo lifts the limit.
    f32 p = data->pedal;
    if (data->speed > topSpeed && p < 0.0f && data->turboTime <= 0.0f) p = 0.0f;
    if (GameData_GetUseDamage() && !GameData_GetUseExplosion()) p = Truck_DamagedPedal(data, p);
    data->handbrake = controls->handbrake;
    data->reverseFlag = 0;
    // Comes after the top speed and damage limits, so a forced reverse gets the full pedal
    // whatever they allowed.
    if (controls->forceReverse) {
        data->reverseFlag = 1;
        p = -1.0f;
    }
    data->brakeFlag = controls->brake;
    if (controls->brake && Vehicle_GetTransmissionFlag(data->vehicle)) data->reverseFlag = 1;
    // Last to change the pedal, so with water brakes on it also has the final say over a forced
    // reverse.
    if (waterBrakes) p = Truck_WaterBrakePedal(data, controls->brake, MovingForward(data), p);
    Vehicle_SetInput(data->vehicle, data->steer, p, data->handbrake != 0, data->reverseFlag != 0);
}
