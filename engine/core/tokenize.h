#pragma once
// Splitting text in place into tokens.
#include "base/types.h"

// Splits text at each occurrence of separator (compared exactly), or at runs of
// white space when separator is null or empty; split points become
// terminators. With quotes, a part in double quotes is one token without its
// quotes. Empty tokens are kept. Returns the number of pieces, which may exceed
// max: only the first min(count, max) are stored (tokens may be null).
u32 Str_Tokenize(char* text, char** tokens, u32 max, const char* separator, u32 quotes);
u32 Str_SplitWhite(char* text, char** tokens, u32 max, u32 quotes);
