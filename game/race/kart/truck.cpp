#include "game/race/kart/truck.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/draw/sprite3d.h"
#include "engine/objects/collisionevents.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/vehicle.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/driver/aidriver.h"
#include "game/race/driver/computerdriver.h"
#include "game/race/emptyhooks.h"
#include "game/race/kart/truckarrow.h"
#include "game/race/kart/truckbrakes.h"
#include "game/race/kart/truckcollision.h"
#include "game/race/kart/truckconfig.h"
#include "game/race/kart/truckdamage.h"
#include "game/race/kart/truckdriveranim.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckdirt.h"
#include "game/race/kart/truckeffects.h"
#include "game/race/kart/truckengine.h"
#include "game/race/kart/truckground.h"
#include "game/race/kart/truckhandling.h"
#include "game/race/kart/truckhit.h"
#include "game/race/kart/truckinput.h"
#include "game/race/kart/truckmission.h"
#include "game/race/kart/truckorder.h"
#include "game/race/kart/truckpassengers.h"
#include "game/race/kart/trucknitro.h"
#include "game/race/kart/truckpickup.h"
#include "game/race/kart/truckpickupuse.h"
#include "game/race/kart/truckrespawn.h"
#include "game/race/kart/truckshields.h"
#include "game/race/kart/trucksounds.h"
#include "game/race/kart/truckspeech.h"
#include "game/race/kart/truckstate.h"
#include "game/race/kart/truckweapons.h"
#include "game/race/kart/truckwreck.h"
#include "game/race/kart/weaponsdata.h"
#include "game/race/missions.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "game/race/world/announcer.h"
#include "game/race/racingline.h"
#include "game/race/trackconfig.h"
#include "game/race/truckmain.h"
#include "game/race/world/menuset.h"
#include "game/race/world/scenery.h"

