/*
 * Answers questions about front end screens by id: which callbacks a screen has, what it returned,
 * and which one is current. The callback table is indexed directly by screen id, so its rows must
 * stay in the order of the ids; a row left out in the middle would shift every later screen, while
 * rows missing at the end would compile and be all null. Screens may share functions: the ten
 * information pages use one enter and leave pair, and LevelSelect2 and LevelSelect3 share enter
 * and overlay but update and leave on their own. The other lookups read the game context and keep
 * no state here.
 */
#include "game/frontend/screens.h"

#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"

namespace {

// Rows by screen id: load, free, enter, leave, update, draw, overlay. Screens
// without code of their own run on the front end's generic handling.
const ScreenCallbacks kRows[FRONTEND_SCREENS] = {
    /* None */ {},
    /* Launch */ {nullptr, nullptr, Launch_Enter, Launch_Leave, Launch_Update, Launch_Draw, nullptr},
    /* Title */ {},
    /* Main */ {},
    /* PlayGame */ {nullptr, nullptr, PlayGame_Enter, nullptr, Screen_SyncPicture, nullptr, nullptr},
    /* Options */ {nullptr, nullptr, Options_Enter, nullptr, Screen_SyncPicture, nullptr, nullptr},
    /* LoadSave */ {},
    /* Credits */ {},
    /* Engine */ {nullptr, nullptr, Engine_Enter, Engine_Leave, Engine_Update, nullptr, nullptr},
    /* PlayerSelect */
    {nullptr, nullptr, PlayerSelect_Enter, PlayerSelect_Leave, PlayerSelect_Update, PlayerSelect_Draw,
     PlayerSelect_Overlay},
    /* PlayerSelect2 */
    {nullptr, nullptr, PlayerSelect2_Enter, PlayerSelect2_Leave, PlayerSelect2_Update, PlayerSelect2_Draw,
     PlayerSelect2_Overlay},
    /* PlayerSelect3D */
    {nullptr, nullptr, PlayerSelect3D_Enter, PlayerSelect3D_Leave, PlayerSelect3D_Update, PlayerSelect3D_Draw,
     PlayerSelect3D_Overlay},
    /* PlayerSelect3D_2 */
    {PlayerSelect3D2_Load, PlayerSelect3D2_Free, PlayerSelect3D2_Enter, PlayerSelect3D2_Leave, PlayerSelect3D2_Update,
     PlayerSelect3D2_Draw, PlayerSelect3D2_Overlay},
    /* CupSelect */ {nullptr, nullptr, CupSelect_Enter, CupSelect_Leave, CupSelect_Update, nullptr, CupSelect_Overlay},
    /* LevelSelect */
    {nullptr, nullptr, LevelSelect_Enter, LevelSelect_Leave, LevelSelect_Update, LevelSelect_Draw,
     LevelSelect_Overlay},
    /* LevelSelect2 */
    {nullptr, nullptr, LevelGrid_Enter, LevelSelect2_Leave, LevelSelect2_Update, nullptr, LevelGrid_Overlay},
    /* LevelSelect3 */
    {nullptr, nullptr, LevelGrid_Enter, LevelSelect3_Leave, LevelSelect3_Update, nullptr, LevelGrid_Overlay},
    /* ControllerOptions */
    {nullptr, nullptr, ControllerOptions_Enter, ControllerOptions_Leave, ControllerOptions_Update, ControllerOptions_Draw,
     ControllerOptions_Overlay},
    /* ControllerOptions2 */
    {nullptr, nullptr, ControllerOptions2_Enter, ControllerOptions2_Leave, ControllerOptions2_Update,
     ControllerOptions2_Draw, ControllerOptions2_Overlay},
    /* GameOptions */ {nullptr, nullptr, GameOptions_Enter, nullptr, GameOptions_Update, nullptr, nullptr},
    /* SoundOptions */
    {nullptr, nullptr, SoundOptions_Enter, SoundOptions_Leave, SoundOptions_Update, SoundOptions_Draw, nullptr},
    /* VehicleSetup */ {nullptr, nullptr, nullptr, nullptr, VehicleSetup_Update, nullptr, nullptr},
    /* Information_Main, Sub1..Sub9 */
    {nullptr, nullptr, InfoPage_Enter, InfoPage_Leave, nullptr, nullptr, nullptr},
    {nullptr, nullptr, InfoPage_Enter, InfoPage_Leave, nullptr, nullptr, nullptr},
    {nullptr, nullptr, InfoPage_Enter, InfoPage_Leave, nullptr, nullptr, nullptr},
    {nullptr, nullptr, InfoPage_Enter, InfoPage_Leave, nullptr, nullptr, nullptr},
    {nullptr, nullptr, InfoPage_Enter, InfoPage_Leave, nullptr, nullptr, nullptr},
    {nullptr, nullptr, InfoPage_Enter, InfoPage_Leave, nullptr, nullptr, nullptr},
    {nullptr, nullptr, InfoPage_Enter, InfoPage_Leave, nullptr, nullptr, nullptr},
    {nullptr, nullptr, InfoPage_Enter, InfoPage_Leave, nullptr, nullptr, nullptr},
    {nullptr, nullptr, InfoPage_Enter, InfoPage_Leave, nullptr, nullptr, nullptr},
    {nullptr, nullptr, InfoPage_Enter, InfoPage_Leave, nullptr, nullptr, nullptr},
    /* Tutorial_Main */ {},
    /* GameModes */ {nullptr, nullptr, nullptr, GameModes_Leave, Screen_SyncPicture, nullptr, nullptr},
    /* TimeGame */ {nullptr, nullptr, nullptr, TimeGame_Leave, nullptr, nullptr, nullptr},
    /* MoneyGame */ {nullptr, nullptr, nullptr, MoneyGame_Leave, nullptr, nullptr, nullptr},
    /* QuitGame */ {nullptr, nullptr, nullptr, nullptr, QuitGame_Update, nullptr, QuitGame_Overlay},
    /* Podium */ {Podium_Load, Podium_Free, Podium_Enter, Podium_Leave, Podium_Update, nullptr, nullptr},
};

}  // namespace

