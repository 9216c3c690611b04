/*
 * Steps particles held in a block pool and draws them in the same pass. Creation takes a block
 * while the live count is under the limit, setters switch optional behaviour on through flag bits,
 * and the update moves each particle, runs its callbacks, queues its quad, line or sprite and ages
 * it, freeing it once its time is used up. Initialisation must come first, since without a pool
 * nothing can be created. The quad batch only collects what it is given, so the update has to run
 * before the batch is drawn.
 */
#include "engine/draw/particle.h"

#include "engine/core/blockpool.h"
#include "engine/draw/colour.h"
#include "engine/draw/quadbatch.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"

namespace {

// The particle detail setting: 0 none, 1 200 particles, 2 400.
constexpr u32 kParticleDetail = 2;
// Indexed by the detail setting. A limit of 0 makes every creation fail, as the live count is
// never below it.
constexpr u32 kLimits[3] = {0, 200, 400};

struct ParticleModule {
    BlockPool* pool;
    u32 live;
    u32 limit;
};

ParticleModule g_particles = {};

void SetFlag(Particle* p, u32 flag, bool on) {
    if (on)
        p->flags |= flag;
    else
        p->flags &= ~flag;
}

void Draw(Particle* p) {
    f32 at[3] = {p->position[0], p->position[1], p->position[2]};
    // Only the frame's world position is added, not its rotation, so the offset and velocity stay
    // along the world axes.
    if ((p->flags & PARTICLE_RELATIVE) && p->frame) {
        Vector3d origin;
        FrameNode_GetWorldPosition(p->frame, &origin);
        at[0] += origin.x;
        at[1] += origin.y;
        at[2] += origin.z;
    }
    u8 colour[4] = {p->colour[0], p->colour[1], p->colour[2], p->colour[3]};
    if (p->flags & PARTICLE_FADE_ALPHA) {
        // The share of life left scales alpha: 200 with 0.5 of 2 seconds remaining is 0.25 * 200 =
        // 50. Colour fading sits inside this branch and so has no effect unless alpha fading is on
        // too.
        const f32 left = p->remaining / p->lifetime;
        colour[3] = static_cast<u8>(colour[3] * left);
        if (p->flags & PARTICLE_FADE_COLOUR)
            for (int i = 0; i < 3; ++i) colour[i] = static_cast<u8>(colour[i] * left);
    }
    if (p->flags & PARTICLE_SPRITE) {
        // A sprite particle lies flat on the ground (a ripple, a blast's
        // ring): its axis runs along z, tipped a hair down so that the
        // quad's right is x; an axis exactly along z would stand it up.
        static constexpr f32 kFlat[3] = {0.0f, -1e-3f, 1.0f};
        Sprite3d_Draw(nullptr, p->texture, at, colour, kFlat, p->angle, p->size, p->animFrame);
    } else if ((p->flags & (PARTICLE_STREAK | PARTICLE_STREAK_VELOCITY)) ==
               (PARTICLE_STREAK | PARTICLE_STREAK_VELOCITY)) {
        const f32 end[3] = {at[0] + p->velocity[0] * p->size[0], at[1] + p->velocity[1] * p->size[0],
                            at[2] + p->velocity[2] * p->size[0]};
        const f32 width[2] = {p->size[1], p->size[1]};
        QuadBatch_AddLine(nullptr, p->texture, at, end, width, colour[0], colour[1], colour[2], colour[3],
                          p->animFrame);
    } else {
        // The documented step hands the particle's frame to the quad batch
        // as its camera; the batch shows a quad named by a camera only in
        // that camera's view, and no frame is a view camera, so a particle
        // riding a frame would never be seen. Here every particle is named
        // by camera 0 and shows in every view.
        QuadBatch_AddQuad(nullptr, p->texture, at, colour[0], colour[1], colour[2], colour[3], p->angle, p->size,
                          p->animFrame);
    }
}

// One step of the particle; at the end of its life it is freed.
void Step(Particle* p, f32 dt) {
    // The move uses the velocity from before this step's acceleration and drag. From rest with
    // acceleration -10 and dt 0.1, the first step moves nothing and leaves velocity -1; the second
    // moves -0.1.
    for (int i = 0; i < 3; ++i) {
        p->lastPosition[i] = p->position[i];
        p->position[i] += p->velocity[i] * dt;
    }
    if (p->flags & PARTICLE_ACCELERATION)
        for (int i = 0; i < 3; ++i) p->velocity[i] += p->acceleration[i] * dt;
    if (p->flags & PARTICLE_DRAG)
        for (int i = 0; i < 3; ++i) p->velocity[i] *= 1.0f - dt * p->drag;
    if (p->flags & PARTICLE_GROWTH)
        for (int i = 0; i < 2; ++i) {
            p->size[i] += p->growth[i] * dt;
            // A shrinking particle stops at size 0 rather than turning inside out, and lives on
            // until its time runs out.
            if (p->size[i] < 0.0f) p->size[i] = 0.0f;
        }
    if (p->flags & PARTICLE_SPIN) p->angle += p->spin * dt;
    if (p->flags & PARTICLE_ANIMATED) {
        // At most one frame is advanced a step, and the time left over is carried to the next.
        p->animTimer += dt;
        if (p->animTimer > p->animFrameTime) {
            p->animTimer -= p->animFrameTime;
            ++p->animFrame;
        }
    }
    // Fires on every step at or below the height until the callback returns non-zero. It is given
    // the set height rather than the particle's own y, which may already lie below it. The step
    // that removes the callback neither draws nor ages the particle.
    if ((p->flags & PARTICLE_HEIGHT_CALLBACK) && p->heightCallback && p->position[1] <= p->callbackHeight) {
        if (p->heightCallback(p, p->position[0], p->callbackHeight, p->position[2], p->heightUser)) {
            p->heightCallback = nullptr;
            p->flags &= ~PARTICLE_HEIGHT_CALLBACK;
            return;
        }
    }
    // A non-zero result skips drawing and ageing, so a callback that frees the particle must
    // return non-zero; otherwise the lines below would use it and free it again.
    if ((p->flags & PARTICLE_UPDATE_CALLBACK) && p->updateCallback && p->updateCallback(p, p->updateUser)) return;
    Draw(p);
    // Ageing follows drawing, so the first draw has full alpha and the last step is still shown:
    // lifetime 1 with dt 0.5 draws at factors 1 and 0.5, then frees.
    p->remaining -= dt;
    if (p->remaining <= 0.0f) Particle_Free(p);
}

}  // namespace

