#pragma once
// A race on a flat floor for the weapons and world objects: the sample
// karts (with their weapons) on start places along +x, the weapons data of
// the game folder, a wall across the floor when asked, and the test's own
// object descriptions placed by the level's scene.
#include <string>
#include <vector>

#include "base/types.h"
#include "engine/objects/vector.h"
#include "race_world_fixture.h"

struct GameObject;
struct ObjectParams;
struct PhysicsBody;

class WeaponsTest : public RaceWorldTest {
protected:
    void SetUp() override;

    // The race with `karts` computer karts (at rest: there is no racing
    // line) on start places 10 apart along x at z = 0 facing +z, and the
    // scene's other nodes.
    void StartRace(u32 karts, const std::vector<Marker>& objects = {});
    // A fixed wall 40 wide, 6 high and 2 thick whose near face is at z.
    void AddWall(f32 z);
    // A ground object "pad" (the karts' ground type) over x0..x1, z0..z1, its
    // top a little over the floor, of the ground kind: the marker that places
    // it.
    static Marker AddGroundPad(f32 x0, f32 z0, f32 x1, f32 z1, u32 kind = 0);
    // A fixed box "Test\<name>.lwo" standing on the floor over x0..x1, z0..z1.
    void AddBox(const std::string& name, f32 x0, f32 z0, f32 x1, f32 z1, f32 height);
    // Racing frames of dt: the scene and dynamic objects, the karts, physics,
    // and the camera pass's look at the ground under every kart.
    void Run(f32 seconds, f32 dt = 1.0f / 30.0f);
    static GameObject* Kart(u32 i);
    // Puts kart i at rest (awake) at the position facing along at (level).
    static void PlaceKart(u32 i, const Vector3d& position, const Vector3d& at = {0.0f, 0.0f, 1.0f});
    // The objects of the dynamic pool whose constructor is the given one.
    static std::vector<GameObject*> Dynamic(void (*constructor)(GameObject*, ObjectParams*));

    PhysicsBody* floor = nullptr;
};