namespace {

struct Kart {
    TruckData data;
    char configName[256];
};

Kart* KartOf(GameObject* truck) {
    return truck && truck->constructor == Truck_Constructor ? static_cast<Kart*>(truck->userData) : nullptr;
}

Vector3d Position(const TruckData* data) {
    f32 p[3];
    Physics_GetPosition(Vehicle_GetChassisBody(data->vehicle), p);
    return {p[0], p[1], p[2]};
}

AiController* DriverOf(const TruckData* data) { return static_cast<AiController*>(data->computerDriver); }

// How far along the line (in waypoints) the current waypoint may lie from
// the one the kart counts next.
constexpr u32 kCurrentReach = 8;

// Counts the waypoints passed in order along the line, as the kart's driver
// moves its target on; the waypoint nearest the kart is its current one.
// The documented rule takes the nearest waypoint whatever it is; where the
// line passes close to itself (a bridge over the road) the nearest may lie
// on a stretch the kart has not reached, and a kart put back there is
// stranded with a count that never moves on. So a nearest waypoint farther
// along the line than kCurrentReach from the one counted next gives way to
// that one.
void TrackWaypoints(TruckData* data) {
    AiController* driver = DriverOf(data);
    const u32 count = RacingLine_GetCount();
    if (Ai_AdvanceWaypoint(driver, 0) && count && data->waypointCounter % count != driver->waypoint->index)
        ++data->waypointCounter;
    const Vector3d p = Position(data);
    const RacingLineWaypoint* nearest = count ? RacingLine_FindNearest(&p) : nullptr;
    data->currentWaypoint = nearest ? RacingLine_GetIndex(nearest) : 0;
    if (count == 0) return;
    const u32 counted = data->waypointCounter % count;
    const u32 apart = (data->currentWaypoint + count - counted) % count;
    if (std::min(apart, count - apart) > kCurrentReach) data->currentWaypoint = counted;
}

// While the turbo lasts the kart is pushed on up to the turbo speed.
void TurboPush(GameObject* truck, TruckData* data) {
    if (data->turboTime <= 0.0f || data->speed >= Truck_GetTurboSpeed(truck)) return;
    Vector3d at, up;
    FrameNode_GetWorldAxes(Vehicle_GetRootFrame(data->vehicle), &at, &up);
    const f32 push[3] = {at.x * 200.0f, at.y * 200.0f, at.z * 200.0f};
    Physics_ApplyImpulse(Vehicle_GetChassisBody(data->vehicle), push);
}

void Truck_DriveByComputer(GameObject* truck, TruckData* data, RaceControls* controls) {
    AiController* driver = DriverOf(data);
    Ai_Update(driver);
    // A wrecked kart stands with its handbrake on.
    const u32 wrecked = data->driverAnim == TRUCK_DRIVER_WRECKED;
    data->steer = wrecked ? 0.0f : Ai_GetSteer(driver);
    data->pedal = wrecked ? 0.0f : Ai_GetPedal(driver);
    Truck_SetBrakeFlag(truck, driver ? driver->braking : 0);
    Vehicle_SetInput(data->vehicle, data->steer, data->pedal, wrecked || Ai_GetOutputC(driver), false);
    // The driver's weapon and boost go through the person's control words.
    if (controls) {
        controls->fire = Ai_GetAttackFired(driver);
        controls->weaponChange = Ai_GetReserved(driver);
        Truck_UseHeldPickup(truck, controls->boost);
        TurboPush(truck, data);
    }
    // Upside down, or at a standstill, for three seconds: put back.
    if (driver && driver->stuckTimer > AI_STUCK_SECONDS) {
        driver->stuckTimer = 0.0f;
        Truck_Respawn(truck, nullptr, 0.0f);
    }
}

void Finish(GameObject* truck, TruckData* data) {
    // The computer takes a person's kart over, with its own steering.
    if (!data->computerDriven) Vehicle_SetSteeringLimits(data->vehicle, 0.4f, 50.0f);
    Truck_StopSounds(truck);
    u32 celebrating = 0;
    if (Truck_GetFinisherCount() == 0 && !TruckMain_IsExiting()) {
        Truck_PlayWin(truck);
        // The documented finish plays no driver animation; here the winner's
        // driver celebrates over the line, with the track the taxi games play
        // for a fare done, as a player expects to see the race won.
        celebrating = Truck_SetDriverAnim(truck, DRIVER_CELEBRATE);
    }
    Truck_AddFinisher(data->slot);
    Truck_RestartEngineSounds(data, truck->frame);
    // A person who has finished watches the kart from the track's cameras.
    // The documented finish turns to them at once; a winner's view stays
    // behind the kart until the celebration is over (the driver animation
    // turns it then), because from the track's cameras, high beside the
    // walls, the driver's raised arms are out of sight.
    PlayerCamera* camera = data->playerRecord ? data->playerRecord->camera : nullptr;
    if (camera != nullptr) {
        Camera_Reset(camera);
        Camera_SetActiveSlot(camera, 0);
        if (!celebrating) Camera_SetMode(camera, CAMERA_MODE_FIXED);
    }
}

// The lap and the lap times from the waypoints passed, the time driven the
// wrong way, the announcer's lap calls and the finish.
void Truck_UpdateLap(GameObject* truck, TruckData* data, f32 dt) {
    if (const RacingLineWaypoint* w = RacingLine_GetWaypoint(data->currentWaypoint)) {
        f32 v[3];
        Physics_GetLinearVelocity(Vehicle_GetChassisBody(data->vehicle), v);
        const Vector3d velocity = {v[0], v[1], v[2]};
        data->wrongWayTime = Truck_StepWrongWay(data->wrongWayTime, &velocity, &w->direction, dt);
    }
    const u32 lapEvents =
        Truck_StepLap(data, RacingLine_GetCount(), Game_GetLapCount(), RacingLine_GetRaceTotal(),
                      RaceSetup_GetGameType(), dt);
    if ((lapEvents & LAP_NEW) && data->controlKind == TRUCK_HUMAN && RaceSetup_GetGameType() != GAMETYPE_FREE_DRIVE)
        Announcer_CallLap(data->currentLap, Game_GetLapCount(),
                          data->playerRecord ? data->playerRecord->racePosition : 0);
    if (lapEvents & LAP_FINISHED) Finish(truck, data);
}

}  // namespace

void Truck_Constructor(GameObject* object, ObjectParams*) {
    Kart* kart = static_cast<Kart*>(std::calloc(1, sizeof(Kart)));
    object->userData = kart;
}

void Truck_Destructor(GameObject* object) {
    Kart* kart = KartOf(object);
    if (!kart) return;
    Truck_FreeWeapons(object);
    Ai_Destroy(DriverOf(&kart->data));
    kart->data.computerDriver = nullptr;
    // The passengers are scene objects: they go back into the world.
    Truck_DropAllPassengers(&kart->data);
    Truck_ReleaseAllSounds(object);
    if (kart->data.shadow) Sprite3d_Release(kart->data.shadow);
    // The chassis body goes with the world, and its watched contacts may
    // still be reported: it no longer names this object as its owner.
    if (object->body) Physics_SetUserData(object->body, nullptr);
    if (kart->data.vehicle) Vehicle_Destroy(Game_GetPhysicsWorld(), kart->data.vehicle);
    // The object destroys the frame.
    object->body = nullptr;
    std::free(kart);
    object->userData = nullptr;
}

