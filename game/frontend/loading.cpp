/*
 * Draws the loading screens, with their images, paths and texts in the shared GameContext and the
 * running count in g_loading. Loading_Init sets default paths, lets Load.dat replace them, loads
 * picture 0 and then hooks the file layer. From then on file reads report to
 * Loading_ProgressCallback, which draws and shows a whole frame by itself. Loading_Draw is the
 * other route: it fades the picture and texts by a progress its caller supplies, and leaves
 * beginning and showing the frame to that caller. Loading_SetType restarts the count for a new
 * load, and Loading_Stop takes the hook away.
 */
#include "game/frontend/loading.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "base/format.h"
#include "engine/core/config.h"
#include "engine/core/filesys.h"
#include "engine/core/language.h"
#include "engine/draw/camera.h"
#include "engine/draw/colour.h"
#include "engine/draw/image.h"
#include "game/frontend/gamecontext.h"

namespace {

struct LoadingState {
    u32 type;
    // Bytes read so far when there is a bar image, but elapsed milliseconds when the moving blocks
    // are drawn.
    u32 progress;
    u32 fitPicture;  // a track's picture keeps its shape, on black
};

LoadingState g_loading;

// Key i may replace loadingPaths[i], so the order must stay that of the picture indices.
constexpr const char* kPictureKeys[LOADING_PICTURES] = {
    "LoadingScreenMain", "LoadingScreen01", "LoadingScreen02", "LoadingScreen03",
    "LoadingScreen04",   "LoadingScreen05", "LoadingScreen06", "LoadingScreen07",
    "LoadingScreen08",   "LoadingScreenBoss1", "LoadingScreenBoss2", "LoadingScreenDemo",
};
// Indexed by LOADING_TYPE_*, as is loadingDataSize, which these keys fill.
constexpr const char* kTypeKeys[LOADING_TYPES] = {
    "FrontEndLoadingType_Initial", "FrontEndLoadingType_FrontEnd", "FrontEndLoadingType_1",
    "FrontEndLoadingType_2",       "FrontEndLoadingType_3",
};
constexpr f32 kBlockWidth = 8.0f;

constexpr const char* kEnglishText = "Language\\Game\\English\\Loading.tdf";

// The loading texts of the language the command line chose (English when
// the language word is none of the others).
void SetTextPath(GameContext* context) {
    // English stands twice because language words 0 and 1 both select it; a word past the end also
    // takes entry 0.
    static constexpr const char* kFolders[] = {"English", "English", "German", "French", "Spanish", "Italian"};
    const u32 language = App_GetLanguage();
    Fmt_Print(context->loadingTextFile, sizeof context->loadingTextFile, "Language\\Game\\%s\\Loading.tdf",
              kFolders[language < std::size(kFolders) ? language : 0]);
}

void SetDefaultPaths(GameContext* context) {
    SetTextPath(context);
    Fmt_Copy(context->loadingPaths[0], GAME_PATH_CHARS, "FrontEnd\\Game\\Loading\\Loading_screen.bmp");
    // The numbers carry no padding: index 1 gives "_1.png" and index 10 "_10.png". Pictures 0 and
    // 11 have names of their own.
    for (u32 i = 1; i <= 10; ++i) {
        Fmt_Print(context->loadingPaths[i], GAME_PATH_CHARS, "FrontEnd\\Game\\Loading\\LaodingScreen_%u.png", i);
    }
    Fmt_Copy(context->loadingPaths[11], GAME_PATH_CHARS, "FrontEnd\\Game\\Loading\\LaodingScreen_Demo.png");
}

// Null when the key is absent; the drawing code skips a null image, so each part of the screen is
// optional.
ImageQuad* LoadImageKey(ConfigFile* cfg, const char* key, u32 useCache) {
    const char* name = Cfg_GetValue(cfg, Cfg_MakeKey("Images", key, nullptr));
    return name ? Image_Load(name, useCache) : nullptr;
}

// Runs after SetDefaultPaths: a path is replaced only where its key is present, so Load.dat need
// name just the pictures that differ.
void ReadLoadDat(GameContext* context) {
    ConfigFile* cfg = Cfg_Open("Load.dat");
    if (!cfg) return;
    context->loadingFrame = LoadImageKey(cfg, "LoadingFrame", 0);
    context->loadingBar = LoadImageKey(cfg, "LoadingBar", 1);
    // The moving blocks stand in for a missing bar, and DrawProgress tests the two in the same
    // order.
    if (!context->loadingBar) context->loadingIndicator = LoadImageKey(cfg, "LoadingIndicator", 1);
    Cfg_GetVector2(cfg, Cfg_MakeKey("Images", "LoadingFramePos", nullptr), context->loadingFramePos);
    Cfg_GetVector2(cfg, Cfg_MakeKey("Images", "LoadingFrameSize", nullptr), context->loadingFrameSize);
    Cfg_GetVector2(cfg, Cfg_MakeKey("Images", "LoadingBarPos", nullptr), context->loadingBarPos);
    Cfg_GetVector2(cfg, Cfg_MakeKey("Images", "LoadingBarSize", nullptr), context->loadingBarSize);
    for (u32 i = 0; i < LOADING_PICTURES; ++i) {
        if (const char* path = Cfg_GetValue(cfg, Cfg_MakeKey("Images", kPictureKeys[i], nullptr))) {
            Fmt_Copy(context->loadingPaths[i], GAME_PATH_CHARS, path);
        }
    }
    if (const char* text = Cfg_GetValue(cfg, Cfg_MakeKey("Images", "LoadingScreenText", nullptr))) {
        Fmt_Copy(context->loadingTextFile, sizeof context->loadingTextFile, text);
    }
    for (u32 t = 0; t < LOADING_TYPES; ++t) {
        Cfg_GetInt(cfg, Cfg_MakeKey("DataSize", kTypeKeys[t], nullptr), &context->loadingDataSize[t]);
    }
    Cfg_Close(cfg);
}

// Sets full white before drawing, because a colour given to an image stays on it for later draws.
// A null image is skipped, so callers need no test.
void DrawFull(ImageQuad* image, const f32* rect) {
    if (!image) return;
    Image_SetColour(image, 1, 1, 1, 1);
    Image_Draw(image, 0, rect, 0);
}

void ShowLoadingTexts(GameContext* context, f32 alpha) {
    SlideList* list = &context->loadingText;
    if (!list->loaded) return;
    list->fixedAlpha = alpha;
    // The section is the picture's index, which is why ReplacePicture stores image and index
    // together.
    SlideList_SetSection(list, static_cast<i32>(context->loadingPictureIndex));
    SlideList_Update(list, 1.0f);
    // Texts only once the fonts exist: the first picture shows before them.
    SlideList_Draw(list, context->textFonts[0] != nullptr, 1);
}

void DrawProgress(GameContext* context, u32 elapsedMs, f32 bytesRead) {
    const f32 x = context->loadingBarPos[0], y = context->loadingBarPos[1];
    const f32 w = context->loadingBarSize[0], h = context->loadingBarSize[1];
    if (context->loadingBar) {
        const i32 expected = context->loadingDataSize[g_loading.type];
        if (expected <= 0) return;  // no expected size: no bar
        // Added up as f64, which holds every u32 exactly, and stopped at the expected size so that
        // the bar never outgrows its frame. With 1000 expected, 900 counted and 250 more read,
        // progress becomes 1000 and the bar is drawn at its full width. A negative report adds
        // nothing.
        const f64 sum = static_cast<f64>(g_loading.progress) + (bytesRead > 0.0f ? bytesRead : 0.0f);
        g_loading.progress = sum >= expected ? static_cast<u32>(expected) : static_cast<u32>(sum);
        const f32 rect[4] = {x, y, static_cast<f32>(g_loading.progress) / static_cast<f32>(expected) * w, h};
        DrawFull(context->loadingBar, rect);
    } else if (context->loadingIndicator && w > kBlockWidth) {
        // One report moves the blocks by at most a thirtieth of a second, so a long read does not
        // make them jump.
        const f32 step = static_cast<f32>(elapsedMs) < 33.333332f ? static_cast<f32>(elapsedMs) : 33.333332f;
        const f32 sum = static_cast<f32>(g_loading.progress) + step;
        // 4294967040 is the largest f32 below 2^32; a sum beyond it would not fit a u32, so the
        // count starts again from 0.
        g_loading.progress = sum >= 4294967040.0f ? 0 : static_cast<u32>(sum);
        for (u32 i = 0; i < 5; ++i) {
            // A block crosses the free width, w - 8, in 1500 ms; the five follow each other 12
            // apart and fmod brings each back to the left end. With w = 108 and progress 900,
            // block 0 stands at about 60 and block 4 wraps from 108 to 8.
            const f32 along = std::fmod(static_cast<f32>(g_loading.progress) * 0.00066666666f * (w - kBlockWidth) + 12.0f * i,
                                        w - kBlockWidth);
            const f32 rect[4] = {x + along, y - 1.0f, kBlockWidth, h + 1.0f};
            DrawFull(context->loadingIndicator, rect);
        }
    }
}

void ProgressHook(u32 elapsedMs, f32 bytesRead, void*) { Loading_ProgressCallback(elapsedMs, bytesRead); }

// The loading picture over the whole screen; a track's picture as large as
// it fits without changing its shape, on black.
void DrawPicture(GameContext* context, f32 alpha) {
    ImageQuad* picture = context->loadingPicture;
    if (!picture) return;
    // Sets the alpha alone, so that the moonlight tint given in Loading_SetTrackPicture lasts
    // through the frames.
    Image_SetAlpha(picture, alpha);
    const f32 w = static_cast<f32>(Image_GetWidth(picture)), h = static_cast<f32>(Image_GetHeight(picture));
    // The size tests also keep the divisions below from a zero width or height.
    if (!g_loading.fitPicture || w <= 0.0f || h <= 0.0f) {
        Image_Draw(picture, 0, nullptr, 0);
        return;
    }
    // Made when first needed and kept in the context for later pictures; one black pixel is
    // stretched over the screen.
    if (!context->loadingBackdrop) {
        const Colour black = Colour_MakeARGB(255, 0, 0, 0);
        context->loadingBackdrop = Image_Create(&black, 1, 1);
    }
    if (context->loadingBackdrop) {
        Image_SetAlpha(context->loadingBackdrop, alpha);
        Image_Draw(context->loadingBackdrop, 0, nullptr, 0);
    }
    // The smaller ratio keeps both sides on the 640 x 480 screen. A picture of 1024 x 512 takes
    // 0.625 rather than 0.9375 and is drawn 640 x 320 from y 80.
    const f32 scale = 640.0f / w < 480.0f / h ? 640.0f / w : 480.0f / h;
    const f32 rect[4] = {(640.0f - w * scale) / 2.0f, (480.0f - h * scale) / 2.0f, w * scale, h * scale};
    Image_Draw(picture, 0, rect, 0);
}

// "Tracks\Meadow\MeadowNight.cfg": the track's night variant.
constexpr f32 kMoonlight[3] = {0.38f, 0.45f, 0.78f};
// The five characters before the last dot must be "Night" in just this case. The length test comes
// first so that dot - kNight never points before the string.
bool IsNightVariant(const char* trackConfig) {
    const char* dot = std::strrchr(trackConfig, '.');
    constexpr size_t kNight = 5;
    return dot && static_cast<size_t>(dot - trackConfig) >= kNight && std::strncmp(dot - kNight, "Night", kNight) == 0;
}

// The context takes over picture and destroys the one it held, so a caller must not pass the
// picture already there.
void ReplacePicture(GameContext* context, ImageQuad* picture, u32 index, u32 fit) {
    if (context->loadingPicture) Image_Destroy(context->loadingPicture);
    context->loadingPicture = picture;
    context->loadingPictureIndex = index;
    g_loading.fitPicture = fit;
}

}  // namespace

