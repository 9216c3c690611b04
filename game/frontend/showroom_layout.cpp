/*
 * Places vehicles on a ring and eases the ring's angle toward the chosen one. Showroom_Step or
 * Showroom_Select sets a new target and may shift the current angle by whole turns, which looks
 * the same but decides the direction; Showroom_Follow then closes the distance frame by frame.
 */
#include "game/frontend/showroom_layout.h"

#include <cmath>

#include "base/format.h"
#include "engine/core/config.h"
#include "engine/objects/framenode.h"
#include "engine/objects/scalar.h"

namespace {

constexpr f32 kRadius = 20.0f;
constexpr f32 kPitch = 0.35f;  // radians down
constexpr f32 kTwoPi = 6.28318531f;
constexpr f32 kSettled = 5.0f;

}  // namespace

ConfigFile* Showroom_OpenVehicle(const char* entry) {
    char path[260];
    Fmt_Print(path, sizeof path, "Vehicles\\Config\\50cc\\%s", entry);
    ConfigFile* cfg = Cfg_Open(path);
    if (!cfg) return nullptr;
    Cfg_SetSection(cfg, "VhRaycastVehicle");
    Cfg_SetSubSection(cfg, "General");
    return cfg;
}

void Showroom_PlaceVehicle(FrameNode* node, u32 i, u32 n) {
    if (!node || n == 0) return;
    // Vehicle 0 stands at (0, 0, 20), and vehicle 1 of 4, a quarter turn on, at (20, 0, 0).
    const f32 a = kTwoPi * static_cast<f32>(i) / static_cast<f32>(n);
    const Vector3d at = {std::sin(a) * kRadius, 0.0f, std::cos(a) * kRadius};
    FrameNode_SetPosition(node, &at);
}

void Showroom_PlaceCamera(FrameNode* camera, f32 height, f32 back) {
    if (!camera) return;
    const Vector3d across = {1.0f, 0.0f, 0.0f};
    FrameNode_SetRotation(camera, &across, -kPitch);
    const Vector3d at = {0.0f, height, back};
    FrameNode_SetPosition(camera, &at);
}

// Of four vehicles, 0 gives 180 and 3 gives 450; angles aren't wrapped to 360.
f32 Showroom_FrontAngle(u32 i, u32 n) {
    return n ? static_cast<f32>(i) / static_cast<f32>(n) * 360.0f + 180.0f : 180.0f;
}

void Showroom_TurnTo(ShowroomTurn* turn, u32 i, u32 n) {
    turn->selected = i;
    turn->current = turn->target = Showroom_FrontAngle(i, n);
    turn->speed = 0.0f;
}

u32 Showroom_IsTurning(const ShowroomTurn* turn) { return std::fabs(turn->target - turn->current) >= kSettled; }

void Showroom_Step(ShowroomTurn* turn, u32 n, i32 dir) {
    if (n == 0 || dir == 0) return;
    if (dir > 0) {
        turn->selected = (turn->selected + 1) % n;
        // Going from 3 to 0 of 4, current drops from 450 to 90 and the target is 180, so the ring
        // still turns upward.
        if (turn->selected == 0) turn->current -= 360.0f;
    } else {
        // Adding n before subtracting keeps the unsigned index from going below zero.
        turn->selected = (turn->selected + n - 1) % n;
        if (turn->selected == n - 1) turn->current += 360.0f;
    }
    turn->target = Showroom_FrontAngle(turn->selected, n);
}

void Showroom_Select(ShowroomTurn* turn, u32 i, u32 n) {
    turn->selected = i;
    // From 0 to 3 of 4 the target is 450 and current 180; the loop lifts current to 540, leaving
    // 90 degrees back.
    turn->target = Showroom_FrontAngle(i, n);
    while (turn->target - turn->current > 180.0f) turn->current += 360.0f;
    while (turn->current - turn->target > 180.0f) turn->current -= 360.0f;
}

void Showroom_Follow(ShowroomTurn* turn, f32 dt) {
    const f32 distance = std::fabs(turn->current - turn->target);
    turn->speed = Math_Lerp(turn->speed, 2.0f * distance, 5.0f * dt);
    if (distance < 0.1f) {
        turn->current = turn->target;
        return;
    }
    // The step is capped at the distance left, so a long frame can't overshoot.
    const f32 step = turn->speed * dt < distance ? turn->speed * dt : distance;
    turn->current += turn->current < turn->target ? step : -step;
}