void Truck_Update(GameObject* object, f32) {
    Kart* kart = KartOf(object);
    if (!kart || !kart->data.vehicle) return;
    TruckData& data = kart->data;
    const f32 dt = Game_GetFrameTime();
    // The update's two empty hooks: one with every kart, one for slot 0.
    NoOperation(object);
    if (data.slot == 0) Stub_ReturnZero();
    Truck_ReadVehicleState(&data);
    Truck_StepResetFade(&data, dt);
    Vector3d p = Position(&data);
    if (p.y < -300.0f) {
        Truck_Respawn(object, nullptr, 0.0f);
        p = Position(&data);
    }
    Truck_UpdatePlaceSpeech(object, dt);
    // A wreck thrown into the air is put back by its own fade.
    if (Truck_IsWreckedData(&data) && Truck_StepWreck(object, dt)) {
        Truck_Respawn(object, nullptr, 0.0f);
        data.lostGroundTime = 0.0f;
        p = Position(&data);
    }
    // A person's kart caught inside the ground is put back on the line.
    if (data.controlKind == TRUCK_HUMAN && data.groundPenetration >= 1.0f) {
        Truck_Respawn(object, nullptr, 0.0f);
        data.groundPenetration = 0.0f;
        p = Position(&data);
    }
    TrackWaypoints(&data);
    Truck_UpdateLap(object, &data, dt);

    Truck_ClearControls();
    RaceControls* controls = Truck_GetRaceControls();
    // The documented update puts the kart on the minimap here (its blip,
    // and a person's kart as the one the minimap follows), and
    // Missions_Update puts every kart there again later in the frame; here
    // Missions_Update alone does it, once per kart, because twice would give
    // every kart two blips a frame, one over the other, each taking a place
    // of the minimap's list.
    if (data.controlKind == TRUCK_HUMAN && controls) {
        const u32 pad = data.playerRecord ? data.playerRecord->pad : 0;
        Truck_ReadPadInput(&data, pad, controls);
        if (data.playerRecord) PlayerCamera_HandleButtons(data.playerRecord->camera, controls->viewChange, controls->viewHold);
        if (data.holdFlag) {
            Truck_Stop(object, 1);
        } else {
            Truck_HandleHumanInput(&data, controls, dt, Truck_GetTopSpeed(object));
            // The fade runs every frame: once it has begun the stall timer
            // stands still, and the fade goes on to the set-down.
            Truck_StepStall(&data, controls, dt, GameData_GetVehicleResetTime());
            Truck_Respawn(object, &data.stallTimer, GameData_GetVehicleResetTime());
            Truck_UpdateLoopSounds(object, controls);
            Truck_UseHeldPickup(object, controls->boost);
            TurboPush(object, &data);
        }
        if (controls->warp) Truck_WarpToLine(object);
        Truck_UpdateHumanHorn(object, data.heldPickup == PICKUP_NONE && controls->boost);
    } else {
        Truck_DriveByComputer(object, &data, controls);
        if (data.controlKind == TRUCK_COMPUTER) Truck_UpdateComputerHorn(object, dt);
    }
    Truck_UpdateDriverAnim(object, dt);
    Truck_UpdateBrakeHeat(&data, Truck_GetTopSpeed(object), GameData_GetWaterBrakes(), dt);
    Truck_EmitEffects(object, dt);
    Truck_UpdateWeapons(object);
    Truck_UpdateDirtStage(object);
    Truck_StepSpin(&data, dt);
    // A kart flung far above the course is dropped back onto it.
    if (!TruckMain_IsExiting()) Truck_KeepAboveGround(object);
    Truck_UpdatePickupTimers(object);
    Truck_ArriveAtMissionPoint(object, &data, dt);
    Truck_UpdateMission(&data);
    Truck_UpdateFares(object, &data);
    Truck_UpdateMissionArrow(object, dt);
    if (GameData_GetUseNitro() && !MenuSet_IsOpen(TruckMain_GetMissionScreens()))
        Truck_FillNitro(data.playerRecord, Vehicle_GetTurboBarFillupRate(data.vehicle), dt);
    Truck_FinishMissionFrame(&data);
    Truck_UpdateScrape(object, dt);
}