void Particle_Init() {
    g_particles.live = 0;
    g_particles.limit = kLimits[kParticleDetail];
    // The pool is made once and kept by later calls.
    if (!g_particles.pool) g_particles.pool = BlockPool_Create(sizeof(Particle), 0);
}

BlockPool* Particle_GetPool() { return g_particles.pool; }
u32 Particle_GetLiveCount() { return g_particles.live; }
u32 Particle_GetLimit() { return g_particles.limit; }

Particle* Particle_Create(FrameNode* frame, const Sprite3d* texture, const f32 position[3], const f32 velocity[3],
                          const f32 size[2], f32 r, f32 g, f32 b, f32 a, f32 lifetime) {
    // A lifetime of 0 would divide the fade by zero: such particles are refused.
    if (!texture || !g_particles.pool || g_particles.live >= g_particles.limit || !(lifetime > 0.0f)) return nullptr;
    auto* p = static_cast<Particle*>(BlockPool_Alloc(g_particles.pool));
    if (!p) return nullptr;
    p->frame = frame;
    p->texture = texture;
    for (int i = 0; i < 3; ++i) {
        // Both positions start equal, so the last position is valid before the first step.
        p->position[i] = p->lastPosition[i] = position[i];
        p->velocity[i] = velocity[i];
    }
    p->size[0] = size[0];
    p->size[1] = size[1];
    p->colour[0] = Colour_ByteFromUnit(r);
    p->colour[1] = Colour_ByteFromUnit(g);
    p->colour[2] = Colour_ByteFromUnit(b);
    p->colour[3] = Colour_ByteFromUnit(a);
    p->lifetime = p->remaining = lifetime;
    // Assigning the whole word turns off everything but alpha fading; growth, spin, acceleration
    // and callbacks wait for their setters.
    p->flags = PARTICLE_FADE_ALPHA;
    ++g_particles.live;
    return p;
}

