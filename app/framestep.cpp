/*
 * Runs one frame on a smoothed time step: App_Frame hands on the average of the ring, and
 * MeasureFrame comes last, so a frame's own duration first counts in the frame after it.
 */
#include "app/framestep.h"

#include "adclient/admanager.h"
#include "app/appstate.h"
#include "engine/core/engineflags.h"
#include "app/process.h"
#include "engine/assets/matanim.h"
#include "engine/draw/camera.h"
#include "engine/platform/input.h"
#include "engine/platform/sound.h"

namespace {

void MeasureFrame(AppGlobals& app) {
    const u32 now = Time_GetMilliseconds();
    // The difference is taken in 32 bits, so that it stays right when the
    // millisecond count wraps.
    const u64 elapsed = static_cast<u32>(now - app.lastStamp);
    app.frameTime = static_cast<f32>(static_cast<f64>(elapsed) * 0.001);
    app.ring[app.ringIndex] = app.frameTime;
    app.ringIndex = (app.ringIndex + 1) % APP_FRAME_RING;
    f32 sum = 0.0f;
    for (f32 t : app.ring) sum += t;
    // 0.0625 is 1/16 and fits only a ring of 16: sixteen times 0.02 sum to 0.32, average 0.02.
    app.averageFrameTime = sum * 0.0625f;
    app.lastStamp = now;
}

}  // namespace

void App_Frame() {
    AppGlobals& app = App_Globals();
    const f32 dt = app.averageFrameTime;
    Input_UpdateDevices(dt);
    MatAnim_UpdateAll(dt);
    if (!Process_Update(dt)) {
        app.quit = 1;
        return;
    }
    // A zero stamp means no frame was timed yet; without this the first difference would be the
    // whole millisecond count.
    if (app.lastStamp == 0) app.lastStamp = Time_GetMilliseconds();
    Sound_Update(&dt);
    if (EngineFlags_Test(ENGINEFLAG_DYNAMICCONTENT)) Ads_Update(dt);
    Camera_ShowMain();
    MeasureFrame(app);
}
