// The one-player 3D select screen: every vehicle on a turning carousel, the
// chosen one at the front, spinning.
#include "base/format.h"
#include "engine/assets/mesh.h"
#include "engine/core/config.h"
#include "engine/core/text.h"
#include "engine/draw/camera.h"
#include "engine/draw/font.h"
#include "engine/draw/light.h"
#include "engine/objects/framenode.h"
#include "engine/objects/scalar.h"
#include "engine/scene/scene.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_view.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padquery.h"
#include "game/frontend/playerselect.h"
#include "game/frontend/racesetup.h"
#include "game/frontend/screens.h"
#include "game/frontend/select3d_commit.h"
#include "game/frontend/showroom_layout.h"

namespace {

constexpr f32 kSpinRate = 80.0f;  // degrees a second of the chosen vehicle
constexpr u32 kTimeUnlockCharacter = 8;
constexpr u32 kField = 6;
// The time unlock is one lap against the clock and one rival: the player's
// kart and the rival's, nobody else to crowd the lap being timed.
constexpr u32 kTimeUnlockField = 2;
constexpr f32 kViewFov = 0.7f;  // the showroom's: the ring's front fills the lower half

struct CarouselVehicle {
    char name[64];
    u32 entry;  // the vehicle's entry (character) in the entry table
    FrameNode* node;
    LwsScene* scene;
};

struct CarouselState {
    CarouselVehicle vehicles[GAME_ENTRIES];
    u32 count;
    FrameNode* root;
    FrameNode* carousel;
    FrameNode* camera;
    ShowroomTurn turn;
    Light* ambient;
};

CarouselState g_carousel;

// A kart runs free time trials against its ghost once a qualifying run won
// it its time unlock (or the progression opened it outright); before that a
// time trial with it is the qualifying run.
bool Qualified(i32 entry) { return Progress_GetFlagA(entry) || Progress_GetTimeUnlock(entry); }

FrontEndScreen& Screen() { return Game_GetContext()->screens[SCREEN_PLAYERSELECT3D]; }

void ShowLoadingFrame() {
    BitmapFont* font = Game_GetMainFont();
    if (!font) return;
    static constexpr u8 kWhite[4] = {255, 255, 255, 255};
    Camera_BeginMain(1);
    Camera_Clear(Game_GetContext()->mainCamera, 1, 1);
    Font_SetScale(font, 1.0f);
    Font_SetColour(font, kWhite);
    const f32 half = Font_GetLineHeight(font) / 2.0f;
    Font_Printf(font, 320.0f - Font_GetTextWidth(font, "LOADING...") / 2.0f, 240.0f - 3.0f * half, "LOADING...");
    Font_Printf(font, 320.0f - Font_GetTextWidth(font, "PLEASE WAIT") / 2.0f, 240.0f - half, "PLEASE WAIT");
    Camera_BeginMain(0);
    Camera_ShowMain();
}

void LoadVehicles(GameContext* context) {
    Mesh_SetEnvMapCoefficient(0.75f);
    for (u32 e = 0; e < context->entryCount && e < GAME_ENTRIES; ++e) {
        if (!context->entries[e][0]) continue;
        ConfigFile* cfg = Showroom_OpenVehicle(context->entries[e]);
        if (!cfg) continue;
        CarouselVehicle& vehicle = g_carousel.vehicles[g_carousel.count];
        vehicle.node = FrameNode_Create(g_carousel.carousel);
        const char* scene = Cfg_GetValue(cfg, "FrontEndLws");
        if (scene) vehicle.scene = Scene_Load(scene, vehicle.node, 0);
        if (!vehicle.scene && (scene = Cfg_GetValue(cfg, "VehicleLws"))) vehicle.scene = Scene_Load(scene, vehicle.node, 0);
        if (vehicle.scene) {
            Cfg_GetString(cfg, "Name", vehicle.name, sizeof vehicle.name);
            vehicle.entry = e;
            ++g_carousel.count;
        } else {
            FrameNode_DestroyRef(&vehicle.node);
        }
        Cfg_Close(cfg);
    }
    Mesh_SetEnvMapCoefficient(-1.0f);
}

// The screen's own scene, when it has one, is the stage: floor and lights.
void ShowStage(FrontEndScreen& screen, u32 on) {
    if (!screen.scene) return;
    FrameNode_Attach(screen.sceneFrame, on ? g_carousel.root : nullptr);
    if (on) {
        Scene_CreateLights(screen.scene);
        if (!g_carousel.ambient) g_carousel.ambient = FrontEnd_CreateAmbient(screen.scene, g_carousel.root);
    }
    FrontEnd_SetSceneLights(screen.scene, g_carousel.ambient, on);
}

void DestroyCarousel() {
    for (u32 i = 0; i < g_carousel.count; ++i) {
        Scene_Release(&g_carousel.vehicles[i].scene);
        FrameNode_DestroyRef(&g_carousel.vehicles[i].node);
    }
    if (g_carousel.ambient) Light_Destroy(g_carousel.ambient);
    FrameNode_DestroyRef(&g_carousel.camera);
    FrameNode_DestroyRef(&g_carousel.carousel);
    FrameNode_DestroyRef(&g_carousel.root);
    g_carousel = CarouselState{};
}

}  // namespace

