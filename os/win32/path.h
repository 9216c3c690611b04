#pragma once
// Windows paths to host paths. '\' and '/' both separate components; a leading
// drive letter ("C:") is dropped and the rest is taken relative to the current
// folder, as is any path without a leading separator. A path that starts with
// a separator is a host path from the root. "." and "name\.." drop out before
// the disk is looked at, as on Windows. Each other component is matched
// against the names on disk without regard to ASCII case; a component that
// does not exist keeps the case given, so what is created through the result
// gets the name the program asked for.
#include <cstddef>

// Writes the host path of winPath into out (capacity cap). Returns false when
// winPath is null or empty, when the result does not fit, or, while paths are
// confined, when winPath leaves the current folder.
bool Os_ResolvePath(const char* winPath, char* out, size_t cap);

// While on, a path that starts with a separator, or whose ".." components
// climb above the current folder, does not resolve: names read from data
// cannot reach files outside the game folder. The game turns it on at start.
void Os_ConfinePaths(bool on);

// True when path names something inside the folder it is taken from: no
// leading separator or drive, and no ".." above its start.
bool Os_PathStaysInside(const char* path);
