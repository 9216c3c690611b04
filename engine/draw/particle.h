#pragma once
// Particles: short-lived textured quads (smoke, sparks, rain, debris) that
// move, fade, grow and spin over their lifetime, drawn each frame through
// the quad batch or as 3D sprites. A live limit set from the particle detail
// bounds their number.
#include "base/types.h"

struct BlockPool;
struct FrameNode;
struct Particle;
struct Sprite3d;

// (particle, x, height, z, user): non-zero removes the callback.
using ParticleHeightCallback = u32 (*)(Particle* particle, f32 x, f32 height, f32 z, void* user);
// (particle, user): non-zero ends the particle's step.
using ParticleUpdateCallback = u32 (*)(Particle* particle, void* user);

enum : u32 {
    PARTICLE_FADE_ALPHA = 0x1,
    PARTICLE_ACCELERATION = 0x2,
    PARTICLE_DRAG = 0x4,
    PARTICLE_SPIN = 0x8,
    PARTICLE_GROWTH = 0x10,
    PARTICLE_ANIMATED = 0x20,
    PARTICLE_FADE_COLOUR = 0x40,
    PARTICLE_HEIGHT_CALLBACK = 0x80,
    PARTICLE_UPDATE_CALLBACK = 0x100,
    PARTICLE_RELATIVE = 0x200,  // the position is relative to the frame
    PARTICLE_SPRITE = 0x400,
    PARTICLE_STREAK = 0x800,
    PARTICLE_STREAK_VELOCITY = 0x1000,
};

struct Particle {
    FrameNode* frame;
    const Sprite3d* texture;
    f32 position[3];
    f32 lastPosition[3];
    f32 velocity[3];
    f32 acceleration[3];
    f32 drag;  // fraction of the velocity lost per second
    f32 size[2];
    f32 growth[2];
    f32 lifetime;
    f32 remaining;
    f32 angle;
    f32 spin;
    u32 animFrame;
    f32 animFrameTime;
    f32 animTimer;
    u8 colour[4];  // red, green, blue, alpha
    u32 flags;
    f32 callbackHeight;
    ParticleHeightCallback heightCallback;
    void* heightUser;
    ParticleUpdateCallback updateCallback;
    void* updateUser;
};

// Live count 0, the limit from the particle detail (2: 400), the pool.
void Particle_Init();
BlockPool* Particle_GetPool();
// No step of the game reads these two; tests check the particle budget with them.
u32 Particle_GetLiveCount();
u32 Particle_GetLimit();

// Colour components 0..1. Null for a null texture, a lifetime that is not
// positive, at the live limit, or when the pool is exhausted.
Particle* Particle_Create(FrameNode* frame, const Sprite3d* texture, const f32 position[3], const f32 velocity[3],
                          const f32 size[2], f32 r, f32 g, f32 b, f32 a, f32 lifetime);
void Particle_Free(Particle* particle);

void Particle_SetGrowth(Particle* particle, f32 rate);
void Particle_SetAngle(Particle* particle, f32 angle);
void Particle_SetSpin(Particle* particle, f32 rate);
void Particle_SetFadeColour(Particle* particle, u32 on);
void Particle_SetFadeAlpha(Particle* particle, u32 on);
void Particle_SetAcceleration(Particle* particle, const f32 acceleration[3]);
void Particle_SetHeightCallback(Particle* particle, f32 height, ParticleHeightCallback callback, void* user);
void Particle_SetUpdateCallback(Particle* particle, ParticleUpdateCallback callback, void* user);
void Particle_SetStreak(Particle* particle, u32 on);
void Particle_SetStreakVelocity(Particle* particle, u32 on);
void Particle_SetVelocity(Particle* particle, const f32 velocity[3]);
void Particle_GetPosition(const Particle* particle, f32 out[3]);
void Particle_GetLastPosition(const Particle* particle, f32 out[3]);
void Particle_GetVelocity(const Particle* particle, f32 out[3]);

// Steps and draws every live particle.
void Particle_UpdateAll(f32 dt);
// Frees every live particle.
void Particle_DestroyAll();
// Returns every particle and frees all of the pool's memory.
void Particle_Reset();