void PlayerSelect3D_Enter(void*) {
    GameContext* context = Game_GetContext();
    ShowLoadingFrame();
    context->onlyPad = static_cast<i8>(context->lastPad);
    context->lockOut = 0;
    DestroyCarousel();
    g_carousel.root = FrameNode_Create(nullptr);
    g_carousel.carousel = FrameNode_Create(g_carousel.root);
    g_carousel.camera = FrameNode_Create(g_carousel.root);
    LoadVehicles(context);
    for (u32 i = 0; i < g_carousel.count; ++i) Showroom_PlaceVehicle(g_carousel.vehicles[i].node, i, g_carousel.count);
    Showroom_PlaceCamera(g_carousel.camera, 5.0f, -27.5f);
    ShowStage(Screen(), 1);
    Showroom_TurnTo(&g_carousel.turn, 0, g_carousel.count);
}

void PlayerSelect3D_Update(void* arg) {
    const f32 dt = *static_cast<f32*>(arg);
    FrontEndScreen& screen = Screen();
    screen.focus = Screen_GetResult(SCREEN_PLAYGAME);
    const u32 n = g_carousel.count;
    // Nothing to choose: the screen stays blocked.
    if (n == 0) {
        screen.override = 1;
        return;
    }
    if (!Showroom_IsTurning(&g_carousel.turn)) {
        if (Pad_LeftPressed(PAD_ANY)) Showroom_Step(&g_carousel.turn, n, 1);
        else if (Pad_RightPressed(PAD_ANY)) Showroom_Step(&g_carousel.turn, n, -1);
    }
    Showroom_Follow(&g_carousel.turn, dt);
    FrontEnd_SetHeading(g_carousel.carousel, g_carousel.turn.current);
    const CarouselVehicle& chosen = g_carousel.vehicles[g_carousel.turn.selected];
    const Vector3d up = {0.0f, 1.0f, 0.0f};
    FrameNode_Rotate(chosen.node, &up, kSpinRate * dt * 3.14159265f / 180.0f, 1);
    Scene_AdvanceTime(chosen.scene, dt);
}

void PlayerSelect3D_Draw(void*) {
    GameContext* context = Game_GetContext();
    if (!g_carousel.root || g_carousel.count == 0) return;
    const f32 fov = Camera_GetFov(context->mainCamera);
    Camera_SetFov(context->mainCamera, kViewFov);
    Camera_Clear(context->mainCamera, 1, 1);
    FrontEnd_RenderView(context->mainCamera, g_carousel.camera, g_carousel.root, nullptr, nullptr);
    Camera_SetFov(context->mainCamera, fov);
}

// The kart in front by name and what a time trial with it is: the
// qualifying run or the free laps against the ghost.
void PlayerSelect3D_Overlay(void*) {
    BitmapFont* font = Game_GetMainFont();
    if (!font || g_carousel.count == 0) return;
    const CarouselVehicle& chosen = g_carousel.vehicles[g_carousel.turn.selected];
    static constexpr u8 kWhite[4] = {255, 255, 255, 255};
    static constexpr u8 kRed[4] = {255, 120, 100, 255};
    static constexpr u8 kGold[4] = {255, 220, 120, 255};
    Font_SetAlpha(font, 1.0f);
    Font_SetScale(font, 1.2f);
    Font_SetColour(font, kWhite);
    Font_Printf(font, 320.0f - Font_GetTextWidth(font, "%s", chosen.name) / 2.0f, 135.0f, "%s", chosen.name);
    const bool qualified = Qualified(static_cast<i32>(chosen.entry));
    char text[512];
    Text_Get(qualified ? "LS_FRONTEND_ITEMS_QUALIFIED" : "LS_FRONTEND_ITEMS_NOTQUALIFIED", 0, text, sizeof text);
    Font_SetScale(font, 0.75f);
    Font_SetColour(font, qualified ? kGold : kRed);
    Font_PrintfBox(font, 70.0f, 180.0f, 500.0f, 0.0f, 1, "%s", text);
    Font_SetScale(font, 1.0f);
}

void PlayerSelect3D_Leave(void*) {
    GameContext* context = Game_GetContext();
    const u32 chosen = g_carousel.count ? g_carousel.vehicles[g_carousel.turn.selected].entry : 0;
    ShowStage(Screen(), 0);
    DestroyCarousel();
    context->onlyPad = -1;
    RaceSetup_Reset();
    RaceSetup_SetEngineClass(static_cast<i32>(Screen_GetEngineClass()));
    u32 gameType = PlayerSelect_GameType(Screen_GetResult(SCREEN_PLAYGAME));
    u8 characters[SELECT_PLAYERS];
    for (u32 slot = 0; slot < SELECT_PLAYERS; ++slot) {
        characters[slot] = SELECT_NONE;
        context->playerPad[slot] = SELECT_NONE;
        context->slotComputer[slot] = 1;
        RaceSetup_SetComputerDriven(1, static_cast<i32>(slot));
    }
    characters[0] = static_cast<u8>(chosen);
    context->playerPad[0] = context->lastPad;
    context->slotComputer[0] = 0;
    RaceSetup_SetComputerDriven(0, 0);
    PlayerSelect_DrawComputerCharacters(characters);
    Game_SetViewCount(1);
    Game_SetVehicleCount(kField);
    // The lap setting outlives this race: the time unlock's single lap comes
    // from its game type, and any later race starts from the usual three.
    Game_SetLapCount(SELECT_USUAL_LAPS);
    if (gameType == GAMETYPE_FREE_DRIVE && !Qualified(static_cast<i32>(chosen))) {
        gameType = GAMETYPE_TIME_UNLOCK;
        // The run's rival is the ninth vehicle; a game without one keeps the
        // computer kart drawn for the place, as no slot may name no vehicle.
        if (kTimeUnlockCharacter < context->entryCount) characters[1] = kTimeUnlockCharacter;
        Game_SetVehicleCount(kTimeUnlockField);
    }
    RaceSetup_SetGameType(gameType);
    Select3D_WriteSlots(characters, CAROUSEL_EASY_SLOW_DOWN);
}
