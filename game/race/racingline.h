#pragma once
// The racing line: the closed loop of waypoints that the computer drivers
// follow, that ranks the racers and counts the karts' progress. Waypoints
// come from "__Waypoint<i>_<width>_<cornerDist>_<cornerSpeed>_<fullSpeed>"
// marker nodes of the track scene.
#include "base/types.h"
#include "engine/objects/vector.h"

constexpr u32 RACINGLINE_MAX_WAYPOINTS = 150;
constexpr u32 WAYPOINT_FILLED = 2;

struct RacingLineWaypoint {
    Vector3d position;
    Vector3d toNext;
    Vector3d toPrevious;
    Vector3d direction;  // the direction of travel arriving here
    f32 lengthToNext, lengthToNextSq;
    f32 lengthFromPrevious, lengthFromPreviousSq;
    f32 share;       // this waypoint's part of the lap
    f32 startShare;  // the parts of the waypoints before it
    u32 flags;
    u32 index;
    f32 cornerSpeedFactor;
    f32 fullSpeedFactor;
    f32 cornerDistance;
    f32 halfWidth;
    Vector3d lateral;
};

// Fills slot index from the node name's tuning values. An index outside the
// table is refused (0 returned).
u32 RacingLine_AddWaypoint(const Vector3d* position, u32 index, u32 unused, const char* nodeName);
void RacingLine_Reset();
void RacingLine_Free();
// Directions, lengths, lateral vectors, default speeds and shares.
void RacingLine_Finish();

RacingLineWaypoint* RacingLine_GetWaypoint(u32 index);
// One past the highest waypoint index added.
u32 RacingLine_GetCount();
u32 RacingLine_GetRaceTotal();
u32 RacingLine_NextIndex(u32 index);
u32 RacingLine_PreviousIndex(u32 index);
RacingLineWaypoint* RacingLine_Next(const RacingLineWaypoint* waypoint);
RacingLineWaypoint* RacingLine_Previous(const RacingLineWaypoint* waypoint);
f32 RacingLine_LineParam(const RacingLineWaypoint* waypoint, const Vector3d* point);
// The waypoint the point is heading for; waypoint 0 when none qualifies.
RacingLineWaypoint* RacingLine_FindNearest(const Vector3d* point);

// Per-waypoint getters. No step of the game uses these seven (the drivers
// and the kart read the waypoint's fields themselves); tests do.
const Vector3d* RacingLine_GetPosition(const RacingLineWaypoint* waypoint);
const Vector3d* RacingLine_GetDirection(const RacingLineWaypoint* waypoint);
const Vector3d* RacingLine_GetLateral(const RacingLineWaypoint* waypoint);
f32 RacingLine_GetCornerSpeedFactor(const RacingLineWaypoint* waypoint);
f32 RacingLine_GetFullSpeedFactor(const RacingLineWaypoint* waypoint);
f32 RacingLine_GetCornerDistance(const RacingLineWaypoint* waypoint);
f32 RacingLine_GetHalfWidth(const RacingLineWaypoint* waypoint);
f32 RacingLine_GetLengthFromPrevious(const RacingLineWaypoint* waypoint);
f32 RacingLine_GetShare(const RacingLineWaypoint* waypoint);
f32 RacingLine_GetStartShare(const RacingLineWaypoint* waypoint);
u32 RacingLine_GetIndex(const RacingLineWaypoint* waypoint);
