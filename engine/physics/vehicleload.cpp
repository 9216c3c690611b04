/*
 * Builds a raycast vehicle from its configuration: physics bodies, scene frames, visuals and the
 * vehicle-kit components that drive them. Vehicle_Load checks the counts, reads marker nodes from
 * a temporary layout scene, then makes chassis, wheels and components in that order, since the
 * components refer to the bodies. The build helpers store what they make in the vehicle record and
 * return null or a reason text, so Refuse can undo a partial load from the record. The
 * configuration's selected section is shared state: a helper reads wherever the last selection
 * points.
 */
#include <cstdio>
#include <cstring>

#include "engine/assets/meshload.h"
#include "engine/core/blockpool.h"
#include "engine/core/config.h"
#include "engine/objects/framenode.h"
#include "engine/physics/bodymodel.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsscene.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/vehicle.h"
#include "engine/physics/vehicleconfig.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "phdynamics/world/rigidbody.h"
#include "phvehicle/component/vehicleaerodynamics.h"
#include "phvehicle/component/vehicleangularvelocitydamper.h"
#include "phvehicle/component/vehiclebrake.h"
#include "phvehicle/component/vehiclechassis.h"
#include "phvehicle/component/vehicleengine.h"
#include "phvehicle/component/vehicleinputcomponent.h"
#include "phvehicle/component/vehiclesteering.h"
#include "phvehicle/component/vehiclesuspension.h"
#include "phvehicle/component/vehicletransmission.h"
#include "phvehicle/component/vehiclewheels.h"
#include "phvehicle/picklist.h"
#include "phvehicle/vehicleaction.h"
#include "phvehicle/vehicleframework.h"
#include "phvehicle/vehicleinstance.h"

