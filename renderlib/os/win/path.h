#pragma once
// Path names as the rendering library meets them: Windows paths.
#include "base/types.h"

// 1 when the name starts at a root: a separator ('\', or '/' of the host) or
// a drive letter and ':'; else 0.
i32 OsPathIsAbsolute(const char* name);
