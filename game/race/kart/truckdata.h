#pragma once
// The kart's own record: its driving state, lap bookkeeping, pickups, health
// and the settings read from its vehicle configuration.
#include "base/types.h"
#include "engine/objects/callback.h"
#include "engine/objects/vector.h"

struct AnimInstance;
struct FrameNode;
struct GameObject;
struct ImageQuad;
struct PlayerRecord;
struct RaycastVehicle;
struct Sound;
struct Sprite3d;

// Vehicle sounds of a racer are sound-bank entries slot x 23 + k.
enum TruckSound : u32 {
    TRUCK_SOUND_ENGINE = 0,
    TRUCK_SOUND_ENGINE2 = 1,
    TRUCK_SOUND_ENGINE3 = 2,
    TRUCK_SOUND_IGNITION = 3,
    TRUCK_SOUND_IDLE = 4,
    TRUCK_SOUND_IDLE_SWITCH = 5,
    TRUCK_SOUND_PASS = 6,
    TRUCK_SOUND_WIN = 7,
    TRUCK_SOUND_HIT = 8,
    TRUCK_SOUND_HIT_TRUCK = 9,    // three of them
    TRUCK_SOUND_HIT_GROUND = 12,  // three of them
    TRUCK_SOUND_HIT_LAND = 15,    // three of them
    TRUCK_SOUND_SCRAPE = 18,
    TRUCK_SOUND_BRAKE = 19,
    TRUCK_SOUND_HORN = 20,
    TRUCK_SOUND_SKID = 21,
    TRUCK_SOUNDS_PER_SLOT = 23,
};

constexpr u32 TRUCK_SPEECH_BASE = 216;
constexpr u32 TRUCK_SPEECH_PER_SLOT = 16;
constexpr u32 TRUCK_LAP_TIMES = 10;
// A time trial's lap times: the running lap, then the last two laps done.
constexpr u32 TRUCK_KEPT_LAPS = 3;
constexpr u32 TRUCK_DEBRIS = 6;
constexpr u32 TRUCK_ENGINE_LOOPS = 3;
constexpr u32 TRUCK_MAX_STARS = 9999;
constexpr u32 TRUCK_HEAD_NAME_CAPACITY = 128;

constexpr u32 TRUCK_MAX_WEAPONS = 8;
constexpr u32 TRUCK_SEATS = 3;
// The driver animation of a wrecked kart, and no driver animation.
constexpr u32 TRUCK_DRIVER_WRECKED = 8;
constexpr u32 TRUCK_DRIVER_NONE = 33;

// One of the kart's weapons, from its vehicle configuration.
struct WeaponSlot {
    ObjectFire fire;  // found by name, "MachineGun_Fire"
    f32 interval;  // seconds between rounds
    f32 damage;
    i32 ammo;
    i32 maxAmmo;  // 0: unlimited
    u32 ammoPickupId;
    Sound* sound;
    Vector3d outlet;  // in the kart's frame
    ImageQuad* hudImage;
    f32 countdown;  // to the next round
    u32 debounce;   // one round per press
    f32 speed;      // of the projectile, or the shield's seconds
    FrameNode* animFrame;
    AnimInstance* anim;
};

inline u32 Truck_VehicleSoundId(u32 slot, u32 k) { return slot * TRUCK_SOUNDS_PER_SLOT + k; }
inline u32 Truck_SpeechId(u32 slot, u32 k) { return TRUCK_SPEECH_BASE + TRUCK_SPEECH_PER_SLOT * slot + k; }

enum TruckControlKind : u32 {
    TRUCK_HUMAN = 0,
    TRUCK_COMPUTER = 1,
    TRUCK_FINISHED = 2,
};

enum TruckPickupKind : u32 {
    PICKUP_NONE = 0,
    PICKUP_STAR = 1,
    PICKUP_MONEY = 2,
    PICKUP_TURBO = 3,
    PICKUP_REPAIR = 4,
    PICKUP_SERVICE = 5,
};

struct TruckData {
    RaycastVehicle* vehicle;
    PlayerRecord* playerRecord;
    void* computerDriver;
    u32 slot;
    u32 controlKind;
    u32 computerDriven;
    u32 holdFlag;

    // Steering and pedal tuning copied from the vehicle.
    f32 steerLeftSpeed, steerRightSpeed, steerAnalogSpeed, steerAnalogCutoffSpeed, steerDecay;
    i32 dsMethod;
    f32 dsSmoothing, dsDeadZone;
    f32 accelerateSpeed, brakeSpeed, accelerateBrakeDecay;

