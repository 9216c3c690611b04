/*
 * Runs the memory-card dialogue as a process over the screen that is its parent. Its state is the
 * single g_ui, which the dialogue's other sources reach through MemCardUI_State. MemCardUI_Init
 * must come first; MemCardUI_SetMode then picks a mode, and MemCardUI_Run creates the process
 * unless the mode is none. Each update fades the dialogue in and, once the panel is full, steps
 * the prompt and the mode; when the mode has gone back to none it returns null in place of the
 * process. End clears the stored pointer, so that a later run creates a new one.
 */
#include "game/frontend/memcard.h"

#include <cstring>

#include "app/process.h"
#include "base/format.h"
#include "engine/core/config.h"
#include "engine/core/text.h"
#include "engine/draw/colour.h"
#include "engine/draw/image.h"
#include "engine/objects/scalar.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/memcard_internal.h"
#include "game/frontend/padquery.h"

namespace {

// The position is the mode's number, which MemCardUI_FindMode returns; its search starts at 1
// because 0 means no mode.
constexpr const char* kModeNames[] = {"", "MemCardUIMode_Boot", "MemCardUIMode_Load", "MemCardUIMode_Save",
                                      "MemCardUIMode_InGame"};
constexpr f32 kMaxStep = 0.2f;
constexpr f32 kOverlayAlpha = 0.65f;
// Easing only creeps towards its target, so from this alpha on the panel counts as faded in.
constexpr f32 kPanelSnap = 0.792f;

MemCardUI g_ui;

// A colour as a single pixel, to be stretched over a box. When the key is missing, the result is
// null and opacity keeps its value.
ImageQuad* ColourImage(ConfigFile* cfg, const char* key, f32* opacity = nullptr) {
    f32 r = 0, g = 0, b = 0, a = 0;
    if (!Cfg_GetColourRGBA(cfg, key, &r, &g, &b, &a)) return nullptr;
    if (opacity) *opacity = a;
    const Colour colour = Colour_FromFloats(a, r, g, b);
    return Image_Create(&colour, 1, 1);
}

// The image a key names; name keeps the name for a later key that falls
// back on it.
ImageQuad* NamedImage(ConfigFile* cfg, const char* key, char (&name)[GAME_PATH_CHARS]) {
    return Cfg_GetString(cfg, key, name, sizeof name) && name[0] ? Image_Load(name, 1) : nullptr;
}

ImageQuad* NamedImage(ConfigFile* cfg, const char* key) {
    char name[GAME_PATH_CHARS];
    return NamedImage(cfg, key, name);
}

// MemCardUI_Init sets the text sizes beforehand, so they hold when there is no file.
void ReadConfig() {
    ConfigFile* cfg = Cfg_Open("MemCard.cfg");
    if (!cfg) return;
    Cfg_SetSection(cfg, "MemCard");
    Cfg_SetSubSection(cfg, "Text");
    Cfg_GetFloat(cfg, "TitleTextSize", &g_ui.titleSize);
    Cfg_GetFloat(cfg, "MessageTextSize", &g_ui.messageSize);
    Cfg_GetFloat(cfg, "InfoTextSize", &g_ui.infoSize);
    Cfg_SetSubSection(cfg, "Colours");
    const char* overlays[] = {"Overlay1", "Overlay2", "Overlay3"};
    for (u32 i = 0; i < 3; ++i) g_ui.overlays[i] = ColourImage(cfg, overlays[i], &g_ui.overlayOpacity[i]);
    g_ui.spaceFull = ColourImage(cfg, "SpaceFull");
    g_ui.spaceFree = ColourImage(cfg, "SpaceFree");
    Cfg_SetSubSection(cfg, "Images");
    g_ui.panel = NamedImage(cfg, "Panel");
    g_ui.fileIcon = NamedImage(cfg, "FileIcon");
    g_ui.progressBack = NamedImage(cfg, "ProgressBack");
    g_ui.progressBar = NamedImage(cfg, "ProgressBar");
    // Archive building reads the other platforms' icons too, so that they go
    // into the archive; the game shows its own.
    const char* platforms[] = {"PC", "PS2", "XBOX"};
    const u32 platformCount = Game_GetWadProcess() ? 3 : 1;
    char last[GAME_PATH_CHARS] = "";
    for (u32 p = 0; p < platformCount; ++p) {
        for (u32 n = 1; n <= MEMCARD_ICONS; ++n) {
            char key[32], name[GAME_PATH_CHARS];
            Fmt_Print(key, sizeof key, "FileIcon%s%u", platforms[p], n);
            ImageQuad* icon = NamedImage(cfg, key, name);
            if (p > 0) {
                if (icon) Image_Destroy(icon);
                continue;
            }
            // A missing icon shows the last one that loaded (shared by name).
            if (icon) Fmt_Copy(last, name);
            else if (last[0]) icon = Image_Load(last, 1);
            g_ui.fileIcons[n - 1] = icon;
        }
    }
    Cfg_Close(cfg);
}

bool AnyButton() {
    return Pad_AcceptPressed(PAD_ANY) || Pad_BackPressed(PAD_ANY) || Pad_Action5Pressed(PAD_ANY) ||
           Pad_Action6Pressed(PAD_ANY) || Pad_UpPressed(PAD_ANY) || Pad_DownPressed(PAD_ANY) ||
           Pad_LeftPressed(PAD_ANY) || Pad_RightPressed(PAD_ANY);
}

// Held at 1 so that a long frame lands on the target instead of beyond it: at kMaxStep the
// overlay's t would be 2.
f32 Ease(f32 from, f32 to, f32 t) { return Math_Lerp(from, to, t < 1.0f ? t : 1.0f); }

void Start(Process*) {
    // g_ui outlives the process, so each run has to begin its fades from nothing.
    g_ui.overlayAlpha = 0.0f;
    g_ui.panelAlpha = 0.0f;
    MemCardUI_StartMode();
}

Process* Update(Process* process, f32 dt) {
    // A stall counts as 0.2 s at most, for the fades as well as for the timer and the prompt.
    if (dt > kMaxStep) dt = kMaxStep;
    g_ui.overlayAlpha = Ease(g_ui.overlayAlpha, kOverlayAlpha, 10.0f * dt);
    g_ui.panelAlpha = Ease(g_ui.panelAlpha, MEMCARD_PANEL_ALPHA, 5.0f * dt);
    // A button press skips the rest of the fade. Storing the constant itself is what lets the
    // exact comparison below succeed.
    if (g_ui.panelAlpha >= kPanelSnap || AnyButton()) g_ui.panelAlpha = MEMCARD_PANEL_ALPHA;
    // The dialogue answers only once it has faded in.
    if (g_ui.panelAlpha == MEMCARD_PANEL_ALPHA) {
        g_ui.timer += dt;
        MemCardUI_UpdatePrompt(dt);
        MemCardUI_UpdateMode();
    }
    // Tested after the mode's step, so a dialogue that finishes in this update also ends in it.
    // While an archive is built, one update is enough.
    if (g_ui.mode == MEMCARD_MODE_NONE || Game_GetWadProcess()) return nullptr;
    return process;
}

void Render(Process* process) {
    // The screen underneath goes first, so that the dialogue lies over it.
    Process_RenderParent(process);
    MemCardUI_Draw();
}

void End(Process*) {
    g_ui.process = nullptr;
    // Undoes the choice of a single pad that MemCardUI_SetMode makes for loading and saving.
    if (GameContext* context = Game_GetContext()) context->onlyPad = -1;
}

// Each image g_ui owns has to be listed here, since Init and Shutdown clear the whole state right
// afterwards and would lose the pointer. The nulls make a second call harmless.
void ReleaseImages() {
    ImageQuad** images[] = {&g_ui.fileIcon,  &g_ui.spaceFull, &g_ui.spaceFree,    &g_ui.overlays[0],
                            &g_ui.overlays[1], &g_ui.overlays[2], &g_ui.panel, &g_ui.progressBack,
                            &g_ui.progressBar};
    for (ImageQuad** image : images) {
        if (*image) Image_Destroy(*image);
        *image = nullptr;
    }
    for (ImageQuad*& icon : g_ui.fileIcons) {
        if (icon) Image_Destroy(icon);
        icon = nullptr;
    }
}

}  // namespace