namespace {

constexpr u32 kWheelCollisionGroup = 8;
// The refusal text in Vehicle_Load spells this limit out as 0 to 16, so both must change together.
constexpr i32 kMaxEvcs = 16;
// Handed to Physics_AddBody for a new chassis; Vehicle_Load takes no position from its caller.
const f32 kParkedPosition[3] = {-10.0f, 6.0f, -200.0f};
constexpr const char* kSimulatedListFull = "the physics world's simulated-body list is full";

// The index is the damage zone, shared with damageHealth, damageMultipliers and damageModels. Each
// text is both the key of the zone's model and the stem of its multiplier key, as in DamageRear
// and DamageRearMultiplier.
const char* kDamageKeys[VEHICLE_DAMAGE_ZONES] = {"DamageFront",      "DamageRear",  "DamageLeftFront",
                                                 "DamageLeft",       "DamageLeftRear", "DamageRightFront",
                                                 "DamageRight",      "DamageRightRear"};

// The wheel rays go through the pick list.
class PickListRays : public VehicleRaycastHandler {
public:
    // The list is borrowed and not deleted here, so it must live as long as rays are cast through
    // it.
    explicit PickListRays(PickList* list) : m_list(list) {}
    void castRays(VehicleRayCollector& collector) override {
        // Without a pick list no rays are cast and the collector is left as it came.
        if (m_list) m_list->castRays(collector);
    }

private:
    PickList* m_list;
};

// Copies the positions of the nodes numbered 0, 1, 2 and so on into out. The first missing number
// ends the search, so nodes 0, 1 and 3 give a count of 2 and node 3 is ignored.
void ReadPositions(LwsScene* layout, const char* name, f32 (*out)[3], u32 capacity, u32* count) {
    *count = 0;
    for (u32 n = 0; n < capacity; ++n) {
        FrameNode* node = Scene_FindNumberedItem(layout, name, static_cast<i32>(n));
        if (!node) return;
        Vector3d p;
        FrameNode_GetPosition(node, &p);
        out[n][0] = p.x;
        out[n][1] = p.y;
        out[n][2] = p.z;
        *count = n + 1;
    }
}

// Follows the same gap rule as ReadPositions, but also keeps each node's two axis vectors, so a
// passenger has a facing as well as a place.
void ReadPassengers(LwsScene* layout, RaycastVehicle* v) {
    v->numPassengers = 0;
    for (u32 n = 0; n < VEHICLE_MAX_PASSENGERS; ++n) {
        FrameNode* node = Scene_FindNumberedItem(layout, "Passenger", static_cast<i32>(n));
        if (!node) return;
        Vector3d p;
        Vector3d at;
        Vector3d up;
        FrameNode_GetPosition(node, &p);
        FrameNode_GetAxes(node, &at, &up);
        const Vector3d* parts[3] = {&p, &at, &up};
        f32* outs[3] = {v->passengerPositions[n], v->passengerAt[n], v->passengerUp[n]};
        for (int k = 0; k < 3; ++k) {
            outs[k][0] = parts[k]->x;
            outs[k][1] = parts[k]->y;
            outs[k][2] = parts[k]->z;
        }
        // Raised only once all three vectors are written, so numPassengers covers complete
        // entries.
        v->numPassengers = n + 1;
    }
}

// Returns null when modelKey is absent, which both callers turn into a refusal. The keys are
// looked up in the sub-section selected at the time, which is General during a load.
PhysicsBody* ModelBody(ConfigFile* cfg, PhysicsWorld* world, const char* modelKey, const char* massKey,
                       const char* convexKey) {
    const char* model = Cfg_GetValue(cfg, modelKey);
    if (!model) return nullptr;
    // These values stand when the configuration gives none. A convex value of 0 selects the mesh
    // shape, any other number the convex one.
    f32 mass = 100.0f;
    i32 convex = 1;
    Cfg_GetFloat(cfg, massKey, &mass);
    Cfg_GetInt(cfg, convexKey, &convex);
    return Physics_CreateBodyFromModelUnscaled(model, world, mass, convex ? BODYMODEL_CONVEX : BODYMODEL_MESH);
}

// Chassis body, its settings and its visual; null reason when it is built.
const char* BuildChassis(ConfigFile* cfg, PhysicsWorld* world, RaycastVehicle* v) {
    // Stored in the record right away, so that Refuse can destroy the body if a later step fails.
    v->chassisBody = ModelBody(cfg, world, "ChassisP", "ChassisMass", "ChassisConvex");
    if (!v->chassisBody) return "no chassis body (\"ChassisP\")";
    f32 shift[3];
    // Has to happen before BuildComponents, which hands the body's centre-of-mass offset to the
    // suspension reader. shift holds nothing usable unless the key was read.
    if (Cfg_GetVector3(cfg, "ChassisCOMOffset", shift)) v->chassisBody->rigidBody->shiftCentreOfMass(shift);
    f32 value = 0.0f;
    if (Cfg_GetFloat(cfg, "ChassisFriction", &value)) Physics_SetFriction(v->chassisBody, value);
    if (Cfg_GetFloat(cfg, "ChassisRestitution", &value)) Physics_SetRestitution(v->chassisBody, value);
    // Ties the body to the frame that also carries the chassis visual, the camera scene and the
    // damage models.
    v->chassisBody->frame = v->rootFrame;
    const f32 at[3] = {0.0f, 0.0f, 1.0f};
    const f32 up[3] = {0.0f, 1.0f, 0.0f};
    if (!Physics_AddBody(world, v->chassisBody, kParkedPosition, at, up)) return kSimulatedListFull;
    const char* visual = Cfg_GetValue(cfg, "ChassisV");
    // The test is case-sensitive and matches anywhere in the name: body.lwo is loaded as a mesh, a
    // name without .lwo as an animation. A missing ChassisV is no error and leaves the chassis
    // without a visual.
    if (visual && std::strstr(visual, ".lwo")) {
        v->chassisMesh = Mesh_Load(visual, 0);
        FrameNode_SetMesh(v->rootFrame, v->chassisMesh);
    } else if (visual) {
        v->chassisAnim = AnimInstance_Load(visual, "ANIM", v->rootFrame, nullptr);
    }
    return nullptr;
}

// Gives each wheel a body, a frame and an optional mesh through numbered keys: wheel 2 reads
// Wheel2P, Wheel2Mass, Wheel2Convex and Wheel2V. The frames hang under parentFrame, beside the
// vehicle's root and not below it, so moving the root does not move them.
const char* BuildWheels(ConfigFile* cfg, PhysicsWorld* world, FrameNode* parentFrame, RaycastVehicle* v) {
    char model[32];
    char mass[32];
    char convex[32];
    char visual[32];
    for (u32 i = 0; i < v->numWheels; ++i) {
        std::snprintf(model, sizeof(model), "Wheel%uP", i);
        std::snprintf(mass, sizeof(mass), "Wheel%uMass", i);
        std::snprintf(convex, sizeof(convex), "Wheel%uConvex", i);
        std::snprintf(visual, sizeof(visual), "Wheel%uV", i);
        PhysicsBody* body = ModelBody(cfg, world, model, mass, convex);
        if (!body) return "a wheel has no body (\"Wheel<n>P\")";
        // Recorded before the next step that can fail; Refuse does not handle wheel bodies itself
        // and leaves the record to Vehicle_Destroy.
        v->wheelBodies[i] = body;
        v->wheelFrames[i] = FrameNode_Create(parentFrame);
        if (const char* name = Cfg_GetValue(cfg, visual)) v->wheelMeshes[i] = Mesh_Load(name, 0);
        FrameNode_SetMesh(v->wheelFrames[i], v->wheelMeshes[i]);
        body->frame = v->wheelFrames[i];
        Physics_SetCollisionGroup(body, kWheelCollisionGroup);
        // Only shown: the kit places the wheel, the step copies its pose.
        if (!Physics_SetBodySimulated(world, body, true)) return kSimulatedListFull;
    }
    return nullptr;
}

// Sets defaults, then lets the Damage sub-section override them. It selects only the sub-section,
// so the VHRaycastVehicle section must already be current.
void LoadDamage(ConfigFile* cfg, RaycastVehicle* v) {
    v->damageNrvCutoff = 10.0f;
    v->damageNrvMultiplier = 0.25f;
    v->otherVehicleNrvCutoff = 5.0f;
    v->otherVehicleCollisionDamage = 10.0f;
    Cfg_SetSubSection(cfg, "Damage");
    Cfg_GetFloat(cfg, "DamageNRVCutoff", &v->damageNrvCutoff);
    Cfg_GetFloat(cfg, "DamageNRVMultiplier", &v->damageNrvMultiplier);
    Cfg_GetFloat(cfg, "OtherVehicleNRVCutoff", &v->otherVehicleNrvCutoff);
    Cfg_GetFloat(cfg, "OtherVehicleCollisionDamage", &v->otherVehicleCollisionDamage);
    // A child of the root, so the damage models follow the vehicle while staying apart from the
    // chassis mesh.
    v->damageFrame = FrameNode_Create(v->rootFrame);
    char key[64];
    for (u32 zone = 0; zone < VEHICLE_DAMAGE_ZONES; ++zone) {
        // Health has no key and starts at 100 in each zone; the multiplier is 1 unless configured.
        v->damageHealth[zone] = 100.0f;
        v->damageMultipliers[zone] = 1.0f;
        std::snprintf(key, sizeof(key), "%sMultiplier", kDamageKeys[zone]);
        Cfg_GetFloat(cfg, key, &v->damageMultipliers[zone]);
        if (const char* model = Cfg_GetValue(cfg, kDamageKeys[zone]))
            v->damageModels[zone] = Scene_Load(model, v->damageFrame, SCENE_LOAD_MESH_OWN_FRAME);
        // One loaded zone model is enough to switch damage on for the whole vehicle.
        if (v->damageModels[zone]) v->damageEnabled = 1;
    }
}

// Loads Anim0, Anim1 and so on, each with its Active key, until a number is missing or the array
// is full. With only Anim0 and Anim2 configured, Anim0 alone is loaded.
void LoadIncidentals(ConfigFile* cfg, RaycastVehicle* v) {
    Cfg_SetSubSection(cfg, "IncidentalAnimations");
    char key[32];
    for (u32 n = 0; n < VEHICLE_MAX_INCIDENTALS; ++n) {
        std::snprintf(key, sizeof(key), "Anim%u", n);
        const char* name = Cfg_GetValue(cfg, key);
        if (!name) break;
        v->incidentalAnims[n] = AnimInstance_Load(name, "ANIM", v->rootFrame, nullptr);
        std::snprintf(key, sizeof(key), "Active%u", n);
        v->incidentalActive[n] = Cfg_GetBoolOr2(cfg, key);
        v->incidentalCount = n + 1;
    }
}

// The setups, each read from its sub-section, and the components made from
// them, joined in the raycast setup around the chassis.
const char* BuildComponents(ConfigFile* cfg, LwsScene* layout, PickList* pickList, RaycastVehicle* v) {
    VehicleSetups& s = v->setups;
    const i32 wheels = static_cast<i32>(v->numWheels);
    s.wheels = phNew<VehicleWheelsSetup>(MEMCLASS_VEHICLE, wheels);
    Vehicle_ReadWheels(cfg, s.wheels, v);
    // Needs the bodies from BuildWheels, so the wheels must be built by now.
    for (i32 i = 0; i < wheels; ++i) s.wheels->displayBody[i] = v->wheelBodies[i]->rigidBody;
    s.chassis = phNew<VehicleChassisSetup>(MEMCLASS_VEHICLE);
    Vehicle_ReadChassis(cfg, s.chassis);
    s.steering = phNew<VehicleSteeringSetup>(MEMCLASS_VEHICLE, wheels);
    Vehicle_ReadSteering(cfg, s.steering, v);
    s.engine = phNew<VehicleEngineSetup>(MEMCLASS_VEHICLE);
    Vehicle_ReadEngine(cfg, s.engine, v);
    // The gear count sizes this setup, which is why Vehicle_Load reads NumberOfGears ahead of
    // everything else.
    s.transmission = phNew<VehicleTransmissionSetup>(MEMCLASS_VEHICLE, wheels, static_cast<i32>(v->numGears));
    Vehicle_ReadTransmission(cfg, s.transmission, v);
    s.brake = phNew<VehicleBrakeSetup>(MEMCLASS_VEHICLE, wheels);
    Vehicle_ReadBrake(cfg, s.brake);
    s.suspension = phNew<VehicleSuspensionSetup>(MEMCLASS_VEHICLE, wheels);
    const Vector4& m = v->chassisBody->rigidBody->centreOfMassOffset;
    const f32 centre[3] = {m.x, m.y, m.z};
    // A refusal here comes before the raycast setup exists, so DeleteLooseComponents finds no
    // components to delete.
    if (!Vehicle_ReadSuspension(cfg, s.suspension, layout, centre))
        return "the layout scene lacks an axle or wheel node";
    s.aerodynamics = phNew<VehicleAerodynamicsSetup>(MEMCLASS_VEHICLE);
    Vehicle_ReadAerodynamics(cfg, s.aerodynamics);
    s.damper = phNew<VehicleAngularVelocityDamperSetup>(MEMCLASS_VEHICLE);
    Vehicle_ReadAngularVelocityDamper(cfg, s.damper);
    s.raycast = new VehicleRaycastSetup();
    Vehicle_ReadRaycast(cfg, s.raycast);
    s.input = phNew<VehicleInputSetup>(MEMCLASS_VEHICLE);
    s.input->autoReverse = v->autoReverse;

    // Components are made only after the setups they take have been read. No return lies between
    // here and checkSetup, so a refusal from that point on finds the full set of components.
    VehicleRaycastSetup& r = *s.raycast;
    r.wheels = phNew<VehicleWheels>(MEMCLASS_VEHICLE, *s.wheels);
    r.chassis = phNew<VehicleChassis>(MEMCLASS_VEHICLE, *s.chassis);
    r.steering = phNew<VehicleSteering>(MEMCLASS_VEHICLE, *s.steering);
    r.engine = phNew<VehicleEngine>(MEMCLASS_VEHICLE, *s.engine);
    r.transmission = phNew<VehicleTransmission>(MEMCLASS_VEHICLE, *s.transmission);
    r.brake = phNew<VehicleBrake>(MEMCLASS_VEHICLE, *s.brake);
    r.suspension = phNew<VehicleSuspension>(MEMCLASS_VEHICLE, *s.suspension);
    r.aerodynamics = phNew<VehicleAerodynamics>(MEMCLASS_VEHICLE, *s.aerodynamics);
    r.input = phNew<VehicleInputComponent>(MEMCLASS_VEHICLE, *s.input);
    v->extras[0] = phNew<VehicleAngularVelocityDamper>(MEMCLASS_VEHICLE, *s.damper);
    // Points at the array inside the vehicle record, whose single entry in use is the damper.
    r.extras = v->extras;
    r.extraCount = 1;
    v->rays = new PickListRays(pickList);
    r.raycastHandler = v->rays;
    r.chassisBody = v->chassisBody->rigidBody;
    // checkSetup answers with a reason or null. create runs only on an accepted setup, and a null
    // instance is turned into a refusal as well.
    if (const char* refusal = VehicleInstance::checkSetup(r)) return refusal;
    v->instance = VehicleInstance::create(r);
    return v->instance ? nullptr : "the vehicle kit refused the setup";
}

// The components stay ours until an instance takes them over.
void DeleteLooseComponents(RaycastVehicle* v) {
    VehicleRaycastSetup* r = v->setups.raycast;
    // Once an instance has taken the components over, deleting them here would free them twice.
    // Without a raycast setup none have been made.
    if (!r || v->instance) return;
    delete r->wheels;
    delete r->chassis;
    delete r->steering;
    delete r->engine;
    delete r->transmission;
    delete r->brake;
    delete r->suspension;
    delete r->aerodynamics;
    delete r->input;
    delete v->extras[0];
    // The record goes on to Vehicle_Destroy and must not carry a dangling pointer there.
    v->extras[0] = nullptr;
}

// Undoes a partial load and reports why. Loose components go first, while the setup that points to
// them is still there, then the chassis body and visuals, and last the record itself through
// Vehicle_Destroy. The root frame is left to the caller, and cfg is null when the file did not
// open.
const char* Refuse(ConfigFile* cfg, RaycastVehicle* v, PhysicsWorld* world, const char* name, const char* reason) {
    std::fprintf(stderr, "Vehicle_Load: %s: %s\n", name, reason);
    DeleteLooseComponents(v);
    if (v->chassisBody) Physics_DestroyBody(world, v->chassisBody);
    v->chassisBody = nullptr;
    // Detached before the mesh is destroyed, because the root frame outlives it.
    FrameNode_SetMesh(v->rootFrame, nullptr);
    Mesh_DestroyAndClear(&v->chassisMesh);
    AnimInstance_Release(v->chassisAnim);
    v->chassisAnim = nullptr;
    Vehicle_Destroy(world, v);
    if (cfg) Cfg_Close(cfg);
    return reason;
}

}  // namespace

