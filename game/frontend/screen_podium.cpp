// The podium after a cup: an optional intro scene, then the first three
// karts on their places until a player accepts.
#include "base/format.h"
#include "engine/core/config.h"
#include "engine/core/memory.h"
#include "engine/draw/camera.h"
#include "engine/draw/light.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_view.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padquery.h"
#include "game/frontend/racesetup.h"
#include "game/frontend/screens.h"

namespace {

// Loads the scenes of the podium, plays the optional intro and then keeps the podium running until
// Accept. Podium_Load builds two separate trees, intro and podium, and Podium_Enter attaches one
// of them to the camera frame with its lights on. Podium_Update advances the intro until EndIntro
// swaps the trees, and after that advances the podium and the characters together. The functions
// share g_podium, so Load has to run before Enter, and Leave only hides what Free later destroys.
constexpr u32 kCharacters = 8;
constexpr u32 kSceneLoop = 1;
constexpr const char* kPlaceNodes[RACESETUP_PODIUM_PLACES] = {"1st_NULL", "2nd_NULL", "3rd_NULL"};
constexpr const char* kCharacterKeys[RACESETUP_PODIUM_PLACES] = {"Character1st%u", "Character2nd%u", "Character3rd%u"};

// The state is zero-filled on allocation, so a null pointer means that part was not loaded. The
// entries of places are looked up in the master scene and Podium_Free does not destroy them, while
// characterNodes are created here and destroyed one by one.
struct PodiumState {
    FrameNode* podiumRoot;
    LwsScene* master;
    FrameNode* introRoot;
    LwsScene* intro;
    FrameNode* places[RACESETUP_PODIUM_PLACES];
    FrameNode* characterNodes[RACESETUP_PODIUM_PLACES];
    LwsScene* characters[RACESETUP_PODIUM_PLACES];
    Light* masterAmbient;
    Light* introAmbient;
    u32 introPlaying;
    f32 savedFov;
};

PodiumState* g_podium;

FrontEndScreen& Screen() { return Game_GetContext()->screens[SCREEN_PODIUM]; }

// When the scene fails to load, *ambient is left as it was, which is null in the zeroed state, so
// Podium_Free skips it. A loaded scene starts with its lights off because both scenes are in
// memory at once and only the visible one may be lit.
LwsScene* LoadLit(const char* name, FrameNode* parent, u32 flags, Light** ambient) {
    LwsScene* scene = Scene_Load(name, parent, flags);
    if (!scene) return nullptr;
    Scene_CreateLights(scene);
    *ambient = FrontEnd_CreateAmbient(scene, parent);
    FrontEnd_SetSceneLights(scene, *ambient, 0);
    return scene;
}

// A place stays empty when its slot is outside 0 to 7, when the master scene has no node for it or
// when the config lacks the key. Config numbering starts at 1: character 0 on the first place
// reads Character1st1, character 7 on the third reads Character3rd8.
void LoadCharacter(ConfigFile* cfg, u32 place) {
    const i32 character = RaceSetup_GetPodiumSlot(place);
    if (character < 0 || character >= static_cast<i32>(kCharacters) || !g_podium->places[place]) return;
    char key[32];
    Fmt_Print(key, sizeof key, kCharacterKeys[place], static_cast<u32>(character) + 1);
    const char* name = Cfg_GetValue(cfg, key);
    if (!name) return;
    g_podium->characterNodes[place] = FrameNode_Create(g_podium->places[place]);
    g_podium->characters[place] = Scene_Load(name, g_podium->characterNodes[place], kSceneLoop);
}

// A WAD build reads every file the screen can ask for.
void TouchEveryCharacter(ConfigFile* cfg) {
    // The scratch node gives the 24 possible scenes a parent outside the podium. Each is freed as
    // soon as it is loaded, so only one is held at a time.
    FrameNode* scratch = FrameNode_Create(nullptr);
    for (const char* pattern : kCharacterKeys) {
        for (u32 n = 1; n <= kCharacters; ++n) {
            char key[32];
            Fmt_Print(key, sizeof key, pattern, n);
            if (const char* name = Cfg_GetValue(cfg, key)) Scene_Free(Scene_Load(name, scratch, kSceneLoop));
        }
    }
    FrameNode_Destroy(scratch);
}

// Visibility is a matter of parentage: a root under cameraFrame is shown, and Hide detaches it
// without unloading anything.
void Show(FrameNode* root) {
    if (root) FrameNode_Attach(root, Game_GetContext()->cameraFrame);
}

void Hide(FrameNode* root) {
    if (root) FrameNode_Attach(root, nullptr);
}

// The intro's lights go off before the podium's come on, so the two sets do not light the same
// frame.
void EndIntro() {
    g_podium->introPlaying = 0;
    Hide(g_podium->introRoot);
    FrontEnd_SetSceneLights(g_podium->intro, g_podium->introAmbient, 0);
    Show(g_podium->podiumRoot);
    FrontEnd_SetSceneLights(g_podium->master, g_podium->masterAmbient, 1);
}

}  // namespace

