#include "game/race/truckmain.h"

#include <cstring>

#include "app/process.h"
#include "base/format.h"
#include "engine/core/blockpool.h"
#include "engine/assets/mesh.h"
#include "engine/core/hash.h"
#include "engine/core/memory.h"
#include "engine/draw/image.h"
#include "engine/draw/particle.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/animpath.h"
#include "engine/objects/callback.h"
#include "engine/objects/collisionevents.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/objects/framenode.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "engine/platform/sound.h"
#include "engine/platform/soundbank.h"
#include "engine/platform/streamsound.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/loading.h"
#include "game/frontend/memcard.h"
#include "game/frontend/padquery.h"
#include "game/frontend/racesetup.h"
#include "game/race/fixedcamera.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckground.h"
#include "game/race/kart/truckorder.h"
#include "game/race/kart/truckshadow.h"
#include "game/race/kart/truckpassengers.h"
#include "game/race/kart/trucksounds.h"
#include "game/race/kart/weaponanim.h"
#include "game/race/kart/weaponsdata.h"
#include "game/race/lapreplay.h"
#include "game/race/missions.h"
#include "game/race/objecttypes.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "game/race/racingline.h"
#include "game/race/resultscreens.h"
#include "game/race/trackconfig.h"
#include "game/race/trackfailure.h"
#include "game/race/tracklights.h"
#include "game/race/world/announcer.h"
#include "game/race/world/effects.h"
#include "game/race/world/explosionpool.h"
#include "game/race/world/hitmode.h"
#include "game/race/world/hud.h"
#include "game/race/world/menuset.h"
#include "game/race/world/pausemenu.h"
#include "game/race/world/pickupobject.h"
#include "game/race/world/scenery.h"
#include "game/race/world/shootobject.h"

namespace {

TruckMainState* gState = nullptr;

constexpr f32 MAX_FRAME_TIME = 0.04f;
constexpr u32 SOUND_START_LINE = 196;
constexpr u32 SOUND_GO_LINE = 197;

constexpr u32 LOADING_MAIN = 0;
constexpr u32 LOADING_BOSS = 9;
constexpr u32 LOADING_DEMO = 11;

u32 HasTrack(u32 raceIndex) { return std::strcmp(RaceSetup_GetTrackConfig(raceIndex), "NONE") != 0; }
u32 IsLastRace() { return HasTrack(static_cast<u32>(gState->raceIndex) + 1) ? 0 : 1; }

u32 LoadingPictureInUse() {
    const GameContext* context = Game_GetContext();
    return context ? context->loadingPictureIndex : LOADING_MAIN;
}

u32 CharacterOf(u32 slot) {
    const GameContext* context = Game_GetContext();
    return context && slot < GAME_SELECT_SLOTS ? context->playerEntry[slot] : 0;
}

template <typename F>
void ForEachKart(F f) {
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        PlayerRecord* r = Players_GetRecord(i);
        if (r != nullptr && r->kart != nullptr) f(r->kart);
    }
}

void GiveCurrentStars(u32 withGained) {
    if (!GameData_GetUseCurrentStars()) return;
    f32 stars = static_cast<f32>(Progress_GetStars());
    if (withGained) stars += static_cast<f32>(gState->results.starsGained);
    ForEachKart([&](GameObject* kart) { Truck_SetStars(kart, stars); });
}

void RunCountdown(f32 dt) {
    const CountdownStep step = TruckMain_CountdownStep(gState->countdownClock, dt);
    gState->countdownClock = step.clock;
    if (step.playStartLine) SoundBank_Play(SOUND_START_LINE, 1.0f, 0, nullptr);
    if (step.playGoLine) {
        SoundBank_Play(SOUND_GO_LINE, 1.0f, 0, nullptr);
        gState->racePhase = PHASE_START_ANIMATION;
    }
    if (step.holdHandbrake) Truck_PrepareEngineStart();
    ForEachKart([&](GameObject* kart) {
        if (step.holdHandbrake) Truck_Stop(kart, 1);
        if (step.pinKarts) {
            Truck_UpdateEngineSound(kart);
            Truck_SetParked(kart, 1);
        }
    });
    // The karts settle on the grid before they are parked: each person's
    // place during the countdown is where the kart stands.
    Players_RankOnGrid();
}

