// One player's 2D HUD: labels, speed, weapon, place, stars, laps and times,
// the game type's counters, the mission meters, the flashing time and the
// wrong-way message.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/world/hud_internal.h"

namespace {

constexpr u8 kYellow[4] = {255, 255, 0, 255};
constexpr u8 kAmber[4] = {200, 128, 0, 255};
constexpr u8 kRed[4] = {255, 64, 0, 255};
constexpr u8 kWhite[4] = {255, 255, 255, 255};
constexpr u32 kLineChars = 256;

// Asked for on each use and not kept, because DrawMissionMeters swaps the HUD's font; colour and
// alpha go to whichever font is set at that moment.
BitmapFont* Font() { return Hud_GetFont(); }
void SetColour(const u8 rgba[4]) { Font_SetColour(Font(), rgba); }
void Alpha(f32 alpha) { Font_SetAlpha(Font(), alpha); }

// Text at a position scaled by its z times the factor; the scale returns to
// the default after.
void TextAt(HudData* hud, const char* text, const HudPos& p, f32 factor, u32 centred, u32 right) {
    hud->textScale = p.z * factor;
    Hud_DrawText(hud, text, p.x, p.y, centred, right);
    hud->textScale = HUD_TEXT_SCALE;
}

void DrawLabels(HudData* hud) {
    if (GameData_GetUseDamage()) {
        SetColour(kYellow);
        TextAt(hud, Hud_Text("LS_KART_INGAME_HUD_DAMAGE"), hud->damageTextPos, 0.9f, 0, 0);
    }
    // Sets no colour of its own: it is drawn in the yellow of the damage label or, without damage,
    // in that of Hud_DrawPlayer.
    if (GameData_GetUseNitro()) TextAt(hud, Hud_Text("LS_KART_INGAME_HUD_NITRO"), hud->nitroTextPos, 0.9f, 0, 0);
    if (GameData_GetWaterBrakes()) {
        SetColour(kYellow);
        TextAt(hud, Hud_Text("LS_KART_INGAME_HUD_TEMPERATURE"), hud->temperaturePos, 0.9f, 0, 0);
        TextAt(hud, Hud_Text("LS_KART_INGAME_HUD_WATER"), hud->waterGaugePos, 0.9f, 0, 0);
    }
}

void DrawSpeedAndWeapon(HudData* hud, const HudRacer* racer) {
    char text[32];
    if (hud->gauges[GAUGE_SPEEDO]) {
        SetColour(kYellow);
        // Cut to a whole number and padded to three digits: 87.6 shows as 087.
        std::snprintf(text, sizeof(text), "%.3d", static_cast<i32>(racer->speed));
        TextAt(hud, text, hud->speedoPos, 0.9f, 0, 0);
    }
    if (racer->weaponImage && racer->weaponCount > 0) {
        Hud_DrawImage(hud, racer->weaponImage, hud->weaponPos.x, hud->weaponPos.y, hud->weaponPos.z);
        std::snprintf(text, sizeof(text), "%u", racer->weaponCount);
        TextAt(hud, text, hud->weaponTextPos, 0.9f, 0, 0);
    }
}

void DrawPlace(HudData* hud, const HudRacer* racer) {
    // A frame can hold 16 racers but there are only 8 place images; from the ninth place on
    // nothing is drawn.
    if (racer->place < HUD_PLACES) {
        Hud_DrawImage(hud, hud->positionImages[racer->place], hud->positionPos.x, hud->positionPos.y,
                      hud->positionPos.z);
    }
}

void DrawStars(HudData* hud, const HudRacer* racer) {
    Hud_DrawImage(hud, hud->starImage, hud->starPos.x, hud->starPos.y, hud->starPos.z);
    char text[16];
    std::snprintf(text, sizeof(text), "%u", racer->stars);
    SetColour(kAmber);
    hud->textScale = hud->starNumPos.z * 0.9f;
    Hud_DrawText(hud, text, hud->starPos.x, hud->starPos.y, 1, 0);
    hud->textScale = HUD_TEXT_SCALE;
    SetColour(kYellow);
}

void LapLine(HudData* hud, const char* key, f32 seconds, const HudPos& p) {
    char time[32], text[kLineChars];
    Hud_FormatTime(time, sizeof(time), seconds);
    std::snprintf(text, sizeof(text), "%s  %s", Hud_Text(key), time);
    TextAt(hud, text, p, HUD_TEXT_SCALE, 0, 0);
}

void DrawLapNumber(HudData* hud, const HudRacer* racer, u32 humans) {
    if (humans < 3) {
        SetColour(kYellow);
        TextAt(hud, Hud_Text("LS_KART_INGAME_LAP"), hud->lapTitlePos, 1.0f, 0, 0);
    }
    Hud_DrawImage(hud, hud->timeImage, hud->lap1IconPos.x, hud->lap1IconPos.y, hud->lap1IconPos.z);
    char text[16];
    std::snprintf(text, sizeof(text), "%u", Hud_LapShown(racer->completedLaps, Game_GetLapCount()));
    SetColour(kYellow);
    TextAt(hud, text, hud->lap1IconPos, 0.9f, 1, 0);
}

void DrawLaps(HudData* hud, const HudRacer* racer, u32 humans) {
    DrawLapNumber(hud, racer, humans);
    SetColour(kAmber);
    Alpha(0.7f);
    LapLine(hud, "LS_KART_INGAME_HUD_FASTEST_LAP", racer->fastestLap, hud->lap1Pos);
    LapLine(hud, "LS_KART_INGAME_HUD_PREVIOUS_LAP", racer->previousLap, hud->lap2Pos);
    SetColour(kYellow);
    LapLine(hud, "LS_KART_INGAME_HUD_CURRENT_LAP", racer->currentLap, hud->lap3Pos);
}

// Qualifying: the lap (the only one), the track's time to beat where the
// best lap stands in a race, so that the player sees what he races for, and
// under it the time left of it, flashing when short.
void DrawQualifying(HudData* hud, const HudRacer* racer, const HudFrame* frame, u32 humans) {
    DrawLapNumber(hud, racer, humans);
    SetColour(kAmber);
    Alpha(0.7f);
    LapLine(hud, "LS_KART_INGAME_HUD_TIME_TO_BEAT", frame->trackTime, hud->lap1Pos);
    Alpha(1.0f);
    // The lap ends at the time to beat: the time left stops at 0, red.
    const f32 left = frame->trackTime > racer->currentLap ? frame->trackTime - racer->currentLap : 0.0f;
    // The parity of the quarter seconds left flips the colour four times a second: 9.6 gives 38,
    // even and amber; 9.3 gives 37, odd and yellow.
    const u32 odd = static_cast<i32>(left * 4.0f) & 1;
    SetColour(kAmber);
    // Tested before the flashing, because 0 is also below 10 and would otherwise show amber.
    if (left <= 0.0f) {
        SetColour(kRed);
    } else if (left < 10.0f && odd) {
        SetColour(kYellow);
    }
    LapLine(hud, "LS_KART_INGAME_HUD_CURRENT_LAP", left, hud->lap3Pos);
}

// Drops the fraction and doesn't split off hours: 125.9 gives 02:05 and 3725 gives 62:05.
void MinutesSeconds(char* out, u32 capacity, f32 seconds) {
    const i32 whole = static_cast<i32>(seconds);
    std::snprintf(out, capacity, "%02d:%02d", whole / 60, whole % 60);
}

// Free drive shows the laps alone, qualifying the place and its own lap lines, and every other
// type the place, stars and laps. The switch then adds the lines that belong to one type.
void DrawGameTypeCounters(HudData* hud, const HudRacer* racer, const HudFrame* frame, u32 humans) {
    const u32 type = frame->gameType;
    // The place counts against the qualifying run's rival too; stars are
    // neither won nor spent there.
    if (type != GAMETYPE_FREE_DRIVE) DrawPlace(hud, racer);
    if (type != GAMETYPE_FREE_DRIVE && type != GAMETYPE_TIME_UNLOCK) DrawStars(hud, racer);
    // DrawQualifying draws the lap number itself and writes at the same lap positions, so only one
    // of the two may run.
    if (type != GAMETYPE_TIME_UNLOCK) DrawLaps(hud, racer, humans);
    char text[kLineChars];
    switch (type) {
        case GAMETYPE_TIME_UNLOCK: DrawQualifying(hud, racer, frame, humans); break;
        case GAMETYPE_TIME_CHALLENGE:
            MinutesSeconds(text, sizeof(text), racer->totalTimeRemaining);
            SetColour(hud->totalTimeRemainingColour);
            TextAt(hud, text, hud->totalTimeRemainingPos, HUD_TEXT_SCALE, 1, 0);
            break;
        case GAMETYPE_MONEY_CHALLENGE:
            MinutesSeconds(text, sizeof(text), racer->totalTimeInGame);
            SetColour(hud->totalTimeInGameColour);
            TextAt(hud, text, hud->totalTimeInGamePos, HUD_TEXT_SCALE, 1, 0);
            std::snprintf(text, sizeof(text), "%s @%.2f", Hud_Text("LS_TARGET"), static_cast<double>(frame->moneyTarget));
            SetColour(hud->missionTargetAmountColour);
            TextAt(hud, text, hud->missionTargetAmountPos, HUD_TEXT_SCALE, 0, 1);
            break;
        case GAMETYPE_ALTERNATIVE:
            std::snprintf(text, sizeof(text), "%s %u", Hud_Text("LS_MISSIONS_COMPLETED"), racer->missionsCompleted);
            SetColour(hud->missionsCompletedColour);
            TextAt(hud, text, hud->missionsCompletedPos, HUD_TEXT_SCALE, 0, 1);
            break;
        default: break;
    }
}

// The documented meter shows the fare in every game the meter font is
// loaded for; here only in the taxi games (the time and money games and the
// taxi rounds), where fares are earned: a race would show a meter stuck at
// 0.00.
bool TaxiGame(u32 type) {
    return type == GAMETYPE_TIME_CHALLENGE || type == GAMETYPE_MONEY_CHALLENGE || type == GAMETYPE_ALTERNATIVE;
}

// Borrows the font slot of the HUD state for each meter. The colour is set after the font, because
// SetColour works on the current one. The font saved at the top has to be back before returning,
// or the next view would start with a meter's font.
void DrawMissionMeters(HudData* hud, const HudRacer* racer, const HudFrame* frame) {
    HudState* state = Hud_GetState();
    BitmapFont* font = Hud_GetFont();
    char text[32];
    if (racer->timedMission && state->timerFont) {
        Hud_SetFont(state->timerFont);
        std::snprintf(text, sizeof(text), "%d", static_cast<i32>(racer->missionTimeLeft));
        // The number shown is cut, so 10.9 reads 10 and is already urgent, while 11.0 reads 11 and
        // isn't: the colour changes with the step from 11 to 10.
        SetColour(racer->missionTimeLeft < 11.0f ? hud->timeRemainingUrgentColour : hud->timeRemainingColour);
        TextAt(hud, text, hud->timeRemainingPos, HUD_TEXT_SCALE, 1, 0);
    }
    // A layout without a taxi meter position has a z of 0 here, which keeps the fare off.
    if (state->meterFont && hud->taxiMeterTextPos.z > 0.0f && TaxiGame(frame->gameType)) {
        Hud_SetFont(state->meterFont);
        std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(racer->fare));
        SetColour(hud->taxiMeterTextColour);
        TextAt(hud, text, hud->taxiMeterTextPos, HUD_TEXT_SCALE, 0, 1);
    }
    Hud_SetFont(font);
}

