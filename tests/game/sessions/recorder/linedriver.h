#pragma once
// The recorder's driver: the keys a person would press this frame to take
// player 1's kart along the racing line the way a computer driver takes its
// own, braking for the bends ahead as a practised player does. It only reads the race; its driver state is its own, so a run that
// plays the recorded keys back goes exactly as the recording run did.
#include "base/types.h"

struct DriverKeys {
    bool accelerate = false, brake = false, left = false, right = false;
};

// The keys for this frame; false (and no key) while player 1 is not racing:
// outside a race, before the start, paused, or once the kart has finished.
bool LineDriver_Decide(DriverKeys* keys);