void RunStartAnimation() {
    Truck_UpdateAllEngineSounds();
    // Without a human view there is no start animation to wait for.
    u32 ended = 1;
    u32 view = 0;
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        PlayerRecord* r = Players_GetRecord(i);
        if (!(r->controlFlags & PLAYER_HUMAN_VIEW)) continue;
        if (view == 0) ended = 0;
        if (Effects_StartAnimStep(r->cameraFrame, view++)) ended = 1;
    }
    if (ended) {
        gState->racePhase = PHASE_RACING;
        gState->raceClock = 0.0f;
        ForEachKart([](GameObject* kart) {
            Truck_Stop(kart, 0);
            Truck_SetParked(kart, 0);
        });
    }
}

// The documented qualifying run goes on past the time to beat; here its
// lap ends there, as the run has failed and nothing is left to race for:
// every kart still racing is finished, and the results say so.
void EndQualifyingAtTheTimeToBeat() {
    const PlayerRecord* first = Players_GetRecord(0);
    const f32 toBeat = Progress_GetTrackTime();
    if (RaceSetup_GetGameType() != GAMETYPE_TIME_UNLOCK || toBeat <= 0.0f || first == nullptr ||
        Truck_IsFinished(first->kart) || Truck_GetLapTime(first->kart) <= toBeat)
        return;
    ForEachKart([](GameObject* kart) {
        if (!Truck_IsFinished(kart)) Truck_SetFinished(kart);
    });
}

void RunRacing(f32 dt) {
    gState->raceClock += dt;
    Object_UpdatePool(gState->dynamicPool, dt);
    if (gState->exitStep < EXIT_POST_RACE_MENU) Players_Update();
    LapReplay_Update(gState->lapReplay);
    Particle_UpdateAll(dt);
    Effects_Update();
    if (gState->exitStep == EXIT_RACING) EndQualifyingAtTheTimeToBeat();
    if (gState->exitStep == EXIT_RACING) TruckMain_ComputeResults();
    Truck_UpdateAllEngineSounds();
    Announcer_Update();
}

// A restart puts the pickups, props, shoot objects and weapon attachments
// back; the other objects keep their state.
u32 ResetSceneObject(void* block, void*) {
    auto* object = static_cast<GameObject*>(block);
    if (PickupObject_IsPickup(object)) {
        PickupObject_Activate(object);
    } else if (GenericObject_IsGeneric(object)) {
        GenericObject_Reset(object);
    } else if (ShootObject_IsShootObject(object)) {
        ShootObject_Reset(object);
    } else if (Object_IsWeaponAttachment(object)) {
        Weapon_HitSphereReset(object);
    }
    return 0;
}

// The camera pass's visit to every kart: the ground under it (not while the
// game stands paused) and its shadow.
void KartCameraPass(u32 paused) {
    ForEachKart([&](GameObject* kart) {
        if (!paused) Truck_ProbeGround(kart);
        Truck_DrawShadow(kart);
    });
}

// Sound is heard from player 0's camera, and from each view's camera in its
// listener slot.
void ListenFromTheViews() {
    const PlayerRecord* first = Players_GetRecord(0);
    if (first != nullptr && first->cameraFrame != nullptr) Sound_SetListener(first->cameraFrame);
    u32 slot = 0;
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        const PlayerRecord* r = Players_GetRecord(i);
        if (r->camera != nullptr && r->cameraFrame != nullptr) Sound_SetListenerFrame(r->cameraFrame, slot++);
    }
}

void StartMusic() {
    Game_PickRandomMusic();
    TruckMain_PlayMusic(Game_GetMusicName());
}

void Quit() {
    TruckMain_SetQuit(1);
    Loading_SetPicture(GameData_IsDemo() ? LOADING_DEMO : LOADING_MAIN, 0);
}

void Restart() {
    TruckMain_RestartRace();
    gState->racePhase = PHASE_COUNTDOWN;
    gState->countdownClock = 0.0f;
}

