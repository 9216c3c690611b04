#pragma once
// What the AnimPath files share: the settings record, groups and the route.
#include "engine/objects/animpath.h"

AnimPathSettings* AnimPath_Settings();
// The group entry of the hash, appended when missing; ANIMPATH_NO_GROUP when
// there is no room.
u32 AnimPath_FindGroup(u32 nameHash);
AnimPathGroup* AnimPath_GetGroup(u32 index);

// The route item's world position and axes; the body's own when there is no
// route item.
void AnimPath_RoutePose(const AnimPathState* state, const PhysicsBody* body, Vector3d* position, Vector3d* at,
                        Vector3d* up);
// The route scene's or the current track's item "Route" 0.
void AnimPath_FindRouteItem(AnimPathState* state);
// At the end of the route animation: the next track (in order or at random,
// as the flags say), or the same.
void AnimPath_PickNextTrack(AnimPathState* state);
// The body at the route item (without one: where the path frame stands,
// facing +z), the route tracking started there.
void AnimPath_PlaceOnRoute(AnimPathState* state, PhysicsBody* body);
