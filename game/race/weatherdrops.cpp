// Rain and snow drops: born in a generator ahead of the viewer, moved by the
// wind, their own wandering force and the kind's constant force, drawn as a
// trail of fading lines, splashing where they reach the viewer's height.
#include <cmath>

#include "engine/draw/linebuffer.h"
#include "engine/draw/particle.h"
#include "engine/draw/quadbatch.h"
#include "engine/objects/framenode.h"
#include "engine/objects/scalar.h"
#include "game/race/weather_internal.h"

namespace {

constexpr f32 TRAIL_STEP = 0.033333335f;  // a trail point every 1/30 s

Vector3d Plus(const Vector3d& a, const Vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

void AddLine(LineBuffer* lines, const Vector3d& from, const Vector3d& to, f32 alpha) {
    const f32 a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    const f32 colour[4] = {230.0f, 230.0f, 230.0f, alpha};
    LineBuffer_AddLine(lines, a, b, colour, colour, LINEBUFFER_DEPTH_TESTED);
}

// A trail line per segment, each fainter than the one before; the oldest
// point slides toward the next so the trail does not jump.
void DrawTrail(WeatherState* state, const WeatherDrop* drop) {
    // The zero-length check on the kind's size also keeps the division below from dividing by
    // zero. The distance counts only by half: a drop at the viewer has alpha 230, one at
    // generatorSize 115, and one at twice that size 0, where nothing is drawn.
    const WeatherType* type = drop->type;
    const f32 distance = Vector3d_Distance(&state->viewerPosition, &drop->position);
    f32 alpha = type->generatorSize > 0.0f ? 230.0f * (1.0f - distance / type->generatorSize * 0.5f) : 0.0f;
    alpha = alpha < 0.0f ? 0.0f : (alpha > 255.0f ? 255.0f : alpha);
    if (alpha <= 0.0f) return;
    const u32 n = type->trailCount;
    // Each older segment keeps (n - 1) / n of the alpha before it. With trailCount 4 the factor is
    // 0.75, so 230 is followed by 172.5, 129.4 and 97. With trailCount 1 the factor is 0, but the
    // loop below does not run.
    const f32 fade = 1.0f - 1.0f / static_cast<f32>(n);
    AddLine(state->lines, drop->trail[0], drop->position, alpha);
    // trailTimer falls from TRAIL_STEP to 0 between two shifts, so 1 - k rises from 0 to 1. The
    // oldest point thus reaches its neighbour just as Weather_UpdateDrop copies that neighbour
    // into the last slot.
    const f32 k = Math_InverseLerp(0.0f, TRAIL_STEP, drop->trailTimer);
    for (u32 i = 1; i < n; ++i) {
        alpha *= fade;
        Vector3d older = drop->trail[i];
        if (i + 1 == n) Vector3d_Lerp(&older, &drop->trail[i], &drop->trail[i - 1], 1.0f - k);
        AddLine(state->lines, older, drop->trail[i - 1], alpha);
    }
}

// Marked before the sprite check, so a drop gets one attempt even when its kind has no splash. The
// splash lands at a random spot around the viewer, not under the drop.
void Splash(const WeatherState* state, WeatherDrop* drop) {
    const WeatherType* type = drop->type;
    drop->splashed = 1;
    if (type->hitSprite == nullptr || type->hitRadius <= 0.0f) return;
    const f32 dx = Math_RandomSigned() * type->hitRadius, dz = Math_RandomSigned() * type->hitRadius;
    const f32 position[3] = {state->viewerPosition.x + dx, state->viewerPosition.y + 0.125f,
                             state->viewerPosition.z + dz};
    const f32 reach = 2.0f * type->hitRadius;
    // Brightness falls with the square of the offset: 0.5 at the viewer, 0.375 at dx = hitRadius
    // with dz = 0, and 0.25 at the corner where both equal hitRadius. Doubling the radius in reach
    // keeps the corners above zero.
    const f32 level = (1.0f - (dx * dx + dz * dz) / (reach * reach)) * 0.5f;
    const f32 still[3] = {0.0f, 0.0f, 0.0f};
    const f32 size[2] = {0.2f, 0.1f};
    Particle* p = Particle_Create(nullptr, type->hitSprite, position, still, size, level, level, level, level,
                                  Math_RandomRange(0.05f, 0.2f));
    if (p == nullptr) return;
    Particle_SetFadeAlpha(p, 1);
    Particle_SetFadeColour(p, 1);
    Particle_SetGrowth(p, Math_RandomRange(2.0f, 5.0f));
}

}  // namespace

// Scaling comes after normalising, so the extents are the largest push on each axis and a zero
// extent removes that axis. Direction (0.6, 0, 0.8) with extents (4, 0, 2) gives (2.4, 0, 1.6).
Vector3d Weather_RandomForce(const Vector3d* extents) {
    Vector3d d;
    Vector3d_Random(&d);
    Vector3d_Normalize(&d);
    return {d.x * extents->x, d.y * extents->y, d.z * extents->z};
}

u32 Weather_SpawnDrop(WeatherState* state, WeatherType* type) {
    if (state->dropCount >= WEATHER_MAX_DROPS) return 0;
    // Live drops must stay packed in slots 0 to dropCount - 1, since the new one is appended at
    // dropCount. The slot may hold an old drop, so it is cleared before use; the zero trailTimer
    // makes the first update record a trail point at once.
    WeatherDrop* drop = &state->drops[state->dropCount++];
    *drop = {};
    drop->type = type;
    const f32 size = type->generatorSize;
    Vector3d centre = state->viewerPosition;
    if (state->viewer != nullptr) {
        Matrix4 world;
        FrameNode_GetWorldMatrix(state->viewer, &world);
        // The generator's square reaches size to each side of its centre. Moving the centre 0.75
        // of that along the viewer's third matrix row puts most drops in front while some still
        // fall behind. Without a viewer frame it is centred on viewerPosition.
        const f32 ahead = 0.75f * size;
        centre = {world.m[3][0] + world.m[2][0] * ahead, world.m[3][1] + world.m[2][1] * ahead,
                  world.m[3][2] + world.m[2][2] * ahead};
    }
    const f32 x = Math_RandomSigned() * size, z = Math_RandomSigned() * size;
    const f32 across = std::sqrt(x * x + z * z);
    // Drops born farther out start higher, which makes the generator a funnel. With size 20, x =
    // 12 and z = 16, across is 20 and the drop starts 10 above generatorHeight. In the corners
    // across exceeds size, hence the cap on birthDistance.
    drop->position = {centre.x + x, centre.y + type->generatorHeight + across * 0.5f, centre.z + z};
    drop->birthDistance = across < size ? across : size;
    // Every point starts at the birth place; left at zero, the first trails would stretch to the
    // world's origin.
    for (Vector3d& point : drop->trail) point = drop->position;
    if (Vector3d_LengthSquared(&type->randomForceExtents) > 0.0f) {
        drop->forceTarget = Weather_RandomForce(&type->randomForceExtents);
        drop->forceTimer = Math_RandomRange(0.5f * type->randomSpeed, type->randomSpeed);
    }
    return 1;
}

u32 Weather_UpdateDrop(WeatherState* state, WeatherDrop* drop, f32 dt) {
    const WeatherType* type = drop->type;
    // The sum is used directly as a velocity in units per second and nothing accumulates: a y of
    // -9 moves the drop down 0.15 in a frame of 1/60 s.
    const Vector3d push = Plus(Plus(state->wind, drop->force), type->constantForce);
    drop->position = Plus(drop->position, {push.x * dt, push.y * dt, push.z * dt});
    drop->trailTimer -= dt;
    if (drop->trailTimer <= 0.0f) {
        drop->trailTimer += TRAIL_STEP;
        // A frame longer than a step would leave the timer at or below zero. It then restarts at a
        // full step, so a slow frame adds one point and builds up no backlog.
        if (drop->trailTimer <= 0.0f) drop->trailTimer = TRAIL_STEP;
        // Copying runs from the oldest slot down so that no point is overwritten before it has
        // moved on. The unsigned start value relies on trailCount being at least 1.
        for (u32 i = type->trailCount - 1; i > 0; --i) drop->trail[i] = drop->trail[i - 1];
        drop->trail[0] = drop->position;
    }
    DrawTrail(state, drop);
    drop->age += dt;
    if (drop->age > type->particleLife) return 0;
    if (drop->position.y < state->viewerPosition.y && !drop->splashed) Splash(state, drop);
    // The drop lives until its oldest trail point has sunk below the viewer, so the whole trail
    // passes through instead of vanishing when the head splashes.
    if (drop->trail[type->trailCount - 1].y < state->viewerPosition.y) return 0;
    if (type->sprite != nullptr && drop->birthDistance < type->generatorSize * 0.5f) {
        const f32 position[3] = {drop->position.x, drop->position.y, drop->position.z};
        const f32 size[2] = {0.75f, 0.75f};
        QuadBatch_AddQuad(nullptr, type->sprite, position, 100, 100, 120, 255, 0.0f, size, 0);
    }
    if (type->randomSpeed > 0.0f) {
        drop->forceTimer -= dt;
        if (drop->forceTimer < 0.0f) {
            drop->forceTarget = Weather_RandomForce(&type->randomForceExtents);
            drop->forceTimer = Math_RandomRange(0.5f * type->randomSpeed, type->randomSpeed);
        }
        // randomSpeed serves twice: as the longest time in seconds between new targets and as the
        // rate of easing toward them. At 2 a target lasts 1 to 2 seconds and a frame of 1/60 s
        // closes about 3% of the gap.
        const f32 k = dt * type->randomSpeed;
        drop->force = {Math_Lerp(drop->force.x, drop->forceTarget.x, k), Math_Lerp(drop->force.y, drop->forceTarget.y, k),
                       Math_Lerp(drop->force.z, drop->forceTarget.z, k)};
    }
    return 1;
}
