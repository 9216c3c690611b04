#pragma once
// A race on a physics world over the built game folder's data: a level
// scene written by the test (markers and objects at their places), object
// descriptions compiled from text, and karts of a sample vehicle.
#include <string>
#include <vector>

#include "base/types.h"
#include "engine/objects/vector.h"
#include "level_fixture.h"

struct GameObject;
struct PhysicsBody;
struct PhysicsWorld;

class RaceWorldTest : public LevelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Compiles description text ("Object / Description" keys) at
    // "Tests\<name>.cfg".
    static void Describe(const std::string& name, const std::string& keys);
    // Starts the race on the scene "Tests\Level.lws" with the given nodes
    // (a node "NAME" becomes "NAME_00", an object of the description NAME); `karts` computer or human
    // karts of the sample vehicle; extra track configuration keys.
    void StartRace(const std::vector<Marker>& nodes, u32 karts, bool computer, const std::string& keys = "");
    // An animation set "Tests\<name>ANIM" (the visual model "Tests\<name>")
    // from atfmake's description text.
    static void WriteAnimationSet(const std::string& name, const std::string& description);
    // An animation set of the sample at its logical name
    // ("Models\Passenger\GentANIM"), from its description under data/.
    static void WriteSampleAnimationSet(const std::string& logicalName);
    // Compiles, as the game folder has them under "Tracks\Objects", the
    // descriptions of the objects the sample tracks' scenes place: the
    // build's descriptions of each track's road and of its ground off the
    // road and beyond its barriers, and those of the sample objects named
    // (all of them when `objects` is null).
    static void CompileTrackObjects(const std::vector<std::string>* objects);
    // Starts the race on the sample track NAME as the game starts it: its
    // scene places its road and the ground beyond its barriers (out of
    // bounds) from their descriptions, and of the other objects it places
    // those whose descriptions are named.
    void StartSampleTrack(const std::string& track, u32 karts, bool computer,
                          const std::vector<std::string>& objects = {});
    // The first object of the scene pool made from the description.
    static GameObject* SceneObject(const std::string& name);
    // One race frame of the scene objects and the physics.
    void Step(f32 dt);
    // Race frames of the scene objects, the karts and the physics for the
    // given time.
    void RaceFrames(f32 seconds, f32 dt = 0.02f);
    // Where the object's frame stands in the world now.
    static Vector3d PositionOf(GameObject* object);

    // The callbacks of a hit-mode object's description.
    static inline const std::string kHitModeKeys =
        "        Constructor = PhysUtils_HitModeObject_Constructor\n"
        "        Destructor = PhysUtils_HitModeObject_Destructor\n"
        "        Update = PhysUtils_HitModeObject_Update\n";

    static constexpr char kKart[] = "Vehicles\\Config\\100cc\\Comet.cfg";
    PhysicsWorld* world = nullptr;
};