// The exit steps after the results: fade, save, choose, loading fade.
// Returns the process to run next.
Process* RunExitStep(Process* process, f32 dt) {
    switch (gState->exitStep) {
        case EXIT_FADE:
            gState->fadeLevel += 2.0f * dt;
            if (gState->fadeLevel >= 1.0f) {
                gState->fadeLevel = 1.0f;
                gState->exitStep = EXIT_SAVE;
            }
            break;
        case EXIT_SAVE: {
            Process* save = MemCardUI_Run();
            if (save != nullptr) return save;
            gState->exitStep = EXIT_CHOOSE;
            gState->loadingFadeLevel = 0.0f;
            break;
        }
        case EXIT_CHOOSE:
            if (HasTrack(static_cast<u32>(gState->raceIndex) + 1)) {
                if (Game_GetHumanCount() == 1 && Progress_GetFlagA(static_cast<i32>(CharacterOf(0))) == 0) {
                    Loading_SetPicture(LOADING_BOSS, 0);
                }
                // The cup's next track shows its own picture where it has one.
                Loading_SetTrackPicture(RaceSetup_GetTrackConfig(static_cast<u32>(gState->raceIndex) + 1),
                                        LoadingPictureInUse());
            } else {
                Loading_SetPicture(GameData_IsDemo() ? LOADING_DEMO : LOADING_MAIN, 0);
            }
            gState->exitStep = EXIT_LOADING_FADE;
            gState->loadingFadeLevel = 0.0f;
            break;
        case EXIT_LOADING_FADE:
            gState->loadingFadeLevel += 2.5f * dt;
            if (gState->loadingFadeLevel >= 1.0f) {
                gState->loadingFadeLevel = 1.0f;
                TruckMain_NextRace();
            }
            break;
        default:
            break;
    }
    return process;
}

void LoadBlankLogo() {
    const GameContext* context = Game_GetContext();
    char name[GAME_PATH_CHARS];
    Fmt_Print(name, sizeof name, "FrontEnd\\%s\\Loading\\BlankLogo.bmp", context ? context->frontEndDir : "");
    gState->blankLogo = Image_Load(name, 0);
}

}  // namespace

void Camera_RenderViews() {
    if (gState == nullptr) return;
    u32 view = 0;
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        PlayerRecord* r = Players_GetRecord(i);
        if (!(r->controlFlags & PLAYER_HUMAN_VIEW)) continue;
        // Each view shows its own start lights, not the other cameras'.
        if (gState->racePhase == PHASE_START_ANIMATION) Effects_StartAnimShowOnly(r->cameraFrame, view);
        ++view;
        PlayerCamera_RenderView(r, TruckMain_GetSkyFrame());
    }
    // Each view drew the frame's spark lines and tracers.
    Effects_ClearSparkLines();
    if (gState->humanRacers == 3 && gState->blankLogo != nullptr) {
        const f32 quarter[4] = {320.0f, 240.0f, 320.0f, 240.0f};
        Image_Draw(gState->blankLogo, 0, quarter, 0);
    }
}

namespace {

// "Press Enter" over the loading picture, flashing orange five times a second.
void DrawBlinkingInfoText() {
    static f32 blinkClock = 0.0f;
    static constexpr u8 kFlash[4] = {255, 155, 100, 255};
    static constexpr u8 kPlain[4] = {255, 255, 255, 255};
    blinkClock += Process_GetDeltaTime() * 5.0f;
    if (blinkClock > 1.0f) blinkClock = 0.0f;
    Pause_DrawInfoText(nullptr, 0, blinkClock <= 0.25f ? kFlash : kPlain);
}

// The track's objects go first, hinges before the bodies they hold, each
// releasing its own constraint; what is left in the world after them has no
// object that would release it again.
void ReleaseSceneObjects() {
    // Passengers are scene objects: the karts let go of them before they
    // are freed, so that no kart later drops a passenger that is gone.
    ForEachKart([](GameObject* kart) {
        if (TruckData* data = Truck_GetData(kart)) Truck_DropAllPassengers(data);
    });
    Object_DestroyAllInPool(gState->scenePool);
    Physics_RemoveAllConstraints(Game_GetPhysicsWorld());
}

}  // namespace

