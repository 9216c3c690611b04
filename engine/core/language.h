#pragma once
// The program's language word, chosen at start from the command line:
// 0 English, 2 German, 3 French, 4 Spanish, 5 Italian.
#include "base/types.h"

void App_SetLanguage(u32 language);
u32 App_GetLanguage();
