/*
 * Brings the game up and takes it down again. Game_CreateStartupProcess registers the callbacks of
 * the first process and runs Game_Startup, which reads switches, mounts the archive, sizes pools
 * and then makes the GameContext that fonts, cameras and volumes are kept in. Startup_Enter builds
 * what needs those pool sizes, such as the physics world, and names the front end as next process;
 * Startup_Update turns that choice into a process, and Startup_End releases things and frees the
 * context last. Logos and movies come from comma-separated text files, which share one line
 * reader.
 */
#include "game/frontend/startup.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "app/appframe.h"
#include "app/process.h"
#include "base/format.h"
#include "engine/assets/matanim.h"
#include "engine/assets/mesh.h"
#include "engine/core/blockpool.h"
#include "engine/core/cmdline.h"
#include "engine/core/config.h"
#include "engine/core/filesys.h"
#include "engine/core/memory.h"
#include "engine/core/streamsfolder.h"
#include "engine/core/strparse.h"
#include "engine/core/tokenize.h"
#include "engine/core/text.h"
#include "engine/core/wad.h"
#include "engine/draw/camera.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "engine/draw/particle.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsworld.h"
#include "engine/platform/input.h"
#include "engine/platform/movie.h"
#include "engine/platform/soundbank.h"
#include "engine/scene/scene.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/gamestate_internal.h"
#include "game/frontend/loading.h"
#include "game/frontend/memcard.h"
#include "game/frontend/padmap.h"
#include "game/frontend/racesetup.h"
#include "game/frontend/saverecord.h"
#include "game/race/ingame.h"
#include "os/win32/crt_file.h"
#include "renderlib/tool/2d/gstate2d.h"