CountdownStep TruckMain_CountdownStep(f32 clock, f32 dt) {
    CountdownStep step = {};
    step.playStartLine = clock == 0.0f ? 1 : 0;
    step.clock = clock + dt;
    step.playGoLine = step.clock > 4.0f ? 1 : 0;
    step.holdHandbrake = step.clock < 0.5f ? 1 : 0;
    step.pinKarts = step.clock > 1.5f ? 1 : 0;
    return step;
}

Process* TruckMain_Create() {
    Process* process = Process_Create();
    if (process == nullptr) return nullptr;
    Record_SetWord1(process, TruckMain_Init);
    Process_SetUpdate(process, TruckMain_Update);
    Process_SetRender(process, TruckMain_Render);
    Process_SetEnd(process, TruckMain_Shutdown);
    return process;
}

void TruckMain_Init(Process*) {
    Object_InitPools();
    // The people's camera frames hang from the object root.
    for (u32 i = 0; i < GAME_PLAYER_FRAMES; ++i) FrameNode_Attach(Game_GetPlayerFrame(i), Object_GetRootFrame());
    Object_SetPhysicsWorld(Game_GetPhysicsWorld());
    const u32 gameType = RaceSetup_GetGameType();
    Loading_SetType(gameType == GAMETYPE_CUP || gameType == GAMETYPE_SINGLE_RACE ? 4 : 3);
    Mesh_SetLoadFlag(1);
    gState = static_cast<TruckMainState*>(Mem_CallocAligned(sizeof(TruckMainState), 16));
    if (gState == nullptr) return;
    gState->scenePool = Object_CreatePool();
    gState->dynamicPool = Object_CreatePool();
    gState->results.bestTime = 1000000.0f;
    gState->racePhase = Game_GetAttractTime() > 0.0f ? PHASE_RACING : PHASE_WAITING;
    gState->replayAnswer = Hash_String("replayLevel", 1, 1);
    gState->quitAnswer = Hash_String("quitToFrontend", 1, 1);
    Game_SetRaceDirection(1);
    Object_InstallCollisionListeners();
    Callback_Init();
    ObjectDesc_Init();
    AnimPath_Init();
    HitMode_Register();
    HitMode_ReadConfig();
    TruckMain_RegisterObjectTypes();
    if (Game_GetPhysicsWorld() != nullptr) TruckMain_SetUpCollisionGroups(Game_GetPhysicsWorld());
    Players_Create();
    gState->humanRacers = TruckMain_CreateKarts();
    // A race whose track cannot be loaded says so, and goes back to the front
    // end on Enter; nothing of it is raced or saved.
    if (!TruckMain_LoadTrackConfig(0, gState->scenePool)) gState->trackFailed = 1;
    Pause_Init();
    Announcer_Load();
    Effects_Init();
    Weapons_Load();
    Hud_Init();
    GiveCurrentStars(0);
    ListenFromTheViews();
    if (gameType == GAMETYPE_FREE_DRIVE && Players_GetCount() > 0)
        gState->lapReplay = LapReplay_Create(Players_GetRecord(0)->kart, gState->scenePool);
    StartMusic();
    if (const GameContext* context = Game_GetContext()) Sound_SetMasterVolume(context->effectsVolume);
    if (gState->humanRacers == 3 || Game_GetWadProcess() == 1) LoadBlankLogo();
}

