#include <algorithm>
#include <cmath>

#include "adclient/admanager_records.h"

namespace {

f32 Dot(const f32* a, const f32* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

f32 Distance(const f32* a, const f32* b) {
    const f32 d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(Dot(d, d));
}

// A surface farther than this many of its radii is not seen.
constexpr f32 kSeenRadii = 90.0f;
// The cosine of the view cone's half angle.
constexpr f32 kViewCone = 0.74f;
// The size of a surface is given as if seen on an 800-pixel-wide screen.
constexpr f32 kSizeScale = 800.0f;

}  // namespace

u32 AdInstance::ViewTest(void* node, void* camera) {
    const AdEngineHooks& hooks = Ads_EngineHooks();
    AdView now{};
    if (!hooks.viewOf || !hooks.viewOf(mesh, node, camera, &now)) return 0;
    const f32 distance = Distance(now.objectPosition, now.cameraPosition);
    if (distance > 0.0f && distance < kSeenRadii * now.radius) {
        const f32 toObject[3] = {(now.objectPosition[0] - now.cameraPosition[0]) / distance,
                                 (now.objectPosition[1] - now.cameraPosition[1]) / distance,
                                 (now.objectPosition[2] - now.cameraPosition[2]) / distance};
        // Within the camera's view cone and facing the camera.
        if (Dot(toObject, now.cameraAt) > kViewCone && -Dot(now.cameraAt, now.objectAt) > 0.0f) {
            slot->seenThisFrame = 1;
            slot->swapAllowed = 0;
        }
    }
    if (!now.noMeasure) {
        view = now;
        measurePending = 1;
    }
    // The media goes in only after a few frames in which no surface of the
    // slot was seen, so no player sees a texture change.
    return slot->swapAllowed && slot->mediaReady;
}

void AdInstance::Report() {
    crexId = slot->crexId;
    elementId = slot->elementId;
    armed = 1;
    const AdRaceHooks& race = Ads_RaceHooks();
    if (!race.raceRunning || !race.raceRunning()) return;
    record = ADC_ImpressionRecord{};
    if (measurePending) {
        const f32 d = std::max(Distance(view.centre, view.cameraPosition), 0.1f);
        // A field of view that is not positive measures as a wide one.
        const f32 s = view.fov > 0.0f ? std::max(1.0f, 1.0f / view.fov) : 1.0f;
        const f32 e = std::max(1.0f, view.radius * s);
        if (d < kSeenRadii * e) {
            record.seen = 1;
            record.screenWidth = view.screenWidth;
            record.screenHeight = view.screenHeight;
            const f32 size = s * view.radius / d * kSizeScale;
            record.size = std::isfinite(size) ? static_cast<i32>(std::clamp(size, -2147483520.0f, 2147483520.0f)) : 0;
            const f32 length = std::sqrt(Dot(view.objectAt, view.objectAt));
            record.angle = length > 0.0f ? -Dot(view.cameraAt, view.objectAt) / length : 0.0f;
        }
        measurePending = 0;
    }
    const u32 result = ADC_UpdateImpression(elementId, crexId, &record);
    if (result != ADC_RESULT_SUCCESS) {
        Ads_Log("ERROR: Failed while reporting impression with message: '%s' - (Media='%s')",
                ADC_GetResultText(result), slot->name);
    }
}