// The time of a new best lap flies from the message place to the current
// lap line in one second.
void Hud_DrawFlashTime(HudData* hud, const HudData* first, f32 dt) {
    if (hud->flashTimer <= 0.0f) {
        hud->flashTimer = 0.0f;
        return;
    }
    // The timer starts at 2, so it runs out after one second. The last step can take it just below
    // 0; the sine is then negative, the alpha is clamped to 0 and that frame shows nothing.
    hud->flashTimer -= 2.0f * dt;
    const f32 wave = std::sin(hud->flashTimer);
    SetColour(kRed);
    Alpha(wave < 0.0f ? 0.0f : (wave > 1.0f ? 1.0f : wave));
    // The sine peaks on the way from 2 to 0: the scale goes from about 1.86 up to 1.95 and shrinks
    // to about 0.98 at the end, while the alpha fades out with it.
    hud->textScale = (wave * 1.5f + 1.5f) * HUD_TEXT_SCALE;
    const f32 t = 1.0f - hud->flashTimer / 2.0f;
    const f32 x = first->wrongWayPos.x + (hud->lap3Pos.x - first->wrongWayPos.x) * t;
    // Starts at half the y of player 0's wrong-way message and ends 20 units past the y of the
    // current lap line: with 200 and 400 it runs from 100 to 420 and is at 260 when the timer is
    // 1.
    const f32 y = first->wrongWayPos.y / 2.0f + (hud->lap3Pos.y + 20.0f - first->wrongWayPos.y / 2.0f) * t;
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(hud->flashValue));
    Hud_DrawText(hud, text, x, y, 1, 0);
    hud->textScale = HUD_TEXT_SCALE;
    Alpha(1.0f);
}

}  // namespace