Process* TruckMain_Update(Process* process, f32 dt) {
    if (gState == nullptr) return nullptr;
    if (dt > MAX_FRAME_TIME) dt = MAX_FRAME_TIME;
    Game_SetFrameTime(dt);
    if (gState->trackFailed) {
        // The data build and the attract demo have nobody to press Enter.
        const u32 unattended = Game_GetWadProcess() != 0 || Game_GetAttractTime() > 0.0f;
        if (unattended || Pad_AcceptPressed(255)) {
            Game_SetAttractTime(0.0f);
            Game_SetNextProcess(Game_GetWadProcess() != 0 ? NEXT_PROCESS_QUIT : NEXT_PROCESS_FRONTEND);
            return nullptr;
        }
        return process;
    }
    MenuSet* missionScreens = TruckMain_GetMissionScreens();
    if (Pause_IsActive() || MenuSet_IsOpen(missionScreens)) {
        PlayerCamera_UpdateAll(0.0f);
        KartCameraPass(1);
        Particle_UpdateAll(0.0f);
    } else {
        Object_UpdatePool(gState->scenePool, dt);
        const u32 step = gState->exitStep;
        if (step != EXIT_SAVE && step != EXIT_CHOOSE && step != EXIT_LOADING_FADE) TruckMain_RunPhase(dt);
        if (Game_GetPhysicsWorld() != nullptr) Physics_StepWorld(Game_GetPhysicsWorld(), Game_GetFrameTime());
        PlayerCamera_UpdateAll(Game_GetFrameTime());
        KartCameraPass(0);
        ForEachKart(Truck_PostPhysicsUpdate);
        if (gState->racePhase == PHASE_RACING) Missions_Update();
    }
    Effects_DrawLights();
    // The pause menu goes over any mission screen and alone reads the pads
    // while it is up: the screen under it waits, and the key that closes the
    // pause menu does not reach it.
    const u32 pausedBefore = Pause_IsActive();
    const u32 pauseResult = Pause_Update();
    if (pausedBefore || Pause_IsActive()) {
        if (missionScreens) missionScreens->inputFlags |= MENUSET_INPUT_LOCKED;
    } else {
        const u32 answer = MenuSet_Update(missionScreens);
        if (answer != 0 && answer == gState->replayAnswer) Restart();
        if (answer != 0 && answer == gState->quitAnswer) Quit();
    }
    // The pause menu's answer counts in every phase: a restart or quit chosen
    // during the countdown has already stopped the music.
    const u32 step = gState->exitStep;
    if (step != EXIT_RESULTS && step != EXIT_STANDINGS && step < EXIT_SAVE) {
        switch (pauseResult) {
            case 2: Restart(); break;
            case 5: Quit(); break;
            case 6: TruckMain_EndRace(); break;
            default: break;
        }
    }
    if (gState->exitStep == EXIT_RESULTS || gState->exitStep == EXIT_STANDINGS ||
        gState->exitStep == EXIT_RESULTS_DONE) {
        TruckMain_AdvanceResults(Pad_AcceptPressed(255));
    }
    if (Game_GetAttractTime() > 0.0f) {
        if (Game_GetAttractTime() > gState->attractClock) {
            gState->attractClock += dt;
            if (gState->attractClock >= Game_GetAttractTime()) {
                gState->exitStep = EXIT_CHOOSE;
                gState->loadingFadeLevel = 0.0f;
            }
        }
        // Any pad's Accept ends the demo early.
        if (Pad_AnyPadAccept()) {
            gState->exitStep = EXIT_CHOOSE;
            gState->loadingFadeLevel = 0.0f;
        }
    }
    if (gState->quit) {
        Game_SetAttractTime(0.0f);
        Game_SetNextProcess(NEXT_PROCESS_FRONTEND);
        return nullptr;
    }
    return RunExitStep(process, dt);
}

void TruckMain_RunPhase(f32 dt) {
    if (gState == nullptr) return;
    switch (gState->racePhase) {
        case PHASE_WAITING:
            Game_SetFrameTime(0.0f);
            if (LoadingPictureInUse() == LOADING_MAIN || Pad_AcceptPressed(255)) {
                gState->racePhase = Game_GetAttractTime() > 0.0f ? PHASE_RACING : PHASE_COUNTDOWN;
            }
            break;
        case PHASE_COUNTDOWN: RunCountdown(dt); break;
        case PHASE_START_ANIMATION: RunStartAnimation(); break;
        default: RunRacing(dt); break;
    }
}

