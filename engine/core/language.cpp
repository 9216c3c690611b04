/*
 * Holds one language word, 0 until set, stored without a check.
 */
#include "engine/core/language.h"

namespace {

u32 language = 0;

}  // namespace

void App_SetLanguage(u32 word) { language = word; }

u32 App_GetLanguage() { return language; }