// Returns a reference in every case, so callers need no null test for the row, but they must test
// each pointer in it, as many are null. An id of -1 or of FRONTEND_SCREENS gives the empty row,
// which is static and so stays valid after the call.
const ScreenCallbacks& FrontEnd_GetCallbacks(i32 screen) {
    static const ScreenCallbacks kNone = {};
    return screen >= 0 && screen < static_cast<i32>(FRONTEND_SCREENS) ? kRows[screen] : kNone;
}

// The pointer leads into the context's own array, so writes through it change the live screen.
// currentScreen is used as the index without a range test and has to be a valid id when this is
// called; only a null context is caught.
FrontEndScreen* Screen_Current() {
    GameContext* context = Game_GetContext();
    return context ? &context->screens[context->currentScreen] : nullptr;
}

// A null context also gives -1, the same answer as an id out of range, so callers can't tell the
// two apart.
i32 Screen_GetResult(i32 screen) {
    const GameContext* context = Game_GetContext();
    if (!context || screen < 0 || screen >= static_cast<i32>(FRONTEND_SCREENS)) return -1;
    return context->screens[screen].result;
}

// The result is clamped to 0..2: -1, which also stands for no context, becomes 0, 1 stays 1 and 5
// becomes 2. Select3D_WriteSlots can therefore pass the value on without a test of its own.
u32 Screen_GetEngineClass() {
    const i32 result = Screen_GetResult(SCREEN_ENGINE);
    return result < 0 ? 0 : (result > 2 ? 2 : static_cast<u32>(result));
}

// The string is the item's own and not a copy, so it must not be freed here or by the caller. Null
// comes back for a null item, for n at or past FRONTEND_USERDATA, and for an entry that is itself
// null.
const char* Item_GetUserData(const FrontEndItem* item, u32 n) {
    return item && n < FRONTEND_USERDATA ? item->userData[n] : nullptr;
}