// Returns a complete vehicle or null. A null world or name fails silently, while other failures
// print their reason to stderr. Bit 0 of flags becomes forceAutomatic; the other bits are ignored.
RaycastVehicle* Vehicle_Load(PhysicsWorld* world, const char* configName, FrameNode* parentFrame, PickList* pickList,
                             u32 flags) {
    if (!world || !configName) return nullptr;
    // Refuse tests fields such as chassisBody that an early failure leaves unset, so the load
    // relies on the pool handing out zeroed blocks.
    auto* v = static_cast<RaycastVehicle*>(BlockPool_Alloc(Physics_GetVehiclePool(world)));
    if (!v) {
        std::fprintf(stderr, "Vehicle_Load: %s: the vehicle pool is full\n", configName);
        return nullptr;
    }
    ConfigFile* cfg = Cfg_Open(configName);
    v->rootFrame = FrameNode_Create(parentFrame);
    v->forceAutomatic = flags & 1u;
    if (!cfg) {
        Refuse(nullptr, v, world, configName, "the configuration cannot be opened");
        FrameNode_Destroy(v->rootFrame);
        return nullptr;
    }
    Cfg_SetSection(cfg, "VHRaycastVehicle");
    Cfg_SetSubSection(cfg, "Transmission");
    i32 gears = 0;
    Cfg_GetInt(cfg, "NumberOfGears", &gears);
    // General stays selected from here on, and the chassis and wheel keys further down are read
    // from it.
    Cfg_SetSubSection(cfg, "General");
    i32 wheels = 0;
    i32 evcs = 0;
    Cfg_GetInt(cfg, "NumberOfWheels", &wheels);
    Cfg_GetInt(cfg, "NumberOfEVCs", &evcs);
    const char* refusal = nullptr;
    // Checked while still signed: a configured -1 fails here, whereas cast to u32 it would be
    // 4294967295 and drive the wheel loops far past their arrays.
    if (wheels < 1 || wheels > static_cast<i32>(VEHICLE_MAX_WHEELS)) refusal = "\"NumberOfWheels\" must be 1 to 4";
    else if (gears < 1) refusal = "\"NumberOfGears\" must be at least 1";
    else if (evcs < 0 || evcs > kMaxEvcs) refusal = "\"NumberOfEVCs\" must be 0 to 16";
    if (refusal) {
        // Copied out first, because Refuse ends by passing v to Vehicle_Destroy.
        FrameNode* root = v->rootFrame;
        Refuse(cfg, v, world, configName, refusal);
        FrameNode_Destroy(root);
        return nullptr;
    }
    v->numGears = static_cast<u32>(gears);
    v->numWheels = static_cast<u32>(wheels);
    v->numEvcs = static_cast<u32>(evcs);
    Cfg_GetString(cfg, "Name", v->name, sizeof(v->name));
    Cfg_GetFloat(cfg, "turboBarFillupRate", &v->turboBarFillupRate);
    // The layout only supplies node positions, so it gets a root without a parent and is freed
    // once BuildComponents has read the axle and wheel nodes. The camera scene stays, under the
    // vehicle's root.
    FrameNode* layoutRoot = FrameNode_Create(nullptr);
    const char* layoutName = Cfg_GetValue(cfg, "VehicleLws");
    LwsScene* layout = layoutName ? Scene_Load(layoutName, layoutRoot, SCENE_LOAD_FRAMES_ONLY) : nullptr;
    if (const char* camera = Cfg_GetValue(cfg, "CameraLws"))
        v->cameraScene = Scene_Load(camera, v->rootFrame, SCENE_LOAD_FRAMES_ONLY);
    // Carried along instead of returning at once: later stages run only while refusal is null, and
    // all of them share the cleanup below.
    if (!layout) refusal = "the layout scene (\"VehicleLws\") cannot be loaded";
    if (!refusal) {
        ReadPositions(layout, "Exhaust", v->exhausts, VEHICLE_MAX_EXHAUSTS, &v->numExhausts);
        ReadPositions(layout, "Engine", v->engines, VEHICLE_MAX_ENGINES, &v->numEngines);
        ReadPositions(layout, "HeadLight", v->headLights, VEHICLE_MAX_LIGHTS, &v->numHeadLights);
        ReadPositions(layout, "TailLight", v->tailLights, VEHICLE_MAX_LIGHTS, &v->numTailLights);
        ReadPassengers(layout, v);
        refusal = BuildChassis(cfg, world, v);
    }
    if (!refusal) refusal = BuildWheels(cfg, world, parentFrame, v);
    if (!refusal) refusal = BuildComponents(cfg, layout, pickList, v);
    if (refusal) {
        FrameNode* root = v->rootFrame;
        Scene_Free(layout);
        FrameNode_Destroy(layoutRoot);
        Refuse(cfg, v, world, configName, refusal);
        FrameNode_Destroy(root);
        return nullptr;
    }
    // Nothing from here on refuses the load. The framework setup needs the finished instance, so
    // it cannot be made earlier.
    v->setups.framework = new VehicleFrameworkSetup();
    v->setups.framework->instance = v->instance;
    Vehicle_ReadFramework(cfg, v->setups.framework);
    v->framework = phNew<VehicleFramework>(MEMCLASS_VEHICLE, *v->setups.framework);
    Vehicle_ReadCamera(cfg, v);
    // LoadDamage and LoadIncidentals select only sub-sections, so the section is set again in case
    // the readers above moved it.
    Cfg_SetSection(cfg, "VHRaycastVehicle");
    LoadDamage(cfg, v);
    LoadIncidentals(cfg, v);
    Scene_Free(layout);
    FrameNode_Destroy(layoutRoot);
    Cfg_Close(cfg);
    // The scene receives the action last, so it never steps a half-built or refused vehicle.
    v->action = phNew<VehicleAction>(MEMCLASS_VEHICLE, v->instance);
    world->scene->addAction(v->action, 0);
    return v;
}
