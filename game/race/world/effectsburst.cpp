// The effects' emitters: the ring burst of a collected pickup, the flat ring
// of a blast and the spark bursts of a scraping kart, with the spark lines
// they leave.
#include "engine/draw/particle.h"
#include "engine/objects/scalar.h"
#include "game/race/kart/truck.h"
#include "game/race/world/effects_internal.h"

namespace {

constexpr u32 SPARKS_PER_BURST = 12;
constexpr f32 GRAVITY = 49.05f;

// Sparks fly in a random direction drawn from the effects' own sequence.
Vector3d RandomUnit() {
    // Braces fix the order of the draws as x, y, z, which keeps the sequence repeatable for a
    // given seed. The zero vector has no direction to normalise, so it is replaced by straight up.
    Vector3d d = {Effects_RandomSigned(), Effects_RandomSigned(), Effects_RandomSigned()};
    if (Vector3d_LengthSquared(&d) == 0.0f) d = {0.0f, 1.0f, 0.0f};
    return *Vector3d_Normalize(&d);
}

// The callers pass a unit vector as d, so distance is the real length from the starting point.
Vector3d Along(const Vector3d* from, const Vector3d* d, f32 distance) {
    Vector3d out;
    Vector3d_Scale(&out, d, distance);
    return *Vector3d_Add(&out, from, &out);
}

// A falling spark bounces off the kart's ground with a quarter of its speed.
u32 SparkBounce(Particle* particle, f32, f32, f32, void*) {
    // Acts on a falling spark only, so one already rising is not turned back down: a vertical
    // speed of -8 becomes 2, while 2 stays 2. Fading of the colour starts with the first bounce.
    f32 velocity[3];
    Particle_GetVelocity(particle, velocity);
    if (velocity[1] < 0.0f) {
        velocity[1] = -0.25f * velocity[1];
        Particle_SetVelocity(particle, velocity);
        Particle_SetFadeColour(particle, 1);
    }
    return 0;
}

// A flying spark leaves a short line along its last step.
u32 SparkTrail(Particle* particle, void*) {
    f32 last[3], now[3];
    Particle_GetLastPosition(particle, last);
    Particle_GetPosition(particle, now);
    const Vector3d from = {last[0], last[1], last[2]}, to = {now[0], now[1], now[2]};
    // With these values Effects_Update draws the line first at 0.1 * 10 * 0.5, half brightness,
    // and then dims it to nothing within a tenth of a second.
    Effects_AddSparkLine(0.1f, 0.5f, &from, &to);
    return 0;
}

void EmitSparkParticles(const Vector3d* point, const Vector3d* d, f32 groundHeight) {
    const Sprite3d* sprite = Effects_GetSpark();
    if (sprite == nullptr) return;
    // The random part runs from -5 to 5, so the speed lies between 0 and 10.
    const f32 speed = 5.0f * Effects_RandomSigned() + 5.0f;
    f32 velocity[3] = {d->x * speed, d->y * speed * 1.5f, d->z * speed};
    // Downward directions are mirrored, so every spark starts level or rising: d.y = -0.6 at speed
    // 10 gives -9, which becomes 9.
    if (velocity[1] < 0.0f) velocity[1] = -velocity[1];
    const f32 s = Effects_RandomRange(0.05f, 0.1f);
    const f32 f = Effects_RandomRange(0.75f, 1.0f);
    // Raised by its own size, so that the spark starts above the contact point.
    const f32 position[3] = {point->x, point->y + s, point->z};
    const f32 size[2] = {s, s};
    Particle* spark = Particle_Create(nullptr, sprite, position, velocity, size, f, 0.9f * f, 0.65f * f, f,
                                      0.1f * Effects_RandomSigned() + 0.75f * s);
    if (spark != nullptr) {
        Particle_SetGrowth(spark, 0.1f * Effects_RandomSigned() + 0.6f);
        Particle_SetStreak(spark, 1);
        Particle_SetAngle(spark, 360.0f * Effects_RandomSigned());
        Particle_SetSpin(spark, 360.0f * Effects_RandomSigned());
        const f32 gravity[3] = {0.0f, -GRAVITY, 0.0f};
        Particle_SetAcceleration(spark, gravity);
        Particle_SetUpdateCallback(spark, SparkTrail, nullptr);
        Particle_SetHeightCallback(spark, groundHeight + s * 0.5f, SparkBounce, nullptr);
    }
    // A soft glow drifting off the contact.
    const Vector3d e = RandomUnit();
    const f32 g = Effects_RandomRange(0.25f, 0.5f);
    // Offset and drift use the same direction, so the glow starts half a unit away from the
    // contact and keeps moving outwards.
    const f32 glowAt[3] = {point->x + e.x * 0.5f, point->y + e.y * 0.5f, point->z + e.z * 0.5f};
    const f32 drift[3] = {e.x * 0.5f, e.y * 0.5f, e.z * 0.5f};
    const f32 glowSize[2] = {1.0f, 1.0f};
    Particle* glow = Particle_Create(nullptr, sprite, glowAt, drift, glowSize, g, 0.9f * g, 0.25f * g, g, 0.5f);
    if (glow == nullptr) return;
    Particle_SetStreak(glow, 1);
    Particle_SetGrowth(glow, 2.0f);
    Particle_SetFadeColour(glow, 1);
}

}  // namespace