void Truck_DrawResetFade(u32 slot, HudData* hud, const HudRacer* racer, const HudFrame* frame) {
    // Returning here also holds the blink clock, which goes on from the same point after the
    // pause.
    if (frame->paused) return;
    if (racer->wrongWayTime > 2.0f) {
        hud->wrongWayBlink += frame->dt;
        // One round lasts a second: the message shows for the first half and is hidden for the
        // second.
        if (hud->wrongWayBlink < 0.5f) Hud_DrawWrongWay(slot);
        if (hud->wrongWayBlink > 1.0f) hud->wrongWayBlink = 0.0f;
    } else {
        // Back to 0, so that the message starts with its visible half the next time.
        hud->wrongWayBlink = 0.0f;
    }
    HudState* state = Hud_GetState();
    if (racer->resetFade > 0.0f && state->fade && hud->viewport) {
        Image_SetColour(state->fade, 1.0f, 1.0f, 1.0f, racer->resetFade);
        // The viewport is in fractions of the screen and the rectangle in 640 x 480 units: a lower
        // half of 0, 0.5, 1, 0.5 becomes 0, 240, 640, 240.
        const f32 rect[4] = {hud->viewport[0] * 640.0f, hud->viewport[1] * 480.0f, hud->viewport[2] * 640.0f,
                             hud->viewport[3] * 480.0f};
        Image_Draw(state->fade, 0, rect, 0);
    }
}