void TruckMain_ComputeResults() {
    if (gState == nullptr || Game_GetAttractTime() > 0.0f) return;
    const u32 count = Players_GetCount() < RESULTS_MAX_RACERS ? Players_GetCount() : RESULTS_MAX_RACERS;
    ResultRacer racers[RESULTS_MAX_RACERS] = {};
    i32 order[RESULTS_MAX_RACERS];
    for (u32 i = 0; i < count; ++i) {
        GameObject* kart = Players_GetRecord(i)->kart;
        racers[i] = {Truck_IsFinished(kart), Truck_IsOut(kart), Players_GetRecord(i)->racePosition,
                     Truck_GetExplosionCount(kart), Truck_GetRaceTime(kart), Truck_GetStars(kart)};
        order[i] = Truck_GetFinisher(i);
    }
    if (!Results_IsRaceOver(racers, count)) return;

    ResultRules rules = {};
    rules.gameType = RaceSetup_GetGameType();
    rules.lastRace = IsLastRace();
    rules.explosionPenalty = static_cast<u32>(GameData_GetExplosionPenalty());
    rules.useCurrentStars = GameData_GetUseCurrentStars();
    rules.progressStars = Progress_GetStars();
    rules.hasSingleRaceAwards = GameData_HasSingleRaceMoneyAwards();
    rules.hasCupAwards = GameData_HasCupRaceMoneyAwards();
    for (u32 place = 0; place < RESULTS_PLACES; ++place) {
        rules.singleRaceAwards[place] = GameData_GetSingleRaceMoneyAward(static_cast<i32>(place));
        rules.cupAwards[place] = GameData_GetCupRaceMoneyAward(static_cast<i32>(place));
    }
    CupTable table = {};
    for (u32 i = 0; i < count; ++i) {
        table.cupPoints[i] = RaceSetup_GetCupPoints(static_cast<i32>(i));
        table.resultTime[i] = RaceSetup_GetResultTime(static_cast<i32>(i));
    }
    table.cupStars = static_cast<i32>(RaceSetup_GetCupStars());
    Results_Compute(racers, count, order, &rules, &table, &gState->results);

    for (u32 i = 0; i < count; ++i) {
        GameObject* kart = Players_GetRecord(i)->kart;
        if (racers[i].finished && !Truck_IsFinished(kart)) Truck_SetFinished(kart);
        Truck_SetStars(kart, racers[i].stars);
        Truck_SetFinisher(i, order[i]);
        RaceSetup_SetCupPoints(table.cupPoints[i], static_cast<i32>(i));
        RaceSetup_SetStandingSlot(static_cast<i32>(i), table.standing[i]);
        // Every kart that was the fastest so far keeps its time, the first
        // slot's always: the time-unlock run judges player 1 by it.
        RaceSetup_SetResultTime(table.resultTime[i], static_cast<i32>(i));
    }
    RaceSetup_SetRaceStars(static_cast<u32>(table.raceStars));
    RaceSetup_SetCupStars(static_cast<u32>(table.cupStars));
    gState->exitStep = EXIT_RESULTS;
}

void TruckMain_AdvanceResults(u32 acceptPressed) {
    if (gState == nullptr) return;
    const u32 gameType = RaceSetup_GetGameType();
    switch (gState->exitStep) {
        case EXIT_RESULTS:
            if (gameType == GAMETYPE_FREE_DRIVE) {
                gState->exitStep = EXIT_RESULTS_DONE;
            } else if (acceptPressed) {
                gState->exitStep = EXIT_STANDINGS;
            }
            break;
        case EXIT_STANDINGS:
            if (gameType != GAMETYPE_CUP) {
                gState->exitStep = EXIT_RESULTS_DONE;
            } else if (acceptPressed && !IsLastRace()) {
                gState->exitStep = EXIT_RESULTS_DONE;
            } else if (acceptPressed) {
                if (GameData_GetUsePodium()) {
                    RaceSetup_SetShowPodium(1);
                    for (u32 place = 0; place < RACESETUP_PODIUM_PLACES; ++place) {
                        const i32 slot = RaceSetup_GetStandingSlot(static_cast<i32>(place));
                        RaceSetup_SetPodiumSlot(place, CharacterOf(static_cast<u32>(slot)));
                    }
                }
                TruckMain_EndRace();
            }
            break;
        case EXIT_RESULTS_DONE:
            if (gameType == GAMETYPE_SINGLE_RACE ||
                (gameType == GAMETYPE_TIME_UNLOCK && !Progress_GetTimeUnlock(0) &&
                 !Results_QualifyPassed(Progress_GetTrackTime(), RaceSetup_GetResultTime(0)))) {
                Pause_SetState(PAUSE_REPLAY_LEVEL);
                gState->exitStep = EXIT_POST_RACE_MENU;
            } else {
                TruckMain_EndRace();
            }
            break;
        default:
            break;
    }
}

