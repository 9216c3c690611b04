/*
 * Brings a race to its running phase, picks trackside objects out of the scene pool by name and
 * draws them through the camera of player record 0. StartOn has to come first, because the other
 * steps work on the race it leaves running. RunUntil then moves that race on until an object's
 * animation is in the wanted window, and LookAt re-aims the camera frame and returns the finished
 * picture.
 */
#include "sights_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/crand.h"
#include "engine/core/blockpool.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/scene/animinstance.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "game/race/trackconfig.h"
#include "game/race/truckmain.h"

void SightsViewTest::StartOn(const char* track) {
    Crt_Srand(7);  // the same weather whatever ran before
    StartRace(1, 1, track);
    // The limit of 300 frames, 12 s at 0.04 s each, turns a race that never gets going into a
    // failed assertion instead of an endless loop.
    for (u32 frame = 0; frame < 300 && TruckMain_GetState()->racePhase != PHASE_RACING; ++frame) Run(kFrame, kFrame);
    ASSERT_EQ(TruckMain_GetState()->racePhase, u32{PHASE_RACING});
}

bool SightsViewTest::RunUntil(GameObject* object, f32 from, f32 to) {
    // The time is tested before each step, so an object already inside the window costs no frame.
    for (u32 frame = 0; frame < 100; ++frame) {
        const f32 t = AnimInstance_GetTime(object->animation);
        if (t >= from && t <= to) return true;
        Run(kFrame, kFrame);
    }
    return false;
}

std::vector<GameObject*> SightsViewTest::Objects(const char* name) {
    struct Search {
        const char* name;
        std::vector<GameObject*> found;
    } search{name, {}};
    BlockPool_Iterate(
        TruckMain_GetScenePool(),
        [](void* block, void* arg) -> u32 {
            // The callback captures nothing, so the wanted name and the result list reach it
            // through arg.
            auto* s = static_cast<Search*>(arg);
            auto* object = static_cast<GameObject*>(block);
            if (std::strcmp(object->name, s->name) == 0) s->found.push_back(object);
            return 0;
        },
        &search);
    return search.found;
}

Vector3d SightsViewTest::PositionOf(GameObject* object) {
    Vector3d p;
    FrameNode_UpdateWorld(object->frame);
    FrameNode_GetWorldPosition(object->frame, &p);
    return p;
}

std::vector<u32> SightsViewTest::LookAt(const Vector3d& from, const Vector3d& at) {
    PlayerRecord* view = Players_GetRecord(0);
    // The direction is not normalised here; from and at must differ, or there is no direction to
    // look in.
    const Vector3d ahead = {at.x - from.x, at.y - from.y, at.z - from.z};
    const Vector3d up = {0.0f, 1.0f, 0.0f};
    FrameNode_SetPosition(view->camera->frame, &from);
    FrameNode_SetOrientation(view->camera->frame, &ahead, &up);
    BeginFrame(0xFF000000);
    PlayerCamera_RenderView(view, TruckMain_GetSkyFrame());
    return EndFrame();
}