void Loading_Init() {
    GameContext* context = Game_GetContext();
    if (!context) return;
    // The order counts: the defaults go first so that Load.dat can override them, and picture 0
    // needs the final path.
    SetDefaultPaths(context);
    ReadLoadDat(context);
    // Loaded before Loading_SetType installs the callback, so that the first report has a picture
    // to draw.
    Loading_SetPicture(0, 1);
    Loading_SetType(LOADING_TYPE_INITIAL);
    SlideList_Load(context->loadingTextFile, &context->loadingText);
    // A language without loading texts of its own shows the English ones.
    if (context->loadingText.count == 0) SlideList_Load(kEnglishText, &context->loadingText);
    context->loadingText.hold = 1;
    // Stands until the first draw, as ShowLoadingTexts writes its own alpha each time.
    context->loadingText.fixedAlpha = 0.85f;
}

void Loading_SetType(u32 type) {
    Fs_SetReadProgressCallback(0, ProgressHook, nullptr);
    // An unknown type becomes the initial one, which keeps the value a valid index into
    // loadingDataSize.
    g_loading.type = type < LOADING_TYPES ? type : LOADING_TYPE_INITIAL;
    g_loading.progress = 0;
}

void Loading_Stop() { Fs_ClearReadProgressCallback(); }

u32 Loading_GetProgress() { return g_loading.progress; }

