/*
 * Draws the failure screen in layers: the dimmed loading picture, two centred messages when there
 * is a main font, and the prompt line last.
 */
#include "game/race/trackfailure.h"

#include "engine/core/text.h"
#include "engine/draw/font.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/loading.h"
#include "game/race/world/pausemenu.h"

void TruckMain_DrawTrackFailure() {
    Loading_DrawPicture();
    Pause_DimScreen();
    if (BitmapFont* font = Game_GetMainFont()) {
        char text[256];
        Text_Get("LS_KART_INGAME_TRACK_NOT_LOADED", 0, text, sizeof text);
        Font_PrintfCentred(font, 200.0f, "%s", text);
        Text_Get("LS_KART_INGAME_TRACK_NOT_LOADED_WHY", 0, text, sizeof text);
        Font_SetScale(font, 0.65f);
        Font_PrintfCentred(font, 250.0f, "%s", text);
        // The font is shared, so the smaller scale must not carry over into other text.
        Font_SetScale(font, 1.0f);
    }
    Pause_DrawInfoText(nullptr, 0, nullptr);
}
