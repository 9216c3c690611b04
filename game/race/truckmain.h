#pragma once
// The in-game process: one race, or the chain of races of a cup, from the
// level load through the countdown, the race, the results and the cup
// standings to the save, the fade and the hand-back to the front end.
#include "base/types.h"
#include "game/race/results.h"

struct BlockPool;
struct ImageQuad;
struct LapReplay;
using ObjectPool = BlockPool;
struct Process;
struct Sound;

enum RacePhase : u32 {
    PHASE_WAITING = 0,
    PHASE_COUNTDOWN = 1,
    PHASE_START_ANIMATION = 2,
    PHASE_RACING = 3,
};

enum ExitStep : u32 {
    EXIT_RACING = 0,
    EXIT_RESULTS = 1,
    EXIT_STANDINGS = 2,
    EXIT_POST_RACE_MENU = 3,
    EXIT_RESULTS_DONE = 4,
    EXIT_FADE = 5,
    EXIT_SAVE = 6,
    EXIT_CHOOSE = 7,
    EXIT_LOADING_FADE = 8,
};

// The race's one game record.
struct TruckMainState {
    u32 humanRacers;
    Sound* music;  // null when the stream is missing
    u32 racePhase;
    ObjectPool* scenePool;    // objects of the track scene
    ObjectPool* dynamicPool;  // objects made during the race
    LapReplay* lapReplay;     // the time trial's replay kart
    i32 raceIndex;
    u32 exitStep;
    RaceResults results;
    u32 quit;
    f32 attractClock;
    f32 fadeLevel;
    f32 loadingFadeLevel;
    f32 countdownClock;
    f32 raceClock;
    u32 carryStars;
    u32 replayAnswer;
    u32 quitAnswer;
    f32 announcerCooldown;  // seconds before the announcer may speak again
    ImageQuad* blankLogo;   // fills the empty quarter of a three-view screen
    u32 trackFailed;        // the track cannot be loaded: its message shows until Enter
};

Process* TruckMain_Create();
void TruckMain_Init(Process* process);
Process* TruckMain_Update(Process* process, f32 dt);
void TruckMain_Render(Process* process);
// Every person's view, and the blank logo in the empty quarter of three.
void Camera_RenderViews();
void TruckMain_Shutdown(Process* process);

// Null when no race runs.
TruckMainState* TruckMain_GetState();
// One step of the race phase with the clamped frame time.
void TruckMain_RunPhase(f32 dt);
// The race-over check, run every racing frame while the exit step is 0.
void TruckMain_ComputeResults();
// The results screens' step: what an accept press (or none) does.
void TruckMain_AdvanceResults(u32 acceptPressed);
void TruckMain_EndRace();
void TruckMain_RestartRace();
void TruckMain_NextRace();
// The race's music, streamed and looping, at the game's music volume.
void TruckMain_PlayMusic(const char* name);
void TruckMain_StopMusic();
// The game's music volume, applied to the playing stream.
void TruckMain_SetMusicVolume(f32 volume);

u32 TruckMain_IsPostRace();
i32 TruckMain_GetRaceIndex();
void TruckMain_SetQuit(u32 flag);
u32 TruckMain_IsExiting();
void TruckMain_SetCarryStars(u32 value);
// The quit flag, the post-race menu's and the pre-race phase's tests and the
// stars carried to the next race. No step of the game asks (the in-game
// process reads its own record); tests do.
u32 TruckMain_GetQuit();
u32 TruckMain_IsPostRaceMenu();
u32 TruckMain_IsBeforeRace();
u32 TruckMain_GetCarryStars();
ObjectPool* TruckMain_GetScenePool();
ObjectPool* TruckMain_GetDynamicPool();

// What one countdown frame does, from the clock before the frame.
struct CountdownStep {
    f32 clock;          // after the frame
    u32 playStartLine;  // sound 196: only on the frame the clock starts at exactly 0
    u32 playGoLine;     // sound 197, and on to the start animation
    u32 holdHandbrake;  // engine sounds reset and handbrake on (below 0.5 s)
    u32 pinKarts;       // engine sounds and vehicles held in place (past 1.5 s)
};
CountdownStep TruckMain_CountdownStep(f32 clock, f32 dt);
