/*
 * Draws the race results and the cup standings as rows of text over the dimmed screen, picked by
 * the exit step. Both screens share one row layout and differ in how a row finds its vehicle slot
 * and in the value it shows: the finishing order with race times, or the standings with cup
 * points. Nothing is kept between calls; each draw reads the current data again.
 */
#include "game/race/resultscreens.h"

#include <cstdio>

#include "engine/core/text.h"
#include "engine/draw/font.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckorder.h"
#include "game/race/players.h"
#include "game/race/results.h"
#include "game/race/truckmain.h"
#include "game/race/world/pausemenu.h"

namespace {

// Looked up when drawn, after the text tables have been read.
const char* const kPlaceKeys[RESULTS_PLACES] = {
    "LS_KART_INGAME_1ST", "LS_KART_INGAME_2ND", "LS_KART_INGAME_3RD", "LS_KART_INGAME_4TH",
    "LS_KART_INGAME_5TH", "LS_KART_INGAME_6TH", "LS_KART_INGAME_7TH", "LS_KART_INGAME_8TH",
};

constexpr f32 TITLE_Y = 80.0f;
constexpr f32 FIRST_ROW_Y = 130.0f;
constexpr f32 ROW_HEIGHT = 28.0f;
constexpr f32 PLACE_X = 110.0f, NAME_X = 200.0f, VALUE_X = 400.0f, STARS_X = 520.0f;

// A race time as minutes and seconds to the hundredth, "01:02.36".
const char* MinutesSeconds(f32 time, char (&out)[32]) {
    // The cast cuts off the fraction: 62.36 seconds give 1 minute, and the 2.36 left over is
    // padded to "02.36".
    const int minutes = static_cast<int>(time / 60.0f);
    std::snprintf(out, sizeof(out), "%02d:%05.2f", minutes, static_cast<double>(time - 60.0f * static_cast<f32>(minutes)));
    return out;
}

// Returns the caller's buffer so that the lookup can stand directly among the print arguments.
const char* Text(const char* key, char* out, u32 capacity) {
    Text_Get(key, 0, out, capacity);
    return out;
}

void DrawTitle(BitmapFont* font, const char* key) {
    char text[128];
    Font_PrintfCentred(font, TITLE_Y, "%s", Text(key, text, sizeof(text)));
}

// One row: place name, driver, a value and the stars.
void DrawRow(BitmapFont* font, u32 row, u32 slot, const char* value) {
    const PlayerRecord* r = Players_GetRecord(slot);
    if (r == nullptr) return;
    // Row 0 lies at 130, row 1 at 158 and row 7 at 326.
    const f32 y = FIRST_ROW_Y + ROW_HEIGHT * static_cast<f32>(row);
    char text[128];
    Font_Printf(font, PLACE_X, y, "%s", Text(Results_PlaceKey(row), text, sizeof(text)));
    Font_Printf(font, NAME_X, y, "%s", Truck_GetVehicleName(r->kart));
    Font_Printf(font, VALUE_X, y, "%s", value);
    Font_Printf(font, STARS_X, y, "%.0f", static_cast<double>(Truck_GetStars(r->kart)));
}

// Capped at the number of places that have a name, so the place key of a drawn row is not null.
u32 RowCount() { return Players_GetCount() < RESULTS_PLACES ? Players_GetCount() : RESULTS_PLACES; }

}  // namespace

void TruckMain_DrawRaceResults() {
    BitmapFont* font = Game_GetMainFont();
    if (font == nullptr || RaceSetup_GetGameType() == GAMETYPE_FREE_DRIVE) return;
    DrawTitle(font, "LS_KART_INGAME_RACERESULTS");
    for (u32 place = 0; place < RowCount(); ++place) {
        const i32 slot = Truck_GetFinisher(place);
        // An empty place leaves its row blank; the later rows keep their own heights.
        if (slot < 0) continue;
        const f32 time = Truck_GetRaceTime(Players_GetRecord(static_cast<u32>(slot))->kart);
        char value[32];
        DrawRow(font, place, static_cast<u32>(slot), MinutesSeconds(time, value));
    }
    if (RaceSetup_GetGameType() != GAMETYPE_TIME_UNLOCK) return;
    const f32 trackTime = Progress_GetTrackTime();
    const f32 runTime = RaceSetup_GetResultTime(0);
    // The label and the value are arguments of the same print call, so they need separate buffers;
    // the next line then reuses both.
    char text[128], label[128], value[32];
    // Leaves one row empty below the list: with a single racer the verdict lies at 186, the run's
    // time at 214 and the time to beat at 242.
    const f32 y = FIRST_ROW_Y + ROW_HEIGHT * static_cast<f32>(RowCount() + 1);
    Font_PrintfCentred(font, y, "%s",
                       Text(Results_QualifyPassed(trackTime, runTime) ? "LS_KART_INGAME_QUALIFY_SUCCESS"
                                                                       : "LS_KART_INGAME_QUALIFY_FAIL",
                            text, sizeof(text)));
    Font_PrintfCentred(font, y + ROW_HEIGHT, "%s %s", Text("LS_KART_INGAME_QUALIFY_YOURTIME", label, sizeof(label)),
                       MinutesSeconds(runTime, value));
    Font_PrintfCentred(font, y + 2 * ROW_HEIGHT, "%s %s", Text("LS_KART_INGAME_QUALIFY_BEATTIME", label, sizeof(label)),
                       MinutesSeconds(trackTime, value));
}

void TruckMain_DrawCupStandings() {
    BitmapFont* font = Game_GetMainFont();
    if (font == nullptr || RaceSetup_GetGameType() != GAMETYPE_CUP) return;
    DrawTitle(font, "LS_KART_INGAME_CUPSTANDINGS");
    for (u32 standing = 0; standing < RowCount(); ++standing) {
        const i32 slot = RaceSetup_GetStandingSlot(static_cast<i32>(standing));
        char value[16];
        // Points belong to the vehicle slot, not to the standing, so the slot is looked up first.
        // At least two digits are shown: 7 becomes "07".
        std::snprintf(value, sizeof(value), "%.2u", RaceSetup_GetCupPoints(slot));
        DrawRow(font, standing, static_cast<u32>(slot), value);
    }
}

const char* Results_PlaceKey(u32 place) { return place < RESULTS_PLACES ? kPlaceKeys[place] : nullptr; }

void TruckMain_DrawResults(u32 exitStep) {
    // Dimming comes first so that the text is drawn over it. The fade step keeps the dimmed screen
    // without text, and other steps draw nothing.
    switch (exitStep) {
        case EXIT_RESULTS:
            Pause_DimScreen();
            TruckMain_DrawRaceResults();
            Pause_DrawInfoText(nullptr, 0, nullptr);
            break;
        case EXIT_STANDINGS:
            Pause_DimScreen();
            TruckMain_DrawCupStandings();
            Pause_DrawInfoText(nullptr, 0, nullptr);
            break;
        case EXIT_FADE:
            Pause_DimScreen();
            break;
        default:
            break;
    }
}
