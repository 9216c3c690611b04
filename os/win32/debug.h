#pragma once
// The debugger's output: the engine's trace lines. Nobody reads it unless
// ORX_TRACE is set, when each text goes to stderr as one line.
#include "os/win32/windef.h"

void OutputDebugStringA(LPCSTR text);