// Both points are copied into the entry, so the caller's vectors may be temporary, but neither
// pointer may be null. The timer has to be above 0, or the entry still counts as free.
void Effects_AddSparkLine(f32 timer, f32 fade, const Vector3d* start, const Vector3d* end) {
    EffectsRecord* effects = Effects_GetRecord();
    if (effects == nullptr) return;
    for (SparkLine& spark : effects->sparks) {
        if (spark.timer > 0.0f) continue;
        spark = {timer, fade, *start, *end};
        return;
    }
}

// The directions are flat, so the streaks start on a circle of radius 1 around the position.
// Rising at 20 against a pull of 40, each peaks 5 units up after half a second and is back at its
// starting height after one second, when its life ends.
void Effects_RingBurst(const Vector3d* position, f32 r, f32 g, f32 b, f32 a) {
    const EffectsRecord* effects = Effects_GetRecord();
    if (effects == nullptr || position == nullptr) return;
    for (const Vector3d& d : effects->directions) {
        const f32 at[3] = {position->x + d.x, position->y + d.y, position->z + d.z};
        const f32 velocity[3] = {5.0f * d.x, 20.0f, 5.0f * d.z};
        const f32 size[2] = {2.0f, 2.0f};
        Particle* particle =
            Particle_Create(nullptr, Effects_GetToken(), at, velocity, size, r, g, b, a, 1.0f);
        // A failed particle costs one streak; the rest of the ring is still tried.
        if (particle == nullptr) continue;
        const f32 fall[3] = {0.0f, -40.0f, 0.0f};
        Particle_SetAcceleration(particle, fall);
        Particle_SetAngle(particle, 360.0f * Math_RandomSigned() + 360.0f);
        Particle_SetFadeAlpha(particle, 1);
        Particle_SetStreak(particle, 1);
    }
}

void Effects_SparkBurst(GameObject* kart, const Vector3d* point) {
    if (Effects_GetRecord() == nullptr || point == nullptr) return;
    Vector3d ground = *point;
    // Without a kart the contact point itself stands for the ground.
    if (kart != nullptr) Truck_GetPosition(kart, &ground);
    for (u32 i = 0; i < SPARKS_PER_BURST; ++i) {
        const Vector3d d = RandomUnit();
        // Takes the lower of the two heights, so the bounce level is not set from above the
        // contact: a kart at 2 and a contact at 2.5 give 2, a kart at 3 gives 2.5.
        EmitSparkParticles(point, &d, ground.y < point->y ? ground.y : point->y);
        // Both ends lie on the same ray and their ranges do not overlap, so the line points
        // outwards and is at least 0.35 long.
        const Vector3d start = Along(point, &d, Effects_RandomRange(0.0f, 0.15f));
        const Vector3d end = Along(point, &d, Effects_RandomRange(0.5f, 1.0f));
        Effects_AddSparkLine(0.15f, Effects_RandomRange(0.25f, 0.5f), &start, &end);
    }
}

u32 Effects_SparkBurstCallback(GameObject* kart, const Vector3d* point) {
    Effects_SparkBurst(kart, point);
    return 0;
}

void Effects_ShockRing(const Vector3d* position) {
    const EffectsRecord* effects = Effects_GetRecord();
    if (effects == nullptr || position == nullptr) return;
    constexpr f32 LIFE = 0.6f, GROWTH = 20.0f;
    // Lifted a little above the given position, so the flat ring does not lie in the ground
    // surface itself.
    const f32 at[3] = {position->x, position->y + 0.15f, position->z};
    // With no velocity the ring stays in place, and its spreading comes from growth alone.
    const f32 still[3] = {};
    const f32 size[2] = {1.5f, 1.5f};
    Particle* ring =
        Particle_Create(nullptr, Effects_GetToken(), at, still, size, 1.0f, 0.75f, 0.4f, 1.0f, LIFE);
    if (ring == nullptr) return;
    Particle_SetGrowth(ring, GROWTH);
    Particle_SetFadeAlpha(ring, 1);
    ring->flags |= PARTICLE_SPRITE;
}
