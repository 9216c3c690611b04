#pragma once
// The game-side ad manager, driven by the engine. With dynamic content on,
// it enters the level's ad zone, binds the meshes whose names hold
// "ADOBJECT-" to ad slots (one slot per ad name, one instance per mesh),
// downloads each slot's media, swaps it into the meshes' textures while no
// one looks, and reports what the player saw of each surface.
//
// The manager knows nothing of the engine: meshes, nodes and cameras reach
// it as opaque pointers, and what it needs of them, of the configuration and
// of the race it asks through hooks the engine and the game register.
#include "base/types.h"

// What one draw of an ad surface looked like, in world space.
struct AdView {
    f32 objectPosition[3];
    f32 objectAt[3];  // normalised
    f32 cameraPosition[3];
    f32 cameraAt[3];  // normalised
    f32 centre[3];    // the mesh's bounding sphere
    f32 radius;
    f32 fov;
    u32 screenWidth;  // of the picture the camera drew, in pixels
    u32 screenHeight;
    u32 noMeasure;  // the node asks that this draw is not measured
};

struct AdEngineHooks {
    // The value of [DynamicAds] key in the compiled config, copied into out;
    // 0 when the config does not open, the key is missing or does not fit.
    u32 (*configValue)(const char* config, const char* key, char* out, u32 capacity);
    // Reads at most max bytes of the file; 0 when it cannot be read.
    u32 (*readFile)(const char* name, void* buffer, u32 max, u32* size);
    // The view of a mesh drawn at node by camera; 0 when it has none.
    u32 (*viewOf)(void* mesh, void* node, void* camera, AdView* view);
    // Puts the media (PNG bytes) into the mesh's texture; 0 when it could not.
    u32 (*installMedia)(void* mesh, const char* adName, const u8* data, u32 size);
    // One line of the manager's log.
    void (*log)(const char* text);
    // Records an error of the rendering library: module id, code.
    void (*error)(i32 moduleId, u32 code);
};

struct AdRaceHooks {
    // The current race's track config (the level's [DynamicAds] ZoneName);
    // null when there is no race.
    const char* (*trackConfig)();
    // 1 while the race runs (not paused, racing or finished).
    u32 (*raceRunning)();
};

// The hooks are copied; null entries answer "none".
void Ads_SetEngineHooks(const AdEngineHooks* hooks);
void Ads_SetRaceHooks(const AdRaceHooks* hooks);

// A line of the manager's log, printf-style, to the log hook.
void Ads_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Starts the advertising client; 1 when it runs.
u32 Ads_Startup();
void Ads_Shutdown();
// The per-frame step.
void Ads_Update(f32 dt);

// The engine's hooks. A loaded mesh whose name holds "ADOBJECT-" is bound to
// the slot of that ad name; an instance takes its own binding to its mesh's
// slot; every mesh draw is reported for the view test; a destroyed mesh
// gives up its binding. The binding calls answer 1 when the mesh is bound.
u32 Ads_BindSurface(void* mesh, const char* name);
u32 Ads_CopyBinding(void* mesh, void* instance);
void Ads_ReportDraw(void* mesh, void* node, void* camera, void* drawParams);
void Ads_ReleaseMesh(void* mesh);

// The manager's module id and the null-argument code, in the rendering
// library's error numbers.
constexpr i32 ADS_MODULE_ID = 389;
constexpr u32 ADS_ERROR_NULL_ARGUMENT = 0x80000016u;
// The value; a null one is reported through the error hook as a null
// argument. The mesh loader checks what it loaded with it.
const void* Ads_CheckNonNull(const void* value);
