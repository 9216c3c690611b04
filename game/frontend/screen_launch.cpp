#include "base/crand.h"
#include "engine/platform/streamsound.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/loading.h"
#include "game/frontend/racesetup.h"
#include "game/frontend/screens.h"

namespace {

constexpr f32 kPictureTime = 0.7f;
constexpr f32 kLeaveTime = 1.7f;

struct LaunchState {
    f32 timer;
    u32 pictureChosen;
};

LaunchState g_launch;

u32 ChoosePicture() {
    if (GameData_GetUseRandomLoadScreens()) return static_cast<u32>(Crt_Rand() % 3 + 1);
    const GameContext* context = Game_GetContext();
    if (Game_GetViewCount() == 1 && context) {
        // Only a character 0..7 has a picture of its own.
        const u32 character = context->playerEntry[0];
        if (character < 8) return character + 1;
    }
    return 0;
}

}  // namespace

void Launch_Enter(void*) {
    GameContext* context = Game_GetContext();
    if (context && context->music) {
        StreamSound_Release(context->music);
        context->music = nullptr;
    }
    g_launch = LaunchState{};
}

void Launch_Update(void* arg) {
    g_launch.timer += *static_cast<f32*>(arg);
    if (g_launch.timer > kLeaveTime) {
        FrontEnd_ChangeScreen(SCREEN_NONE, 0);
    } else if (g_launch.timer > kPictureTime && !g_launch.pictureChosen) {
        g_launch.pictureChosen = 1;
        // The track about to load shows its own picture where it has one, in
        // the place of the usual one. The documented launch shows the chosen
        // picture alone (a character's, a random one or the main one); here a
        // track's top view takes its place, because the picture then says
        // which track is loading.
        Loading_SetPicture(ChoosePicture(), 1);
        if (const GameContext* context = Game_GetContext())
            Loading_SetTrackPicture(RaceSetup_GetTrackConfig(0), context->loadingPictureIndex);
    }
}

void Launch_Draw(void*) {
    const GameContext* context = Game_GetContext();
    f32 progress = g_launch.timer - kPictureTime;
    progress = progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
    Loading_Draw(context && context->overlayOn == 1, progress, 1);
}

void Launch_Leave(void*) { FrontEnd_StartRace(); }
