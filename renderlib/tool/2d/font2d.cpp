#include "renderlib/tool/2d/font2d.h"

// PLACEHOLDER
void Font2dSetFreeListCreateParams(i32, i32) {}