    // Driving state.
    f32 steer;  // -1..1
    f32 pedal;  // negative drives, positive brakes
    f32 steeringBias;
    u32 handbrake, brakeFlag, reverseFlag;
    f32 speed, previousSpeed;
    u32 gear;
    f32 engineValue;
    f32 stallTimer;
    f32 resetFade;
    u32 resetFadeRose;  // a respawn's timer raised the fade since the last update
    // Seconds left of a spin's end: while above 0 the update scales the
    // body's angular velocity by 0.25 a frame. No step of the game sets it
    // (nothing in the race spins a kart out); tests do.
    f32 spinTimer;
    // Seconds with no ground found within the probe's reach under the kart,
    // or over ground out of bounds (the kart respawns after 0.5); cleared
    // by any other ground.
    f32 lostGroundTime;
    f32 groundPenetration;

    // Laps.
    u32 waypointCounter;
    u32 currentWaypoint;
    f32 lineValue;  // the computer driver's distance to its target waypoint
    u32 currentLap;
    u32 lastLapIndex;
    f32 previousLapTime, lapTime, bestLapTime, raceTime;
    f32 lapTimes[TRUCK_LAP_TIMES];
    f32 wrongWayTime, wrongWayBlink;
    u32 place, previousPlace;

    // Pickups.
    u32 heldPickup;
    u32 stars, money;
    u32 turboLevel;
    f32 turboTime, turboSpeed;
    f32 invincibleTime;
    f32 hitCooldown;
    u32 shieldUp;

    // Weapons.
    WeaponSlot weapons[TRUCK_MAX_WEAPONS];
    u32 weaponCount;
    u32 currentWeapon;
    u32 retargetCountdown;  // frames to the next target search
    u32 changeLatch, fireLatch;
    Vector3d targetPoint;
    GameObject* targetObject;
    FrameNode* weaponFrame;  // under the kart's frame
    AnimInstance* animWeapon;
    u32 animWeaponPlaying;
    u32 shieldWeaponActive;
    f32 shieldWeaponTime;
    u32 shieldWeaponSlot;

    // Health and wear.
    f32 health;
    u32 explosionCount;
    f32 damageFlash;
    f32 brakeTemperature, water;
    f32 dirtTimer;
    u32 dirtStage;
    f32 damageReduceSpeed, damageReduceSpeedEffect;
    u32 driverAnim, driverAnimPriority;

    // Taxi missions: the mission point touched this frame and its radius
    // (the speed under which the kart counts as stopped), the seated
    // passengers, and the dirty cab's refusal and its timer.
    GameObject* touchedPoint;
    f32 touchedRadius;
    GameObject* passengers[TRUCK_SEATS];
    u32 dirtyCab;
    f32 dirtyCabTimer;

    // Sounds: engine loops idle, "Engine", "Engine2", "Engine3".
    Sound* engineLoops[4];
    f32 loopTargets[4], loopLevels[4];
    f32 smoothedEngine;
    f32 frequencyOffset;
    u32 engineSoundState;
    f32 engineStartTimer, ignitionTime;
    f32 engineBase[TRUCK_ENGINE_LOOPS], engineSlope[TRUCK_ENGINE_LOOPS];
    u32 gearShift;
    f32 speechTimer;

    // Looks.
    char headNames[3][TRUCK_HEAD_NAME_CAPACITY];
    GameObject* debris[TRUCK_DEBRIS];  // thrown when wrecked
    u32 debrisIndex;                    // the next to throw
    f32 wreckFade;
    Sprite3d* shadow;  // one reference held
    f32 shadowWorldWidth, shadowWorldHeight;
    f32 shadowLightDir[2];

    // Smoke and dust: seconds between particles at the two rear wheels (0
    // none) and what is left of each interval; the frame count that spaces
    // out the damage smoke and the sparks.
    f32 dustIntervals[2], smokeIntervals[2];
    f32 dustCountdown[2], smokeCountdown[2];
    u32 effectFrame;

    // Loop sounds that run while their cause lasts.
    Sound* brakeLoop;
    Sound* turboLoop;
    Sound* shieldLoop;
    Sound* invincibleLoop;
    Sound* skidSound;
    f32 skidVolume;
    Sound* scrapeSound;
    f32 scrapeTimer;
    Sound* hornSound;
    f32 hornCheckTimer, hornTime;

    // The driver: the steering pose's time, the view and track last shown
    // (for the hidden parts of the cockpit view) and the head of the
    // current level of detail.
    f32 poseTime;
    u32 driverHidden;
    Vector3d startHeading;  // the at vector kept at the players' reset
    u32 previousView;
    i32 previousAnim;
    FrameNode* headNode;

    // The ground under the kart, as the camera pass's ray found it, and the
    // time spent off the road while that costs.
    GameObject* groundObject;  // a ground patch, or null
    u32 groundKind;
    u32 groundHit;
    Vector3d groundPoint, groundNormal;
    f32 offroadPenaltyTime;
};
