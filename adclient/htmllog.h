#pragma once
// The client's diagnostics as an HTML file: one coloured, timestamped line
// per message. Nothing is written while the file is closed, which is how the
// game runs; tests and tools open it.
#include "base/types.h"

enum : u32 {
    ADC_LOG_TIMESTAMP_NAME = 0x4,  // the file name gets "_YYYYMMDD_HHMM_"
    ADC_LOG_APPEND = 0x2,          // open for appending instead of replacing
};

// Opens baseName + ".html"; 0 on success, 1 when the file does not open.
// Nothing in the game opens the log, so none is written; tests do.
u32 AdLog_Open(const char* baseName, u32 flags);
// Writes the closing tags and closes the file.
void AdLog_Close();
// Switches a level (0..4) off; 1 for a level outside 0..4.
u32 AdLog_DisableLevel(u32 level);
// Switches every level on again.
void AdLog_EnableAllLevels();
// One line at a level; 1 when the log is closed or format is null, else 0.
u32 AdLog_Log(u32 level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The first length characters of text with blanks, quotes, ampersands and
// angle brackets written as HTML entities; the empty text while the log is
// closed. The result lives until the next call.
const char* AdLog_Escape(const char* text, u32 length);
