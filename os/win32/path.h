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
// winPath is null or empty, or when the result does not fit.
bool Os_ResolvePath(const char* winPath, char* out, size_t cap);
