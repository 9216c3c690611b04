/*
 * The overloads differ only in parameters, so the expected callback type selects one.
 */
#include "game/race/emptyhooks.h"

void NoOperation(GameObject*) {}
void NoOperation(GameObject*, f32) {}
void NoOperation(GameObject*, GameObject*, u32) {}

u32 Stub_ReturnZero() { return 0; }
