#pragma once
// Text helpers of the physics library. No allocateBlock: the one text the
// library keeps, a monitor's name, is a MonitorName (debugutil/monitor.h).
#include <cstdarg>

#include "base/types.h"

namespace PhysicsString {

i32 length(const char* text);
// Copies src with its terminating zero.
void copy(char* dst, const char* src);
// Unsigned byte comparison: -1, 0 or 1.
int compare(const char* a, const char* b);
// Compares the first length(a) characters of a and b with 'A'-'Z' folded to
// lower case; an empty a equals anything.
int compareNoCase(const char* a, const char* b);
char toLower(char c);
// Bounded formatting: writes at most maxCount bytes including the terminator,
// which is always written (maxCount > 0). Returns the length written.
i32 formatN(char* buffer, i32 maxCount, const char* format, ...) __attribute__((format(printf, 3, 4)));
i32 formatListN(char* buffer, i32 maxCount, const char* format, va_list args);
// The first c in text, or null. No step of the game searches a text (the
// only texts the library keeps are monitor names); tests do.
const char* findChar(const char* text, char c);

}  // namespace PhysicsString