void Loading_SetPicture(u32 index, i32 force) {
    GameContext* context = Game_GetContext();
    if (!context || index >= LOADING_PICTURES) return;
    if (!force && context->loadingPicture && index == context->loadingPictureIndex) return;
    // The old picture goes before the new one is loaded, so the two are not held at once; the null
    // keeps ReplacePicture from destroying it again.
    if (context->loadingPicture) Image_Destroy(context->loadingPicture);
    context->loadingPicture = nullptr;
    // Outside the reads the loading reports on: a report would draw the
    // texts of the picture going away, without it, over whatever the screen
    // last showed (a race's quit question).
    Fs_PauseReadProgress(1);
    ImageQuad* picture = Image_Load(context->loadingPaths[index], 1);
    // The index falls back with the picture, so that the texts match what is shown. As 0 is then
    // the stored index, asking again for the picture that failed tries its file once more.
    if (!picture) {
        picture = Image_Load(context->loadingPaths[0], 0);
        index = 0;
    }
    Fs_PauseReadProgress(0);
    if (!picture) {
        const Colour black = Colour_MakeARGB(255, 0, 0, 0);
        picture = Image_Create(&black, 2, 2);
    }
    ReplacePicture(context, picture, index, 0);
}

u32 Loading_SetTrackPicture(const char* trackConfig, u32 index) {
    GameContext* context = Game_GetContext();
    if (!context || !trackConfig || index >= LOADING_PICTURES) return 0;
    // "Tracks\Meadow\Meadow.cfg": "Tracks\Meadow\Meadow_TopView.png".
    char path[GAME_PATH_CHARS];
    Fmt_Copy(path, sizeof path, trackConfig);
    char* dot = std::strrchr(path, '.');
    // A backslash after the last dot means the dot is in a folder's name, as in
    // "Tracks\A.b\Meadow", and there is no extension to replace.
    if (!dot || std::strchr(dot, '\\')) return 0;
    *dot = '\0';
    Fmt_Append(path, sizeof path, "_TopView.png");
    // Outside the reads the loading reports on: the frames a report draws
    // come as they would with the usual picture.
    Fs_PauseReadProgress(1);
    // Loaded while the old picture is still held, unlike in Loading_SetPicture, so that a failure
    // can leave that one in place.
    ImageQuad* picture = Image_Load(path, 1);
    Fs_PauseReadProgress(0);
    if (!picture) return 0;
    ReplacePicture(context, picture, index, 1);
    // A night variant's picture from above is the day's: the race that
    // follows is at night, so the picture is shown in moonlight.
    if (IsNightVariant(trackConfig)) Image_SetColour(picture, kMoonlight[0], kMoonlight[1], kMoonlight[2], 1.0f);
    return 1;
}

