// A HUD frame: the race's values gathered for every racer and view, then
// the gauges and minimaps of the views and the 2D HUD over them.
#include <cmath>

#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "engine/physics/vehicle.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckweapons.h"
#include "game/race/players.h"
#include "game/race/racingline.h"
#include "game/race/truckmain.h"
#include "game/race/world/hud_internal.h"
#include "game/race/world/pausemenu.h"

namespace {

constexpr u8 kYellow[4] = {255, 255, 0, 255};

// Where the kart stands on the lap, 0..1: the lap share up to its target
// waypoint less the part of the last segment still ahead.
f32 LapPosition(GameObject* kart, const Vector3d* at) {
    // Truck_GetCurrentWaypoint gives the waypoint the kart is heading for, so the segment measured
    // here ends at that point and its length runs back to the one before.
    const RacingLineWaypoint* w = RacingLine_GetWaypoint(Truck_GetCurrentWaypoint(kart));
    // A kart without a waypoint counts as standing at the start of the lap.
    if (w == nullptr) return 0.0f;
    const f32 length = RacingLine_GetLengthFromPrevious(w);
    f32 ahead = Vector3d_Distance(at, &w->position);
    // The straight distance can exceed the segment's length when the kart is off the line or
    // behind the segment. The clamp then holds it at the segment's start instead of letting it
    // slip into the one before.
    if (ahead > length) ahead = length;
    const f32 share = RacingLine_GetShare(w);
    // With a start share of 0.5, a share of 0.1, a length of 50 and 20 still ahead, this gives 0.5
    // + 0.1 - 0.04 = 0.56. A segment of zero length counts as fully driven, which also avoids the
    // division by zero.
    const f32 position = RacingLine_GetStartShare(w) + share - (length > 0.0f ? share * ahead / length : 0.0f);
    // Keeps the result below 1: a sum of exactly 1 becomes 0, the start of the next lap.
    return position - std::floor(position);
}

// Without a game context, or for a slot past the player entries, the slot number itself serves as
// the character.
u32 CharacterOf(u32 slot) {
    const GameContext* context = Game_GetContext();
    return context && slot < GAME_PLAYERS ? context->playerEntry[slot] : slot;
}

void ReadRacer(const PlayerRecord* r, HudRacer* out) {
    *out = {};
    // Set before the truck is looked at, so a racer without truck data still gets a marker in the
    // standings.
    out->present = 1;
    out->place = r->racePosition;
    out->character = CharacterOf(r->slot);
    out->totalTimeRemaining = r->timeRemaining;
    out->totalTimeInGame = r->raceTime;
    out->fare = r->fare;
    out->missionsCompleted = r->deliveries;
    out->dirt = r->dirtMeter;
    out->arrowOn = r->arrowOn;
    out->arrowAngle = r->arrowAngle;
    // Outside such a mission the three fields keep the zeros of the reset, and Hud_UpdateGauges
    // then disables the panic meter.
    if (r->state == 1 && r->missionSettings) {
        out->timedMission = 1;
        out->missionTimeLeft = r->timerA;
        out->panic = r->anger;
    }
    GameObject* kart = r->kart;
    const TruckData* data = Truck_GetData(kart);
    // Everything below needs the truck. Without it the speed, lap and weapon fields stay zero, and
    // hasProgress of 0 puts the racer's icon at the start of the bar.
    if (data == nullptr) return;
    out->speed = Truck_GetSpeed(kart);
    const RaycastVehicle* vehicle = Truck_GetVehicle(kart);
    const f32 top = vehicle ? Vehicle_GetAbsoluteMaxSpeed(vehicle) : 0.0f;
    // The sign is dropped so that reversing moves the dial too: a speed of -10 with a top speed of
    // 40 gives 0.25. Anything over the top speed stops at 1, and a missing vehicle gives 0.
    out->speedFraction = top > 0.0f ? std::fmin(std::fabs(out->speed) / top, 1.0f) : 0.0f;
    out->damage = 100.0f - Truck_GetHealth(kart);
    // Raised by one so that 0 can mean that no turbo is held; a held turbo of level 0 fills the
    // first third of the gauge.
    out->nitroLevel = Truck_GetHeldPickup(kart) == PICKUP_TURBO ? Truck_GetTurboLevel(kart) + 1 : 0;
    out->temperature = Truck_GetBrakeTemperature(kart);
    out->water = Truck_GetWater(kart);
    out->waterBottle = out->water;
    out->stars = data->stars;
    out->completedLaps = Truck_GetCurrentLap(kart);
    out->fastestLap = Truck_GetBestLapTime(kart);
    out->previousLap = Truck_GetPreviousLapTime(kart);
    // Once the kart is over the line its time stands at the finish time.
    out->currentLap = Truck_IsFinished(kart) ? data->raceTime : Truck_GetLapTime(kart);
    const i32* ammo = Truck_GetAmmoCounter(r->kart);
    // With no counter or no rounds left, the image and the count stay empty from the reset.
    if (ammo && *ammo > 0) {
        out->weaponImage = Truck_GetWeaponHudImage(r->kart);
        out->weaponCount = static_cast<u32>(*ammo);
    }
    out->wrongWayTime = data->wrongWayTime;
    out->resetFade = data->resetFade;
    // Until the counter passes 1 the standings ignore lapPosition and ease the icon to the start
    // of the bar.
    out->hasProgress = data->waypointCounter > 1 ? 1 : 0;
    Vector3d at;
    Truck_GetPosition(r->kart, &at);
    out->lapPosition = LapPosition(r->kart, &at);
}

// The image is made on the first frame that needs it and kept in the HUD state for the later ones.
void EnsureFade(HudState* state) {
    if (state->fade) return;
    const Colour white = Colour_MakeARGB(255, 255, 255, 255);
    state->fade = Image_Create(&white, 8, 8);
}

}  // namespace