MemCardUI& MemCardUI_State() { return g_ui; }

void MemCardUI_Init() {
    // Must come before the reset, which wipes the image pointers.
    ReleaseImages();
    g_ui = MemCardUI{};
    g_ui.cardCount = static_cast<u8>(MemCard_GetCards(g_ui.cards));
    g_ui.titleSize = 0.7f;
    g_ui.messageSize = 0.7f;
    g_ui.infoSize = 0.55f;
    ReadConfig();
}

void MemCardUI_Shutdown() {
    ReleaseImages();
    g_ui = MemCardUI{};
}

void MemCardUI_SetMode(i32 mode) {
    // A number outside 0 to 4 counts as no mode.
    g_ui.mode = mode >= 0 && mode < 5 ? static_cast<u32>(mode) : MEMCARD_MODE_NONE;
    GameContext* context = Game_GetContext();
    if ((g_ui.mode == MEMCARD_MODE_LOAD || g_ui.mode == MEMCARD_MODE_SAVE) && context) {
        // Loading and saving listen to the pad used last, until End lifts this.
        context->onlyPad = static_cast<i8>(context->lastPad);
    }
    // Until autosaveArmed is set, a request for InGame turns into no mode, and MemCardUI_Run then
    // creates nothing.
    if (g_ui.mode == MEMCARD_MODE_INGAME && !g_ui.autosaveArmed) g_ui.mode = MEMCARD_MODE_NONE;
}

i32 MemCardUI_GetMode() { return static_cast<i32>(g_ui.mode); }

i32 MemCardUI_FindMode(const char* name) {
    if (!name) return 0;
    for (i32 mode = 1; mode < 5; ++mode) {
        if (std::strcmp(name, kModeNames[mode]) == 0) return mode;
    }
    return 0;
}

// Can be called repeatedly: while a process exists it is handed back, so there are never two over
// the same state.
Process* MemCardUI_Run() {
    if (g_ui.mode == MEMCARD_MODE_NONE) return nullptr;
    if (g_ui.process) return g_ui.process;
    g_ui.process = Process_Create();
    if (!g_ui.process) return nullptr;
    Record_SetWord1(g_ui.process, Start);
    Process_SetUpdate(g_ui.process, Update);
    Process_SetRender(g_ui.process, Render);
    Process_SetEnd(g_ui.process, End);
    return g_ui.process;
}

u32 MemCardUI_IsRunning() { return g_ui.process != nullptr; }
