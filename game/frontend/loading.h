#pragma once
// Loading screens: the loading picture with its texts, and the progress bar
// or moving blocks that the file layer's load-progress callback redraws
// while files load.
#include "base/types.h"

enum : u32 {
    LOADING_TYPE_INITIAL = 0,
    LOADING_TYPE_FRONTEND = 1,
    LOADING_TYPE_1 = 2,
    LOADING_TYPE_2 = 3,
    LOADING_TYPE_3 = 4,
};

// Reads "Load.dat" and the loading texts, and shows picture 0 (start-up).
void Loading_Init();
// Installs the progress callback for a loading type and clears the progress.
void Loading_SetType(u32 type);
void Loading_Stop();
// Shows picture index (0..11; others refused) unless it is already shown and
// force is 0; falls back to picture 0, then to black.
void Loading_SetPicture(u32 index, i32 force);
// The picture of a track from above, kept beside its configuration
// ("Tracks\Meadow\Meadow.cfg": "Tracks\Meadow\Meadow_TopView.png"), as the
// loading picture in the place of picture index (whose texts show over it,
// and which says whether the race waits for Enter), drawn whole on black;
// 0 when it does not load (the picture shown stays).
u32 Loading_SetTrackPicture(const char* trackConfig, u32 index);
// One frame of the picture's fade; 1 once the fade is full (untilFull) or
// empty (not untilFull).
i32 Loading_Draw(i32 withOverlay, f32 progress, i32 untilFull);
// The loading picture alone, without the texts of its index ("Here we go"):
// the backdrop of a message that replaces them.
void Loading_DrawPicture();
void Loading_ProgressCallback(u32 elapsedMs, f32 bytesRead);
// The accumulated progress of the current loading type. The bar reads it
// where it keeps it; no step of the game calls this, tests do.
u32 Loading_GetProgress();
