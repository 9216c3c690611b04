// Body cache files ("rbs") from arbitrary bytes: reading refuses the file
// (and removes it) or gives a body of convex hulls and triangle meshes that
// the world can take and destroy again.
#include <cstdint>

#include "engine/core/blockpool.h"
#include "engine/physics/bodymodel.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsworld.h"
#include "fuzz_folder.h"
#include "phcollide/trianglestore.h"

namespace {

constexpr u32 kSizes[PHYSICS_LIST_COUNT] = {16, 8, 64, 2};

// The geometry records a read left in the world go with the body.
u32 FreeRecord(void* block, void* world) {
    auto* record = static_cast<PhysicsGeometryRecord*>(block);
    delete record->geometry;
    BlockPool_Free(static_cast<PhysicsWorld*>(world)->geometryRecords, record);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Fuzz_Start()) return 0;
    static PhysicsWorld* world = [] {
        Physics_InitMemory();
        return Physics_CreateWorld(kSizes);
    }();
    if (!world) return 0;
    Fuzz_WriteFile(Fuzz_CacheFile("Fuzz\\Body.lwo", "rbs"), data, size);
    if (PhysicsBody* body = Physics_ReadBodyCache("Fuzz\\Body.lwo", world)) Physics_DestroyBody(world, body);
    BlockPool_Iterate(world->geometryRecords, FreeRecord, world);
    return 0;
}