void TruckMain_EndRace() {
    if (gState == nullptr) return;
    Progress_OnRaceEnd();
    TruckMain_StopMusic();
    Sound_PauseAll(1);
    MemCardUI_SetMode(4);
    gState->exitStep = EXIT_FADE;
    gState->fadeLevel = 0.0f;
}

void TruckMain_RestartRace() {
    if (gState == nullptr) return;
    BlockPool_Iterate(gState->scenePool, ResetSceneObject, nullptr);
    Object_DestroyAllInPool(gState->dynamicPool);
    HitMode_RaiseEvent(HITMODE_EVENT_RESET);
    LapReplay_Reset(gState->lapReplay);
    Players_Reset(nullptr, nullptr);
    // Each view swings round its kart again before the countdown.
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        PlayerRecord* r = Players_GetRecord(i);
        if (r != nullptr && r->camera != nullptr) Players_StartIntroTurn(r);
    }
    TruckMain_ApplyFog();
    ExplosionPool_Create();
    Effects_Reset();
    Hud_ResetSpeedo();
    AnimPath_SetFlags(1);
    Missions_ClearObjectives();
    MenuSet_SetOpen(TruckMain_GetMissionScreens(), 0, 1);
    GiveCurrentStars(gState->carryStars);
    // The documented restart ranks the karts along the racing line here; on
    // the grid that would part karts standing side by side by how far each is
    // from the line, so until the start they keep the grid's places that
    // Players_Reset gave them.
    gState->exitStep = EXIT_RACING;
    Truck_ClearFinishOrder();
    ForEachKart(Truck_ResetAllLapTimes);
    Particle_DestroyAll();
    TruckMain_StopMusic();
    Sound_StopAll(nullptr, nullptr);
    StartMusic();
    if (GameData_GetUseCurrentStars()) gState->carryStars = 0;
}

void TruckMain_NextRace() {
    if (gState == nullptr) return;
    ++gState->raceIndex;
    if (!HasTrack(static_cast<u32>(gState->raceIndex))) {
        // The cup is over: back to the front end, or out of the data build.
        if (Game_GetWadProcess() == 0) {
            TruckMain_SetQuit(1);
        } else {
            Game_SetNextProcess(NEXT_PROCESS_QUIT);
        }
        return;
    }
    Sound_StopAll(nullptr, nullptr);
    TruckMain_StopMusic();
    TruckMain_FreeSky();
    Particle_DestroyAll();
    gState->racePhase = PHASE_WAITING;
    gState->countdownClock = 0.0f;
    Truck_KeepFinishOrder();
    Truck_ClearFinishOrder();
    ObjectDesc_Shutdown();
    ObjectDesc_Init();
    ReleaseSceneObjects();
    Loading_SetType(2);
    if (!TruckMain_LoadTrackConfig(static_cast<u32>(gState->raceIndex), gState->scenePool)) {
        gState->trackFailed = 1;
        return;
    }
    Hud_Shutdown();
    Hud_Init();
    TruckMain_RestartRace();
}

void TruckMain_Render(Process*) {
    if (gState == nullptr) return;
    if (gState->trackFailed) {
        TruckMain_DrawTrackFailure();
        return;
    }
    // Once the race is over and the podium follows, the world is no longer shown.
    const bool podiumNext = GameData_GetUsePodium() && gState->exitStep >= EXIT_POST_RACE_MENU &&
                            gState->exitStep != EXIT_FADE;
    if (!podiumNext) Camera_RenderViews();
    Hud_Draw();
    MenuSet_Render(TruckMain_GetMissionScreens());
    TruckMain_DrawResults(gState->exitStep);
    // The loading picture of a race waiting for its start lies under the
    // pause screens, without its texts while they are up or the race is
    // being left: Escape there shows the pause menu and its questions.
    const bool attract = Game_GetAttractTime() != 0.0f;
    if (gState->racePhase == PHASE_WAITING && (Pause_IsActive() || gState->quit)) {
        Loading_DrawPicture();
    } else if (gState->racePhase == PHASE_WAITING || attract) {
        if (gState->racePhase == PHASE_WAITING && !attract) Loading_Draw(0, 1.0f, 1);
        DrawBlinkingInfoText();
    }
    Pause_Render();
    const GameContext* context = Game_GetContext();
    if (gState->exitStep >= EXIT_FADE && context != nullptr && context->fadeImage != nullptr) {
        Image_SetColour(context->fadeImage, 1.0f, 1.0f, 1.0f, gState->fadeLevel < 1.0f ? gState->fadeLevel : 1.0f);
        Image_Draw(context->fadeImage, 0, nullptr, 0);
    }
    if (gState->exitStep == EXIT_LOADING_FADE) Loading_Draw(1, gState->loadingFadeLevel, 1);
}

