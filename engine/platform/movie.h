#pragma once
// Full-screen movies, played through DirectShow before the game starts.
// Playback blocks the caller until the movie ends or Enter, Escape or Space
// skips it.
#include "base/types.h"
#include "os/win32/windef.h"

// Plays "VIDEO\<name>.mpg", looked for in the Streams folder of the current
// folder and then of the parent folder. 0 when there is no such file;
// otherwise Movie_Play's result.
i32 Movie_PlayVideo(const char* name);

// Plays the movie file at path: 0 after the movie ended, 1 when it ended and
// a movie was skipped with a key at any time during this process, a negative
// error code when it could not be played (E_FAIL when the key window cannot
// be made), after a message box saying why.
i32 Movie_Play(const char* path, HINSTANCE instance);

// Formats the message and shows it in a box captioned "PlayCutscene Error".
void Movie_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