void Hud_GatherFrame(HudFrame* frame) {
    *frame = {};
    frame->gameType = RaceSetup_GetGameType();
    frame->dt = Game_GetFrameTime();
    frame->paused = Pause_IsActive();
    const TruckMainState* race = TruckMain_GetState();
    frame->resultsActive = race && race->exitStep != EXIT_RACING ? 1 : 0;
    frame->attractTime = Game_GetAttractTime();
    frame->afterCountdown = race && race->racePhase > PHASE_COUNTDOWN ? 1 : 0;
    frame->trackTime = Progress_GetTrackTime();
    frame->moneyTarget = RaceSetup_GetMoneyTarget();
    // HUD_RACERS is one past the last valid racer index and so marks a view that has no racer;
    // Hud_RenderFrame tests for it before it uses the index.
    for (u32& v : frame->viewRacer) v = HUD_RACERS;
    for (u32 i = 0; i < Players_GetCount() && i < HUD_RACERS; ++i) {
        const PlayerRecord* r = Players_GetRecord(i);
        ReadRacer(r, &frame->racers[i]);
        frame->racerCount = i + 1;
        // The racer has been read by now, so those without a view of their own still reach the
        // standings. Only the view setup below is skipped, also once all the view slots are taken.
        if (!(r->controlFlags & PLAYER_HUMAN_VIEW) || frame->viewCount >= HUD_PLAYERS) continue;
        // Views are numbered in record order, without gaps: if records 0 and 3 have views,
        // viewRacer starts 0, 3.
        const u32 v = frame->viewCount++;
        frame->viewRacer[v] = i;
        // A null camera makes Hud_RenderFrame skip the gauges and the 2D HUD of this view.
        frame->cameras[v] = r->viewCamera && r->camera ? r->viewCamera : nullptr;
        for (u32 k = 0; k < 4; ++k) frame->viewport[v][k] = r->viewport[k];
        frame->origin[v][0] = r->viewportPixels[0];
        frame->origin[v][1] = r->viewportPixels[1];
    }
}

void Hud_RenderFrame(const HudFrame* frame) {
    HudState* state = Hud_GetState();
    if (state == nullptr) return;
    EnsureFade(state);
    state->font = Game_GetMainFont();
    // Over the results and in the attract demo the gauges are detached and not updated.
    const u32 quiet = frame->resultsActive || frame->attractTime != 0.0f;
    for (u32 s = 0; s < HUD_PLAYERS; ++s) {
        HudData* hud = state->players[s];
        if (hud == nullptr) continue;
        Hud_AttachGauges(hud, quiet ? 0 : 1);
        // Both pointers lead into the frame itself, so the frame has to outlive each later use of
        // the HudData's view.
        hud->viewport = frame->viewport[s];
        hud->viewOrigin = frame->origin[s];
        const u32 r = frame->viewRacer[s];
        if (r < HUD_RACERS && frame->cameras[s] && !quiet) Hud_UpdateGauges(hud, &frame->racers[r], frame);
        Hud_RenderGauges(s, frame->cameras[s], frame);
        // The minimap's plate goes with the minimap: none over the results
        // or the attract demo.
        if (!quiet) MiniMap_DrawBackdrop(&hud->minimap);
    }
    // Each view's minimap has read the blips by now, so the list is emptied only after the loop;
    // emptying it inside would leave the later views without blips.
    state->blipCount = 0;
    if (frame->resultsActive) return;

    Hud_DrawSeparator(frame->viewCount);
    BitmapFont* font = state->font;
    Font_SetAlpha(font, 1.0f);
    Font_SetColour(font, kYellow);
    if (HudData* first = state->players[0]) {
        if (frame->attractTime != 0.0f) {
            // The scale stays in the HudData between calls, so it is put back once the demo text
            // is drawn.
            first->textScale = 1.2f;
            Hud_DrawTextCentredInView(first, Hud_Text("LS_KART_INGAME_DEMOMODE"), 80.0f);
            first->textScale = HUD_TEXT_SCALE;
            return;
        }
        Hud_DrawStandings(frame, frame->viewCount);
    }
    for (u32 s = 0; s < HUD_PLAYERS; ++s) {
        const u32 r = frame->viewRacer[s];
        if (state->players[s] == nullptr || r >= HUD_RACERS || frame->cameras[s] == nullptr) continue;
        // Each player starts from the main font and the standard text scale, whatever the drawing
        // before left in the shared state.
        state->font = Game_GetMainFont();
        state->players[s]->textScale = HUD_TEXT_SCALE;
        Hud_DrawPlayer(s, &frame->racers[r], frame);
    }
    state->font = Game_GetMainFont();
}

void Hud_Draw() {
    // Static because the HudData keep pointers to the viewports and origins in it after this call
    // returns.
    static HudFrame frame;
    if (Hud_GetState() == nullptr) return;
    Hud_GatherFrame(&frame);
    Hud_RenderFrame(&frame);
}
