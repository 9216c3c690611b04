#pragma once
// Sound: DirectSound buffers from WAV files, streamed and positioned.
#include "base/types.h"

void Sound_Init();
void Sound_Shutdown();
void Sound_Update(f32 dt);
