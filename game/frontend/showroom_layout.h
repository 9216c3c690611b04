#pragma once
// The ring on which the 3D select screens show their vehicles, the camera
// in front of it and the eased turn of the ring to a chosen vehicle.
#include "base/types.h"

struct ConfigNode;
using ConfigFile = ConfigNode;
struct FrameNode;

// The vehicle configuration the 3D screens show ("Vehicles\Config\50cc\"
// and the entry's name) at its "VhRaycastVehicle" / "General" keys; null
// when it does not open.
ConfigFile* Showroom_OpenVehicle(const char* entry);

// Vehicle i of n on a circle of radius 20 about the ring's centre.
void Showroom_PlaceVehicle(FrameNode* node, u32 i, u32 n);
// The camera at (0, height, back), looking down at the ring's front.
void Showroom_PlaceCamera(FrameNode* camera, f32 height, f32 back);

// The ring's turn toward the chosen vehicle, angles in degrees.
struct ShowroomTurn {
    u32 selected;
    f32 current, target, speed;
};

// The ring angle that brings vehicle i of n to the front.
f32 Showroom_FrontAngle(u32 i, u32 n);
// At rest on vehicle i of n.
void Showroom_TurnTo(ShowroomTurn* turn, u32 i, u32 n);
// 1 while the ring is 5 degrees or more from its target: input waits.
u32 Showroom_IsTurning(const ShowroomTurn* turn);
// The next vehicle (dir > 0) or the previous one (dir < 0). Passing the end
// of the ring moves the angle by a whole turn, so the ring goes on turning
// the same way instead of running back round.
void Showroom_Step(ShowroomTurn* turn, u32 n, i32 dir);
// Choosing vehicle i of n directly: the ring turns the short way round.
void Showroom_Select(ShowroomTurn* turn, u32 i, u32 n);
// One frame of the turn: the speed follows twice the distance left, and the
// angle moves toward the target by it, snapping when within 0.1 degrees.
void Showroom_Follow(ShowroomTurn* turn, f32 dt);
