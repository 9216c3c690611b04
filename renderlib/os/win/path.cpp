/*
 * Tells rooted Windows paths from relative ones by their first two characters, with null counted
 * as relative.
 */
#include "renderlib/os/win/path.h"

i32 OsPathIsAbsolute(const char* name) {
    if (!name) return 0;
    if (name[0] == '\\' || name[0] == '/') return 1;
    const bool letter = (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z');
    return letter && name[1] == ':' ? 1 : 0;
}
