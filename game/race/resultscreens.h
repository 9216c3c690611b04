#pragma once
// The results screens of the in-game process: the race results and the cup
// standings over the pause backdrop, by exit step.
#include "base/types.h"

// The text key of a finishing place (0-based); null past the eighth, which
// has no name.
const char* Results_PlaceKey(u32 place);
// The race results: the places with their drivers, times and stars (and in
// qualifying whether the time passed); none in a time trial.
void TruckMain_DrawRaceResults();
// The cup standings with their points and stars; only in a cup.
void TruckMain_DrawCupStandings();
// Draws what the exit step shows.
void TruckMain_DrawResults(u32 exitStep);