void Truck_Collision(GameObject* object, GameObject* other, u32) {
    Truck_TouchHitModeObject(object, other);
    if (!other || !other->body) return;
    switch (Object_GetCollisionKind()) {
    case COLLISION_CONTACT: {
        Truck_HitByObject(object, other, 1);
        // A knock from another kart or a hard landing makes the driver grunt.
        Vector3d normal;
        Object_GetCollisionNormal(&normal);
        const u32 hardLanding = normal.y > 0.5f && Object_GetImpactSpeed() >= 20.0f;
        if (hardLanding) Truck_SetDriverAnim(object, DRIVER_LANDING);
        if (Truck_IsTruck(other) || hardLanding) Truck_SayImpact(object);
        Truck_CollisionDamage(object, other);
        break;
    }
    case COLLISION_PENETRATION: {
        Truck_HitByObject(object, other, 0);
        Kart* kart = KartOf(object);
        if (kart && Ground_IsGround(other)) kart->data.groundPenetration += 1.0f;
        break;
    }
    default: break;
    }
}

GameObject* Truck_Create(const char* configName, RaycastVehicle* vehicle, ObjectPool* pool, u32 flags) {
    PhysicsWorld* world = Game_GetPhysicsWorld();
    if (!vehicle) vehicle = Vehicle_Load(world, configName, Object_GetRootFrame(), Physics_GetPickList(), flags & 1);
    if (!vehicle) return nullptr;
    GameObject* object = Object_AllocRecord(pool);
    if (!object) {
        Vehicle_Destroy(world, vehicle);
        return nullptr;
    }
    object->frame = Vehicle_GetRootFrame(vehicle);
    object->body = Vehicle_GetChassisBody(vehicle);
    object->animation = Vehicle_GetChassisAnim(vehicle);
    // The vehicle damps itself: the object system leaves its velocities be.
    object->motionDamping = 1.0f;
    object->rotationDamping = 1.0f;
    object->ownership = OBJECT_OWNS_FRAME;
    object->constructor = Truck_Constructor;
    object->destructor = Truck_Destructor;
    object->update = Truck_Update;
    object->collision = Truck_Collision;
    Object_BindOwner(object);
    // The chassis reports its contacts: they reach Truck_Collision.
    Physics_WatchContacts(world, object->body);
    Truck_Constructor(object, nullptr);
    Kart* kart = KartOf(object);
    if (!kart) return object;
    Truck_InitData(&kart->data, vehicle, 0);
    std::snprintf(kart->configName, sizeof(kart->configName), "%s", configName ? configName : "");
    kart->data.computerDriven = flags & 1;
    kart->data.controlKind = (flags & 1) ? TRUCK_COMPUTER : TRUCK_HUMAN;
    Truck_LoadDamage(&kart->data, configName);
    Truck_LoadShadow(&kart->data, configName);
    Truck_LoadDebris(&kart->data, configName, pool);
    if (flags & 1) Vehicle_SetSteeringLimits(vehicle, 0.4f, 50.0f);
    Truck_Reset(object);
    return object;
}

u32 Truck_IsTruck(GameObject* object) { return KartOf(object) != nullptr; }

void Truck_InitComputerDriver(GameObject* truck) {
    if (Kart* kart = KartOf(truck)) kart->data.computerDriver = Ai_Create(truck, DriverOf(&kart->data));
}

TruckData* Truck_GetData(GameObject* truck) {
    Kart* kart = KartOf(truck);
    return kart ? &kart->data : nullptr;
}

void Truck_SetPlayerRecord(GameObject* truck, PlayerRecord* record) {
    Kart* kart = KartOf(truck);
    if (!kart) return;
    kart->data.playerRecord = record;
    if (!record) return;
    kart->data.slot = record->slot;
    // The vehicle sounds take the racer's slot ids; the weapons search for
    // targets on frames of their own.
    Truck_LoadSoundFx(&kart->data, kart->configName);
    if (kart->data.weaponCount == 0) Truck_LoadWeapons(truck, kart->configName);
}

