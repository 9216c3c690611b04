#pragma once
// The program's command line and the readers of its options. Options are
// tokens "-name" compared without regard to case; removed tokens become null.
#include "base/types.h"

constexpr u32 CMDLINE_MAX_CHARS = 1024;
constexpr u32 CMDLINE_MAX_TOKENS = 10;

// Copies the command line (cut at 1,023 characters) and splits it at runs of
// white space, quotes honoured, into at most 10 tokens.
void CmdLine_Set(const char* commandLine);
// The split command line; *count (when asked) receives the number of tokens stored.
char** CmdLine_GetTokens(u32* count);

// Each reader takes pairs (const char* name, T* out) ended by nullptr.
// Flags (u32*): an option that is last or followed by another option (or a
// removed token) gives 1; otherwise the next token is its value: a true word
// gives 1, a false word 0, any other word leaves out unchanged.
void CmdLine_GetFlags(u32 count, char** tokens, u32 remove, ...);
// Integers (i32*): the next token's leading decimal integer, 0 when it has none.
void CmdLine_GetInts(u32 count, char** tokens, u32 remove, ...);
// Texts (char**): the next token itself.
void CmdLine_GetStrings(u32 count, char** tokens, u32 remove, ...);
