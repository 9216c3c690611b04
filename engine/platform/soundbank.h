#pragma once
// The global named sound bank.
#include "base/types.h"

void SoundBank_Init();
void SoundBank_Shutdown();