void Truck_Reset(GameObject* truck) {
    Kart* kart = KartOf(truck);
    if (!kart) return;
    TruckData& d = kart->data;
    d.steer = 0.0f;
    d.pedal = 0.0f;
    Truck_SetHeldPickup(truck, PICKUP_NONE);
    d.stars = 0;
    Truck_SetTurboLevel(truck, 0);
    d.turboTime = 0.0f;
    d.turboSpeed = Weapons_GetDefaultSpeed();
    d.invincibleTime = d.hitCooldown = 0.0f;
    d.shieldUp = 0;
    Truck_EndShieldWeapon(&d);
    d.targetObject = nullptr;
    d.wrongWayTime = d.wrongWayBlink = 0.0f;
    d.waypointCounter = 1;
    d.lastLapIndex = 0;
    d.previousLapTime = d.lapTime = d.bestLapTime = d.raceTime = 0.0f;
    for (f32& t : d.lapTimes) t = 0.0f;
    d.currentLap = 0;
    d.explosionCount = 0;
    d.driverAnim = TRUCK_DRIVER_NONE;
    d.driverAnimPriority = 0;
    d.debrisIndex = 0;
    d.wreckFade = 0.0f;
    Truck_SetHealthRaw(truck, 100.0f);
    d.steeringBias = 0.0f;
    d.brakeTemperature = 0.0f;
    Truck_SetWater(truck, 1.0f);
    d.damageFlash = 0.0f;
    d.dirtTimer = 0.0f;
    d.dirtStage = 0;
    Vehicle_SetDamageLevel(d.vehicle, 0);
    d.groundObject = nullptr;
    d.groundKind = 0;
    d.groundHit = 0;
    d.lostGroundTime = 0.0f;
    d.offroadPenaltyTime = 0.0f;
    if (PlayerRecord* r = d.playerRecord) {
        r->nitroLevel = 0.0f;
        r->nitroReady = 0;
        r->dirtMeter = 0.0f;
        r->arrowOn = 0;
    }
    d.stallTimer = d.resetFade = 0.0f;
    d.resetFadeRose = 0;
    Truck_ReleaseSkidAndScrape(truck);
    for (u32 w = 0; w < 2; ++w) d.dustIntervals[w] = d.smokeIntervals[w] = 0.0f;
    Truck_ResetDriverAnim(truck);
    d.speechTimer = 0.0f;
    d.place = 0;
    Truck_RefreshPlace(truck);
    d.previousPlace = d.place;
    Object_SetFlags(truck, OBJECT_SHADOW, 1);
    Truck_ShowWheels(truck, 1);
    Truck_DropAllPassengers(&d);
    d.touchedPoint = nullptr;
    d.touchedRadius = 0.0f;
    d.dirtyCab = 0;
    d.dirtyCabTimer = 0.0f;
    d.controlKind = d.computerDriven ? TRUCK_COMPUTER : TRUCK_HUMAN;
    d.holdFlag = d.computerDriven ? 0 : 1;
    Truck_InitComputerDriver(truck);
    // On the racer's start place, at rest, and driving again if the
    // countdown had parked it.
    Vehicle_SetMode(Game_GetPhysicsWorld(), d.vehicle, VEHICLE_MODE_DRIVING);
    PhysicsBody* body = Vehicle_GetChassisBody(d.vehicle);
    if (d.playerRecord) {
        const PlayerRecord* r = d.playerRecord;
        const f32 position[3] = {r->startPosition.x, r->startPosition.y + 0.7f, r->startPosition.z};
        const f32 up[3] = {r->startAxis1.x, r->startAxis1.y, r->startAxis1.z};
        const f32 at[3] = {r->startAxis2.x, r->startAxis2.y, r->startAxis2.z};
        Physics_SetPosition(body, position);
        if (Vector3d_LengthSquared(&r->startAxis1) > 0.0f && Vector3d_LengthSquared(&r->startAxis2) > 0.0f)
            Physics_SetOrientation(body, up, at);
    }
    Physics_ZeroVelocities(body, 0);
    Physics_SetActive(body, true);
    if (!d.computerDriven)
        Vehicle_SetSteeringLimits(d.vehicle, Vehicle_GetMaxSteeringAngle(d.vehicle) * 1.25f,
                                  Vehicle_GetMaxSpeedFullSteeringAngle(d.vehicle));
}

void Truck_GetPosition(GameObject* truck, Vector3d* out) {
    Kart* kart = KartOf(truck);
    *out = kart ? Position(&kart->data) : Vector3d{0.0f, 0.0f, 0.0f};
}

u32 Truck_GetWaypointCounter(GameObject* truck) {
    Kart* kart = KartOf(truck);
    return kart ? kart->data.waypointCounter : 0;
}

