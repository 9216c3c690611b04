#pragma once
// The showroom's views: one per joined player, laid out by how many joined
// (one large view, two side by side, or a grid of four), between the title
// and the info bar.
#include "base/types.h"

struct ViewCamera;

constexpr u32 SHOWROOM_VIEWS = 4;

struct ShowroomViews {
    ViewCamera* cameras[SHOWROOM_VIEWS];
    u32 layout;  // the player count the cameras are laid out for, 0: none yet
};

// The rectangle of view i of a layout for n players, as x, y, width and
// height in fractions of the screen.
void ShowroomViews_Rect(u32 n, u32 i, f32 rect[4]);
// Cameras for n players (1..4), made again only when n changed.
void ShowroomViews_Fit(ShowroomViews* views, u32 n);
void ShowroomViews_Destroy(ShowroomViews* views);
