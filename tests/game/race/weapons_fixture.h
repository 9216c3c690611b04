#pragma once
// A race on a flat floor for the weapons and world objects: the sample
// karts (with their weapons) on start places along +z, the weapons data of
// the game folder, a wall across the floor when asked, and object
// descriptions written by the test and placed by its scene.
#include <string>
#include <vector>

#include "base/types.h"
#include "engine/objects/vector.h"
#include "level_fixture.h"

struct GameObject;
struct PhysicsBody;
struct PhysicsWorld;

class WeaponsTest : public LevelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An object description "Tracks\Objects\<name>.cfg" from the keys under
    // its "Description" (eight spaces deep).
    static void Describe(const std::string& name, const std::string& keys);
    // The race with `karts` computer karts (at rest: there is no racing
    // line) on start places 10 apart along x at z = 0 facing +z, and the
    // scene's other markers.
    void StartRace(u32 karts, const std::vector<Marker>& objects = {});
    // A fixed wall 40 wide, 6 high and 2 thick whose near face is at z.
    void AddWall(f32 z);
    // Racing frames of dt: the scene and dynamic objects, the karts, physics.
    void Run(f32 seconds, f32 dt = 1.0f / 30.0f);
    static GameObject* Kart(u32 i);
    // Puts kart i at rest (awake) at (x, y, z) facing along at (level).
    static void PlaceKart(u32 i, const Vector3d& position, const Vector3d& at = {0.0f, 0.0f, 1.0f});
    // The objects of the dynamic pool whose constructor is the given one.
    static std::vector<GameObject*> Dynamic(void (*constructor)(GameObject*, struct ObjectParams*));
    // The first scene object made from the named description.
    static GameObject* SceneObject(const char* name);

    static constexpr char kKart[] = "Vehicles\\Config\\100cc\\Comet.cfg";
    PhysicsWorld* world = nullptr;
    PhysicsBody* floor = nullptr;
};
