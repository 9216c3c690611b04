/*
 * Opens the toolkit's modules in order, closing them all again if one fails, and closes them
 * before a reopening.
 */
#include "renderlib/tool/2d/toolkit2d.h"

i32 Toolkit2dOpen(Camera* camera) {
    Toolkit2dClose();
    if (!Path2dOpen() || !Brush2dOpen() || !Font2dOpen()) {
        Toolkit2dClose();
        return 0;
    }
    GState2dOpen();
    Device2dSetCamera(camera);
    return 1;
}

void Toolkit2dClose() {
    Font2dClose();
    Brush2dClose();
    Path2dClose();
    GState2dClose();
}