void Particle_Free(Particle* particle) {
    if (!particle || !g_particles.pool) return;
    particle->remaining = 0.0f;
    BlockPool_Free(g_particles.pool, particle);
    // The count is unsigned, and the test keeps it from wrapping below 0.
    if (g_particles.live) --g_particles.live;
}

// Adds the same amount to both sides, so proportions change: a 1 by 2 quad at rate 1 is 2 by 3
// after a second. Rate 0 stops growth and keeps the size reached.
void Particle_SetGrowth(Particle* p, f32 rate) {
    if (!p) return;
    p->growth[0] = p->growth[1] = rate;
    SetFlag(p, PARTICLE_GROWTH, rate != 0.0f);
}

void Particle_SetAngle(Particle* p, f32 angle) {
    if (p) p->angle = angle;
}

void Particle_SetSpin(Particle* p, f32 rate) {
    if (!p) return;
    p->spin = rate;
    SetFlag(p, PARTICLE_SPIN, rate != 0.0f);
}

void Particle_SetFadeColour(Particle* p, u32 on) {
    if (p) SetFlag(p, PARTICLE_FADE_COLOUR, on);
}

void Particle_SetFadeAlpha(Particle* p, u32 on) {
    if (p) SetFlag(p, PARTICLE_FADE_ALPHA, on);
}

void Particle_SetAcceleration(Particle* p, const f32 acceleration[3]) {
    if (!p) return;
    for (int i = 0; i < 3; ++i) p->acceleration[i] = acceleration[i];
    SetFlag(p, PARTICLE_ACCELERATION, acceleration[0] + acceleration[1] + acceleration[2] != 0.0f);
}

// A null callback switches it off even though the flag is set, since the step tests both.
void Particle_SetHeightCallback(Particle* p, f32 height, ParticleHeightCallback callback, void* user) {
    if (!p) return;
    p->callbackHeight = height;
    p->heightCallback = callback;
    p->heightUser = user;
    p->flags |= PARTICLE_HEIGHT_CALLBACK;
}

void Particle_SetUpdateCallback(Particle* p, ParticleUpdateCallback callback, void* user) {
    if (!p) return;
    p->updateCallback = callback;
    p->updateUser = user;
    p->flags |= PARTICLE_UPDATE_CALLBACK;
}

void Particle_SetStreak(Particle* p, u32 on) {
    if (p) SetFlag(p, PARTICLE_STREAK, on);
}

void Particle_SetStreakVelocity(Particle* p, u32 on) {
    if (p) SetFlag(p, PARTICLE_STREAK_VELOCITY, on);
}

void Particle_SetVelocity(Particle* p, const f32 velocity[3]) {
    if (!p) return;
    for (int i = 0; i < 3; ++i) p->velocity[i] = velocity[i];
}

// Gives the stored position; for a frame-relative particle that is the offset, without the frame's
// origin. A null particle leaves the output untouched.
void Particle_GetPosition(const Particle* p, f32 out[3]) {
    if (p)
        for (int i = 0; i < 3; ++i) out[i] = p->position[i];
}

void Particle_GetLastPosition(const Particle* p, f32 out[3]) {
    if (p)
        for (int i = 0; i < 3; ++i) out[i] = p->lastPosition[i];
}

void Particle_GetVelocity(const Particle* p, f32 out[3]) {
    if (p)
        for (int i = 0; i < 3; ++i) out[i] = p->velocity[i];
}

void Particle_UpdateAll(f32 dt) {
    if (!g_particles.pool) return;
    // The step may free the very block being visited, so the iteration has to allow that. The
    // lambda captures nothing, and dt reaches it through the argument pointer.
    BlockPool_Iterate(
        g_particles.pool,
        [](void* block, void* arg) -> u32 {
            Step(static_cast<Particle*>(block), *static_cast<f32*>(arg));
            return 0;
        },
        &dt);
}

void Particle_DestroyAll() {
    if (!g_particles.pool) return;
    BlockPool_Iterate(
        g_particles.pool,
        [](void* block, void*) -> u32 {
            Particle_Free(static_cast<Particle*>(block));
            return 0;
        },
        nullptr);
}

void Particle_Reset() {
    if (!g_particles.pool) return;
    // Particles are freed before the trim releases their memory. The pool and the limit remain, so
    // creation works again without another initialisation.
    Particle_DestroyAll();
    BlockPool_Trim(g_particles.pool, 1);
    g_particles.live = 0;
}
