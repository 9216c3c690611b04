#pragma once
// The C runtime's fopen over a Windows path (see os/win32/path.h). Modes are
// the runtime's: "r", "w", "a", each with an optional '+', and 'b' for binary
// ('t', text, is the default). Binary streams are the host's. Text streams
// read CR LF as LF and write LF as CR LF; a lone CR is kept; a Ctrl-Z (0x1A)
// ends the text they read. Positions in a
// text stream (ftell, fseek, the size found by seeking to the end) count the
// bytes as read, CR LF as one, so that a size found that way is what reads give.
#include <cstdio>

FILE* Win_fopen(const char* winPath, const char* mode);
