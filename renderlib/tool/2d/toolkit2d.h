#pragma once
// The 2D toolkit: vector paths, strokes, brushes and fonts drawn on a 2D
// metric mapped onto a camera (gstate2d.h, path2d.h, brush2d.h, font2d.h).
// Toolkit2dOpen comes before any other call of the toolkit.
#include "renderlib/tool/2d/brush2d.h"
#include "renderlib/tool/2d/font2d.h"
#include "renderlib/tool/2d/gstate2d.h"
#include "renderlib/tool/2d/path2d.h"

struct Camera;

// Opens the path, brush, font and graphics-state modules and targets the
// camera (which may be null). 0 when a module cannot open.
i32 Toolkit2dOpen(Camera* camera);
void Toolkit2dClose();