namespace {

// Null until Game_Startup has allocated the context and again after Startup_End. Game_LoadFonts
// uses it without a check, so it must run between the two.
GameContext* g_context;

constexpr u32 kPlayerFrames = GAME_PLAYER_FRAMES;
constexpr u32 kFirstObjectId = 302;

// Cuts one line of a raw text file at "," into at most maxParts.
template <typename Handle>
void HandleLine(char* line, u32 maxParts, Handle handle) {
    // strcspn gives the index of the first CR or LF, or of the terminator when the line has
    // neither, so a last line without a line break passes through unchanged.
    line[std::strcspn(line, "\r\n")] = 0;
    // maxParts must not exceed these 512 entries. The array lives on the stack, so a handler may
    // use it only during its call.
    char* parts[512];
    const u32 count = Str_Tokenize(line, parts, maxParts, ",", 0);
    // A line that yields no parts never reaches the handler, so handlers may read parts[0] without
    // checking the count.
    if (count > 0) handle(parts, count);
}

// Reads the lines of a raw text file of the data tree.
template <typename Handle>
void ForEachLine(const char* name, u32 maxParts, Handle handle) {
    void* file = Fs_Open(name, "r");
    // A list that does not open counts as empty: the handler is not called and the caller is not
    // told.
    if (!file) return;
    char line[1025];
    while (Fs_ReadLine(line, sizeof line, file)) HandleLine(line, maxParts, handle);
    Fs_Close(file);
}

// The same for a file of the Streams folder, which lies outside the data
// tree beside the movies.
template <typename Handle>
void ForEachStreamsLine(const char* name, const char* extension, u32 maxParts, Handle handle) {
    char path[1024];
    // The second lookup, with 1 as its last argument, runs only when the first finds nothing; path
    // then holds the result of whichever succeeded.
    if (!Streams_FindFile(path, sizeof path, name, extension, 0) &&
        !Streams_FindFile(path, sizeof path, name, extension, 1))
        return;
    FILE* file = Win_fopen(path, "r");
    if (!file) return;
    // fgets stores at most 1024 characters here, so a longer line arrives in pieces and each piece
    // is handled as a line of its own.
    char line[1025];
    while (std::fgets(line, sizeof line, file)) HandleLine(line, maxParts, handle);
    std::fclose(file);
}

void ReadSwitches() {
    u32 count = 0;
    char** tokens = CmdLine_GetTokens(&count);
    // All start at 0, so a switch that the calls below leave alone reads as off or zero.
    u32 wad = 0, test = 0, platform = 0, boss = 0, ai = 0, psf = 0;
    i32 speed = 0, order = 0;
    // Arguments after the first three are pairs of a name and the address of its variable, closed
    // by nullptr. The variable's type must fit the getter: u32 for flags, i32 for ints.
    CmdLine_GetFlags(count, tokens, 1, "WadProcess", &wad, "TestProcess", &test, "PlatformProcess", &platform, nullptr);
    CmdLine_GetInts(count, tokens, 1, "EngineSpeed", &speed, "PlayerOrder", &order, nullptr);
    CmdLine_GetFlags(count, tokens, 1, "BossTest", &boss, "AI", &ai, "PsfBuild", &psf, nullptr);
    Game_SetStartupSwitches(static_cast<i32>(wad), static_cast<i32>(test), speed, order, static_cast<i32>(boss));
}

void SizePools() {
    u32* sizes = Game_GetPoolSizes();
    // The table has 18 entries. The first 14 are used here and the rest, from index 14 on, go to
    // the physics world in Startup_Enter, so this must have run before that.
    ListSizes_Read(sizes);
    // The order is fixed by the size table: pools[i] takes sizes[i]. Moving an entry here without
    // moving its size would give two pools each other's capacity.
    BlockPool* const pools[14] = {
        FrameNode_GetPool(),   Cfg_GetNodePool(),    Cfg_GetContextPool(),    Scene_GetPool(),
        Scene_GetCache(),      Mesh_GetInstancePool(), static_cast<BlockPool*>(Mesh_GetCache()), MatAnim_GetPool(),
        MatAnim_GetSlotPool(), Font_GetPool(),       Sprite3d_GetPool(),      Particle_GetPool(),
        SoundBank_GetPool(),   Camera_GetPool(),
    };
    // A pool that already holds records keeps its size.
    for (u32 i = 0; i < 14; ++i) {
        if (pools[i]) BlockPool_SetCapacity(pools[i], sizes[i]);
    }
}

// The font of the folder, or null when only the built-in font could be had.
BitmapFont* LoadOwnFont(const char* name, const char* folder) {
    BitmapFont* font = Font_Load(name, folder);
    // Font_Load can hand back the built-in stroke font in place of the one asked for. That
    // reference is released at once, and null tells the caller to try another name.
    if (font && font->flags == FONT_STROKE) {
        Font_Release(font);
        return nullptr;
    }
    return font;
}

// Game_Startup calls this before Text_Load, so the tokens are already set when the texts are read.
void SetTextTokens() {
    Text_SetToken("<ACTION1>", "{");
    Text_SetToken("<ACTION2>", "]");
    Text_SetToken("<ACTION3>", "]");
    Text_SetToken("<ACTION4>", "=");
    Text_SetToken("<START>", "=");
    Text_SetToken("<MOVE>", "#");
    Text_SetToken("<GAME>", "HARROWDANCE");
    // Room for any 32-bit integer: "-2147483648" takes 11 characters and a terminator.
    char size[16];
    Fmt_Print(size, sizeof size, "%d", static_cast<i32>(MemCard_GetSaveSizeKB()));
    Text_SetToken("<SIZE>", size);
}

}  // namespace

GameContext* Game_GetContext() { return g_context; }
void Game_SetContext(GameContext* context) { g_context = context; }

u32 Game_CreateStartupProcess() {
    Process* process = Process_Create();
    // Without a process the start-up still runs; the result reports Game_Startup alone, not
    // whether the process was created.
    if (process) {
        Record_SetWord1(process, Startup_Enter);
        Process_SetUpdate(process, Startup_Update);
        Process_SetEnd(process, Startup_End);
    }
    return Game_Startup();
}

u32 Game_MountWad() { return Wad_Mount("DiroVO.wad", 1); }