// The fade runs at four times progress: 0.1 gives alpha 0.4, and from 0.25 on it is full. To fade
// out, the caller counts progress down to 0 with untilFull 0. Without a context the answer is 1,
// so that a caller waiting for the end of the fade is not held for good.
i32 Loading_Draw(i32 withOverlay, f32 progress, i32 untilFull) {
    GameContext* context = Game_GetContext();
    if (!context) return 1;
    const f32 fade = 4.0f * (progress > 0.0f ? progress : 0.0f);
    const f32 alpha = fade < 1.0f ? fade : 1.0f;
    if (withOverlay) DrawFull(context->overlayImage, nullptr);
    DrawPicture(context, alpha);
    ShowLoadingTexts(context, alpha);
    return untilFull ? 4.0f * progress >= 1.0f : 4.0f * progress <= 0.0f;
}

void Loading_DrawPicture() {
    if (GameContext* context = Game_GetContext()) DrawPicture(context, 1.0f);
}

void Loading_ProgressCallback(u32 elapsedMs, f32 bytesRead) {
    GameContext* context = Game_GetContext();
    // A load made while a frame is being drawn must not begin another.
    if (!context || Camera_IsUpdating()) return;
    // Called from inside a file read, so it opens, closes and shows a frame of its own. The parts
    // go from back to front: picture, frame, bar or blocks, texts.
    Camera_BeginMain(1);
    DrawPicture(context, 1.0f);
    if (context->loadingFrame) {
        const f32 rect[4] = {context->loadingFramePos[0], context->loadingFramePos[1], context->loadingFrameSize[0],
                             context->loadingFrameSize[1]};
        DrawFull(context->loadingFrame, rect);
    }
    DrawProgress(context, elapsedMs, bytesRead);
    ShowLoadingTexts(context, 1.0f);
    Camera_BeginMain(0);
    Camera_ShowMain();
}
