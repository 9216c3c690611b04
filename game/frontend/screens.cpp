#include "game/frontend/screens.h"

#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"

namespace {

// Rows by screen id: load, free, enter, leave, update, draw, overlay. Screens
// without code of their own run on the front end's generic handling.
const ScreenCallbacks kNone = {};
const ScreenCallbacks kLaunch = {nullptr, nullptr, Launch_Enter, Launch_Leave, Launch_Update, Launch_Draw, nullptr};

}  // namespace

const ScreenCallbacks& FrontEnd_GetCallbacks(i32 screen) {
    if (screen == SCREEN_LAUNCH) return kLaunch;
    return kNone;
}