u32 Game_Startup() {
    GameState_Clear();
    ReadSwitches();
    // The result is not looked at: start-up goes on when the archive cannot be mounted.
    Game_MountWad();
    // The image pools get fixed sizes ahead of the logos, the first thing here to show images. The
    // sizes from the list are applied only after the logos.
    BlockPool_SetCapacity(Image_GetPool(), 300);
    BlockPool_SetCapacity(Image_GetCache(), 257);
    Logos_ShowAll();
    SizePools();

    // Pairs with Mem_FreeAligned in Startup_End. On failure the function returns before the
    // context is set, which Startup_End recognises by the null pointer.
    auto* context = static_cast<GameContext*>(Mem_CallocAligned(sizeof(GameContext), 16));
    if (!context) {
        std::fprintf(stderr, "orx: no memory for the game's state\n");
        return 0;
    }
    // Must come before the writes through g_context below and before Game_LoadFonts, which stores
    // its fonts there.
    Game_SetContext(context);
    RaceSetup_Reset();
    g_context->effectsVolume = 0.5f;
    g_context->musicVolume = 0.5f;
    g_context->onlyPad = -1;
    Loading_Init();
    for (u32 slot = 0; slot < kPlayerFrames; ++slot) Game_SetPlayerFrame(slot, FrameNode_Create(nullptr));
    // A reference separate from the defaultFont that Game_LoadFonts loads the same way;
    // Startup_End releases each of them.
    Game_SetBitmapFont(Font_Load(nullptr, nullptr));
    Device2dSetMetric(0.0f, 0.0f, 640.0f, 480.0f);
    g_context->mainCamera = Camera_CreateScaled(0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 1000.0f);
    // Square pixels: a camera's default aspect narrows the picture.
    Camera_SetAspect(g_context->mainCamera, 1.0f, 1.0f);
    g_context->cameraFrame = FrameNode_Create(nullptr);
    g_context->cameraChild = FrameNode_Create(g_context->cameraFrame);
    Game_SetMaxVehicles(8);
    Game_SetVehicleCount(4);
    Game_SetViewCount(1);
    Game_SetLapCount(3);
    Game_LoadFonts();
    SetTextTokens();
    // The texts of the language the command line chose; a language that has
    // no texts of its own shows the English ones.
    return Text_Load("language", 0) || Text_Load("language", 1) ? 1 : 0;
}

void Game_LoadFonts() {
    Font_SetScreenScaling(0);
    g_context->defaultFont = Font_Load(nullptr, nullptr);
    // Two names are tried in turn. If neither gives a font of its own, titleFont becomes the same
    // pointer as defaultFont, with no reference of its own, so releasing both would release one
    // font twice.
    g_context->titleFont = LoadOwnFont("QZ_KartFont", "Karts");
    if (!g_context->titleFont) g_context->titleFont = LoadOwnFont("Dunswick", "Karts");
    if (!g_context->titleFont) g_context->titleFont = g_context->defaultFont;
    g_context->textFonts[0] = Font_Load("PC_Font01", "PC");
    g_context->textFonts[1] = Font_Load("PC_Font02", "PC");
    g_context->textFonts[2] = Font_Load("PC_Font03", "PC");
    // Entry 3 shares the font of entry 1 and was not loaded separately, so it must not be released
    // separately either.
    g_context->textFonts[3] = g_context->textFonts[1];
    if (Game_GetWadProcess()) {
        static constexpr const char* kOther[][2] = {{"PS2_Font01", "PS2"},   {"PS2_Font02", "PS2"},
                                                    {"PS2_Font03", "PS2"},   {"XBox_Font01", "XBox"},
                                                    {"XBox_Font02", "XBox"}, {"XBox_Font03", "XBox"}};
        // Each font is loaded and released straight away; nothing keeps a pointer to it.
        for (const auto& font : kOther) Font_Release(Font_Load(font[0], font[1]));
    }
}

void Logos_ShowAll() {
    ForEachLine("configs\\logos.cfg", 512, [](char** parts, u32 count) {
        // Missing fields take defaults: the line "name,3" shows the logo with 3 seconds, fading
        // out and not skippable, while "name" alone passes 0 seconds.
        const f32 seconds = count > 1 ? static_cast<f32>(std::atof(parts[1])) : 0.0f;
        const u32 fadeOut = count > 2 ? Str_ParseBool(parts[2]) : 1;
        const u32 skippable = count > 3 ? Str_ParseBool(parts[3]) : 0;
        App_ShowLogo(parts[0], seconds, fadeOut, skippable);
    });
}

