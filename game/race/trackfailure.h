#pragma once
// The screen of a race whose track cannot be loaded: the message over the
// darkened loading picture until Enter, then back to the menus.

// Draws the message and the "Press Enter" line.
void TruckMain_DrawTrackFailure();
