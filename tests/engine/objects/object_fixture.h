#pragma once
// The object system on a physics world with a floor, meshes loaded through
// the reference device, descriptions compiled into the temporary game folder
// and one object pool; everything torn down and checked empty after a test.
#include <initializer_list>
#include <string>

#include "engine/assets/mesh_fixture.h"
#include "engine/objects/gameobject.h"

struct PhysicsBody;
struct PhysicsWorld;

class ObjectTest : public MeshTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Compiles description text at a logical name ("Tests\Ball.cfg").
    static void Describe(const std::string& logicalName, const std::string& text);
    // The sample level's descriptions and scene from data/.
    static void CopySampleLevel();
    // A level of data/Levels: its descriptions and its scene "<folder>.lws".
    static void CopyLevel(const std::string& folder, std::initializer_list<const char*> descriptions);
    // A fixed floor y = 0 over [-50, 50] x [-50, 50].
    PhysicsBody* AddFloor();
    void Step(f32 seconds);
    u32 Count() const;

    PhysicsWorld* world = nullptr;
    PhysicsBody* floor = nullptr;
    ObjectPool* pool = nullptr;
};