void TruckMain_Shutdown(Process*) {
    if (gState == nullptr) return;
    TruckMain_StopMusic();
    LapReplay_Destroy(gState->lapReplay);
    gState->lapReplay = nullptr;
    ReleaseSceneObjects();
    Object_DestroyAllInPool(gState->dynamicPool);
    ShootObject_FreeList();
    Weapons_Unload();
    Players_Destroy();
    AnimPath_Shutdown();
    HitMode_ClearLists();
    HitMode_Free();
    // The player frames outlive the race: they leave the object root with it.
    for (u32 i = 0; i < GAME_PLAYER_FRAMES; ++i) FrameNode_Attach(Game_GetPlayerFrame(i), nullptr);
    Object_ShutdownPools();
    ObjectDesc_Shutdown();
    Callback_Shutdown();
    Hud_Shutdown();
    Missions_Shutdown();
    TruckMain_FreeMissionScreens();
    // The race is over: the particles' memory goes back with them.
    Particle_Reset();
    TruckMain_FreeSky();
    TrackLights_Free();
    RacingLine_Free();
    FixedCamera_Free();
    Pause_Shutdown();
    Sound_PauseAll(1);
    Effects_Shutdown();
    Sprite3d_FreeAll();
    if (gState->blankLogo != nullptr) Image_Destroy(gState->blankLogo);
    Mem_FreeAligned(gState);
    gState = nullptr;
    Loading_SetType(1);
}

void TruckMain_PlayMusic(const char* name) {
    if (gState == nullptr) return;
    TruckMain_StopMusic();
    gState->music = StreamSound_Load(name, 1);
    if (gState->music == nullptr) return;
    StreamSound_Play(gState->music);
    const GameContext* context = Game_GetContext();
    StreamSound_SetVolume(gState->music, context ? context->musicVolume : 1.0f);
}

void TruckMain_SetMusicVolume(f32 volume) {
    if (GameContext* context = Game_GetContext()) context->musicVolume = volume;
    if (gState != nullptr && gState->music != nullptr) StreamSound_SetVolume(gState->music, volume);
}

void TruckMain_StopMusic() {
    if (gState == nullptr || gState->music == nullptr) return;
    StreamSound_Release(gState->music);
    gState->music = nullptr;
}

TruckMainState* TruckMain_GetState() { return gState; }
ObjectPool* TruckMain_GetScenePool() { return gState ? gState->scenePool : nullptr; }
ObjectPool* TruckMain_GetDynamicPool() { return gState ? gState->dynamicPool : nullptr; }
u32 TruckMain_IsPostRace() {
    return gState && !Pause_IsActive() && gState->racePhase == PHASE_RACING ? 1 : 0;
}
i32 TruckMain_GetRaceIndex() { return gState ? gState->raceIndex : -1; }
void TruckMain_SetQuit(u32 flag) {
    if (gState) gState->quit = flag;
}
u32 TruckMain_GetQuit() { return gState ? gState->quit : 0; }
u32 TruckMain_IsExiting() { return gState && gState->exitStep != EXIT_RACING ? 1 : 0; }
u32 TruckMain_IsPostRaceMenu() { return gState && gState->exitStep == EXIT_POST_RACE_MENU ? 1 : 0; }
u32 TruckMain_IsBeforeRace() { return gState && gState->racePhase <= PHASE_COUNTDOWN ? 1 : 0; }
u32 TruckMain_GetCarryStars() { return gState ? gState->carryStars : 0; }
void TruckMain_SetCarryStars(u32 value) {
    if (gState) gState->carryStars = value;
}