void Startup_Enter(Process*) {
    // Startup_Update reads this choice, so the front end comes first unless something changes it
    // in between.
    Game_SetNextProcess(NEXT_PROCESS_FRONTEND);
    Progress_SetStars(0);
    GameData_Load();
    PadMap_Init();
    Physics_InitMemory();
    // Takes the sizes from index 14 on, which SizePools filled. The world is made after
    // Physics_InitMemory, and Startup_End undoes the physics steps in reverse: pick list, world,
    // then shutdown.
    Game_SetPhysicsWorld(Physics_CreateWorld(&Game_GetPoolSizes()[14]));
    Physics_CreatePickList();
    GameState().objectId = kFirstObjectId;
    MemCardUI_Init();
    MemCardUI_SetMode(1);
    Progress_SetStars(Progress_GetStars());
    Progress_SetCupsUnlocked(0, 1);
    Progress_SetCupsUnlocked(1, 0);
    Progress_SetCupsUnlocked(2, 0);
    Progress_SetEngineClassesUnlocked(1);
    Game_SetDifficulty(2);
    for (i32 entry = 0; entry < 8; ++entry) Progress_SetFlagA(entry, 0);
}

Process* Startup_Update(Process*, f32) {
    // The choice is read anew on each call, so whoever sets the next process decides what follows.
    // Any other value yields no process.
    switch (Game_GetNextProcess()) {
    case NEXT_PROCESS_FRONTEND: return FrontEnd_CreateProcess(0);
    case NEXT_PROCESS_RACE: return InGame_CreateProcess(0);
    default: return nullptr;
    }
}

void Startup_End(Process*) {
    // Nothing was built if Game_Startup failed to get the context. The pointer is also null after
    // a first pass, so a second call returns here.
    if (!g_context) return;
    MemCardUI_Shutdown();
    SlideList_Free(&g_context->loadingText);
    Font_Release(Game_GetBitmapFont());
    Game_SetBitmapFont(nullptr);
    Physics_DestroyPickList();
    Physics_DestroyWorld(Game_GetPhysicsWorld());
    Game_SetPhysicsWorld(nullptr);
    Physics_Shutdown();
    // DestroyRef works on the local copy of the pointer, so the slot itself has to be cleared
    // afterwards.
    for (u32 slot = 0; slot < kPlayerFrames; ++slot) {
        FrameNode* node = Game_GetPlayerFrame(slot);
        FrameNode_DestroyRef(&node);
        Game_SetPlayerFrame(slot, nullptr);
    }
    Camera_DestroyAndClear(&g_context->mainCamera);
    // The child goes before cameraFrame, the parent it was created under.
    FrameNode_DestroyRef(&g_context->cameraChild);
    FrameNode_DestroyRef(&g_context->cameraFrame);
    Font_Release(g_context->defaultFont);
    g_context->defaultFont = nullptr;
    // Last, because the steps above still read their pointers from the context.
    Mem_FreeAligned(g_context);
    Game_SetContext(nullptr);
}

void Movies_LoadList() {
    // At most two pads; a choice of no pads in the device dialog stands.
    if (Input_GetPadLimit() > 2) Input_SetPadLimit(2);
    // In this mode each list is only opened and closed; no line of it is read.
    if (Game_GetWadProcess()) {
        for (const char* list : {"streams\\movies_PC.txt", "streams\\movies_SKY.txt", "streams\\movies_XBOX.txt",
                                 "streams\\movies_NGC.txt"}) {
            if (void* file = Fs_Open(list, "r")) Fs_Close(file);
        }
    }
    // Lines "name[,flag[,PAL or NTSC]]"; the player takes no flag. The
    // documented place of the list is "streams\movies_PC.txt" of the data
    // tree; the list is read from the Streams folder instead, where the
    // movies it names lie and where the game folder has it.
    ForEachStreamsLine("movies_PC", "txt", 100, [](char** parts, u32 count) {
        if (!parts[0][0]) return;
        // The third field limits a movie to one standard, in any letter case: "intro,1,PAL" is
        // skipped unless App_IsPal holds. A line with no third field, or with another word there,
        // plays under both.
        if (count > 2 && Str_EqualNoCase(parts[2], "PAL") && !App_IsPal()) return;
        if (count > 2 && Str_EqualNoCase(parts[2], "NTSC") && App_IsPal()) return;
        Movie_PlayVideo(parts[0]);
    });
}