// Position and scale come from player 0's layout for every slot, while the slot's own layout is
// the one the text is drawn through.
void Hud_DrawWrongWay(u32 slot) {
    HudState* state = Hud_GetState();
    const f32* first = Hud_GetWrongWayPos();
    if (state == nullptr || slot >= HUD_PLAYERS || state->players[slot] == nullptr || first == nullptr) return;
    HudData* hud = state->players[slot];
    const HudPos at = {first[0], first[1], first[2]};
    u8 colour[4] = {255, 255, 255, 255};
    // Copied before white is set, because the colour lives in the font and has to be put back for
    // whoever draws next.
    if (Font()) std::copy(Font()->colour, Font()->colour + 4, colour);
    const f32 scale = hud->textScale;
    SetColour(kWhite);
    hud->textScale = at.z * HUD_TEXT_SCALE;
    Hud_DrawText(hud, Hud_Text("LS_KART_INGAME_WRONGWAY"), at.x, at.y, 1, 0);
    hud->textScale = scale;
    SetColour(colour);
}

// The caller has to make sure that the HUD state and this slot's layout exist. The reset fade
// comes first, so that its white lies under the flash time, labels, counters and meters.
void Hud_DrawPlayer(u32 slot, const HudRacer* racer, const HudFrame* frame) {
    HudState* state = Hud_GetState();
    HudData* hud = state->players[slot];
    Truck_DrawResetFade(slot, hud, racer, frame);
    Hud_DrawFlashTime(hud, state->players[0] ? state->players[0] : hud, frame->dt);
    // The flash can leave the font red, so colour and alpha are set again before the labels, which
    // partly rely on them.
    SetColour(kYellow);
    Alpha(1.0f);
    DrawLabels(hud);
    DrawSpeedAndWeapon(hud, racer);
    DrawGameTypeCounters(hud, racer, frame, frame->viewCount);
    DrawMissionMeters(hud, racer, frame);
}