u32 Truck_IsFinished(GameObject* truck) {
    Kart* kart = KartOf(truck);
    return kart && kart->data.controlKind == TRUCK_FINISHED;
}

u32 Truck_IsOut(GameObject*) { return 0; }

void Truck_SetFinished(GameObject* truck) {
    Kart* kart = KartOf(truck);
    if (!kart || kart->data.controlKind == TRUCK_FINISHED) return;
    kart->data.controlKind = TRUCK_FINISHED;
    if (!kart->data.computerDriven)
        Vehicle_SetSteeringLimits(kart->data.vehicle, Vehicle_GetMaxSteeringAngle(kart->data.vehicle),
                                  Vehicle_GetMaxSpeedFullSteeringAngle(kart->data.vehicle));
}

f32 Truck_GetLapTime(GameObject* truck) {
    Kart* kart = KartOf(truck);
    return kart ? kart->data.lapTime : 0.0f;
}

f32 Truck_GetTurboTime(GameObject* truck) {
    Kart* kart = KartOf(truck);
    return kart ? kart->data.turboTime : 0.0f;
}

RaycastVehicle* Truck_GetVehicle(GameObject* truck) {
    Kart* kart = KartOf(truck);
    return kart ? kart->data.vehicle : nullptr;
}

f32 Truck_GetRaceTime(GameObject* truck) {
    Kart* kart = KartOf(truck);
    return kart ? kart->data.raceTime : 0.0f;
}

const char* Truck_GetVehicleName(GameObject* truck) {
    Kart* kart = KartOf(truck);
    const char* name = kart ? Vehicle_GetName(kart->data.vehicle) : nullptr;
    return name ? name : "";
}

f32 Truck_GetStars(GameObject* truck) {
    Kart* kart = KartOf(truck);
    return kart ? static_cast<f32>(kart->data.stars) : 0.0f;
}

void Truck_SetStars(GameObject* truck, f32 stars) {
    Kart* kart = KartOf(truck);
    if (kart) kart->data.stars = stars > 0.0f ? static_cast<u32>(stars) : 0;
}

u32 Truck_GetExplosionCount(GameObject* truck) {
    Kart* kart = KartOf(truck);
    return kart ? kart->data.explosionCount : 0;
}

AiController* Truck_GetComputerDriver(GameObject* truck) {
    Kart* kart = KartOf(truck);
    return kart ? DriverOf(&kart->data) : nullptr;
}

u32 Truck_IsTurboOn(GameObject* truck) {
    Kart* kart = KartOf(truck);
    return kart && kart->data.turboTime > 0.0f ? 1 : 0;
}

void Truck_Stop(GameObject* truck, u32 handbrake) {
    Kart* kart = KartOf(truck);
    if (kart) Truck_StopData(&kart->data, handbrake);
}

void Truck_PrepareEngineStart() {
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        const PlayerRecord* r = Players_GetRecord(i);
        if (Kart* kart = r ? KartOf(r->kart) : nullptr) Truck_PrepareEngineStartData(&kart->data);
    }
}

void Truck_SetParked(GameObject* truck, u32 parked) {
    Kart* kart = KartOf(truck);
    if (kart) Vehicle_SetMode(Game_GetPhysicsWorld(), kart->data.vehicle, parked ? VEHICLE_MODE_PARKED : VEHICLE_MODE_DRIVING);
}

void Truck_UpdateEngineSound(GameObject* truck) {
    Kart* kart = KartOf(truck);
    if (!kart) return;
    Truck_ReadVehicleState(&kart->data);
    Truck_UpdateEngineSoundData(&kart->data, truck->frame, Vehicle_GetNumberOfGears(kart->data.vehicle),
                                Game_GetFrameTime());
}

void Truck_UpdateAnimation(GameObject* truck, f32 seconds) {
    Kart* kart = KartOf(truck);
    if (kart) Vehicle_UpdateIncidentalAnims(kart->data.vehicle, seconds);
}

void Truck_PostPhysicsUpdate(GameObject* truck) {
    Kart* kart = KartOf(truck);
    if (kart) Truck_ReadVehicleState(&kart->data);
}

void Truck_ResetAllLapTimes(GameObject* truck) {
    Kart* kart = KartOf(truck);
    if (!kart) return;
    for (f32& t : kart->data.lapTimes) t = 0.0f;
    kart->data.smoothedEngine = 1000.0f;
}