void Podium_Load(void*) {
    g_podium = static_cast<PodiumState*>(Mem_CallocAligned(sizeof(PodiumState), 16));
    // Leaving early after a successful allocation keeps the zeroed state, so the other functions
    // see null scenes and introPlaying 0.
    if (!g_podium || !GameData_GetUsePodium()) return;
    // Podium_Enter clears this flag, so it must be read here, before the screen is entered.
    if (!RaceSetup_GetShowPodium() && !Game_GetWadProcess()) return;
    ConfigFile* cfg = Cfg_Open("Configs\\Podium.cfg");
    if (!cfg) return;
    Cfg_SetSubSection(cfg, "Podium");
    g_podium->podiumRoot = FrameNode_Create(nullptr);
    g_podium->introRoot = FrameNode_Create(nullptr);
    if (const char* name = Cfg_GetValue(cfg, "MasterScene")) {
        g_podium->master = LoadLit(name, g_podium->podiumRoot, kSceneLoop, &g_podium->masterAmbient);
        // The nodes must be found before LoadCharacter runs below, since it hangs each character
        // under its place.
        for (u32 p = 0; g_podium->master && p < RACESETUP_PODIUM_PLACES; ++p)
            g_podium->places[p] = Scene_FindNumberedItem(g_podium->master, kPlaceNodes[p], 0);
    }
    if (const char* name = Cfg_GetValue(cfg, "PodiumIntroScene"))
        g_podium->intro = LoadLit(name, g_podium->introRoot, 0, &g_podium->introAmbient);
    for (u32 p = 0; p < RACESETUP_PODIUM_PLACES; ++p) LoadCharacter(cfg, p);
    if (Game_GetWadProcess()) TouchEveryCharacter(cfg);
    Cfg_Close(cfg);
}

void Podium_Free(void*) {
    if (!g_podium) return;
    Scene_Release(&g_podium->intro);
    Scene_Release(&g_podium->master);
    for (u32 p = 0; p < RACESETUP_PODIUM_PLACES; ++p) {
        Scene_Release(&g_podium->characters[p]);
        FrameNode_DestroyRef(&g_podium->characterNodes[p]);
    }
    if (g_podium->masterAmbient) Light_Destroy(g_podium->masterAmbient);
    if (g_podium->introAmbient) Light_Destroy(g_podium->introAmbient);
    FrameNode_DestroyRef(&g_podium->introRoot);
    FrameNode_DestroyRef(&g_podium->podiumRoot);
    Mem_FreeAligned(g_podium);
    g_podium = nullptr;
}

void Podium_Enter(void*) {
    GameContext* context = Game_GetContext();
    FrontEndScreen& screen = Screen();
    SlideList_SetSection(&screen.slides, screen.focus);
    context->lockOut = 0;
    RaceSetup_SetShowPodium(0);
    if (!g_podium) return;
    // Podium_Leave puts this value back, so a field of view changed on this screen does not carry
    // over to the next.
    g_podium->savedFov = Camera_GetFov(context->mainCamera);
    Hide(g_podium->podiumRoot);
    Hide(g_podium->introRoot);
    g_podium->introPlaying = g_podium->intro ? 1 : 0;
    if (g_podium->introPlaying) {
        Show(g_podium->introRoot);
        Scene_SetTime(g_podium->intro, 0.0f);
        FrontEnd_SetSceneLights(g_podium->intro, g_podium->introAmbient, 1);
    } else {
        Show(g_podium->podiumRoot);
        FrontEnd_SetSceneLights(g_podium->master, g_podium->masterAmbient, 1);
    }
    // The podium and its characters are rewound even when the intro plays first. Update does not
    // advance them during the intro, so they start from their first frame when it ends.
    Scene_SetTime(g_podium->master, 0.0f);
    for (LwsScene* character : g_podium->characters) Scene_SetTime(character, 0.0f);
}

void Podium_Update(void* arg) {
    const f32 dt = *static_cast<f32*>(arg);
    FrontEndScreen& screen = Screen();
    SlideList_SetSection(&screen.slides, screen.focus);
    if (g_podium && g_podium->introPlaying) {
        const f32 t = Scene_GetTime(g_podium->intro) + dt;
        FrontEnd_FollowSceneCamera(g_podium->intro);
        if (t >= Scene_GetStartTime(g_podium->intro) || Pad_AcceptPressed(PAD_ANY)) EndIntro();
        Scene_SetTime(g_podium->intro, t);
        // Returning here keeps the Accept press that skips the intro from also leaving the screen
        // in the same frame.
        return;
    }
    if (g_podium) {
        Scene_AdvanceTime(g_podium->master, dt);
        for (LwsScene* character : g_podium->characters) Scene_AdvanceTime(character, dt);
        FrontEnd_FollowSceneCamera(g_podium->master);
    }
    // Without podium data the screen still leaves on Accept.
    if (Pad_AcceptPressed(PAD_ANY)) FrontEnd_ChangeScreen(SCREEN_MAIN, 0);
}

void Podium_Leave(void*) {
    if (!g_podium) return;
    Hide(g_podium->podiumRoot);
    Hide(g_podium->introRoot);
    FrontEnd_SetSceneLights(g_podium->master, g_podium->masterAmbient, 0);
    FrontEnd_SetSceneLights(g_podium->intro, g_podium->introAmbient, 0);
    Camera_SetFov(Game_GetContext()->mainCamera, g_podium->savedFov);
}
