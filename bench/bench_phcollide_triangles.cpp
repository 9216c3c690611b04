// Triangle-geometry agents: one kart chassis against a 50,000-triangle track
// per step through each bounding volume (MOPP code, k-DOP tree, OBB tree),
// and two dense triangle soups against each other, whose every candidate
// looks through all contacts found so far.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "phcollide/collisiondetector.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/meshfixtures.h"
#include "phcollide/trianglefixtures.h"

namespace {

// Two benchmarks call narrowphaseDispatch directly on pairs of primitives, with no world or
// simulation step around them. The first builds a TrackScene for one bounding volume, then for
// each step moves the chassis, refreshes its bounds and collides it with the ground. The second
// sets up two sheets that never move and repeats the same query. Both use kTolerance for the
// detector and for the gap they leave between the shapes, so changing it moves the shapes along
// with it.
constexpr f32 kTolerance = 0.1f;

f32 trackHeight(f32 x, f32 z) { return std::sin(x * 0.05f) * std::cos(z * 0.065f) * 3.0f; }

// The values double as benchmark arguments: the state's range comes back as 0, 1 or 2 and is cast
// to a Path.
enum Path { MOPP, KDOP, OBB_TREE };

// Owns its five objects through raw pointers, so it must not be copied: two copies would delete
// the same objects.
struct TrackScene {
    CollisionDetector* detector = phNew<CollisionDetector>(MEMCLASS_COLLISION, kTolerance);
    phTriangleStore* track = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
    phTriangleStore* box = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
    RigidBody* ground = phNew<RigidBody>(MEMCLASS_BODY);
    RigidBody* chassis = phNew<RigidBody>(MEMCLASS_BODY);

    explicit TrackScene(Path path) {
        // 158 x 158 cells x 2 = 49,928 triangles.
        addHeightGrid(*track, 158, 158, 2.0f, 0.0f, 0.0f, trackHeight);
        // The MOPP path prepares the mesh first, ahead of acquireMopp on the primitive; the two
        // trees are acquired from the primitive alone.
        if (path == MOPP) giveMopp(*track);
        PrimitiveDescriptor d;
        d.geometry = track;
        ground->createPrimitive(d);
        GeometryPrimitive* g = static_cast<GeometryPrimitive*>(ground->primitives[0]);
        if (path == MOPP) g->acquireMopp();
        if (path == KDOP) g->acquireKdop();
        if (path == OBB_TREE) g->acquireObbTree();
        // A box of 1.8 x 0.6 x 1.2 about its origin; its half height, 0.3, is repeated in
        // placeChassis and has to change with it.
        addBoxMesh(*box, Vector4(-0.9f, -0.3f, -0.6f), Vector4(0.9f, 0.3f, 0.6f));
        PrimitiveDescriptor c;
        c.geometry = box;
        c.convex = true;
        c.mass = 150.0f;
        chassis->createPrimitive(c);
    }
    // The bodies go before the meshes, because their primitives were made from descriptors
    // pointing at them.
    ~TrackScene() {
        delete chassis;
        delete ground;
        delete detector;
        delete box;
        delete track;
    }

    // The chassis resting just above the track at (x, z).
    void placeChassis(f32 x, f32 z) {
        // At the centre the underside is 0.05 above the height function, half the tolerance. The
        // box stays level, so on a slope its uphill edge can still reach into the track.
        const f32 p[3] = {x, trackHeight(x, z) + 0.3f + 0.5f * kTolerance, z};
        chassis->setPositionAndRotation(p, kIdentityQuaternion);
        // The move comes first, so that the bounds are those of the new place when the pair is
        // dispatched.
        chassis->primitives[0]->updateAabb(kTolerance);
    }
};

void chassisOnTrack(benchmark::State& state) {
    TrackScene scene(static_cast<Path>(state.range(0)));
    CollidablePairList penetrations, phantoms;
    ContactListVector contacts;
    size_t found = 0;
    int step = 0;
    for (auto _ : state) {
        // Driving round the middle of the track, 0.5 m per step.
        const f32 angle = 0.005f * static_cast<f32>(step++ % 1256);
        // 1256 steps of 0.005 make 6.28 radians, almost exactly a full turn, so the wrap causes no
        // jump; at radius 100 each step is 0.5 long.
        scene.placeChassis(158.0f + 100.0f * std::cos(angle), 158.0f + 100.0f * std::sin(angle));
        penetrations.clear();
        phantoms.clear();
        contacts.clear();
        scene.detector->narrowphaseDispatch(scene.chassis->primitives[0], scene.ground->primitives[0], penetrations,
                                            phantoms, contacts);
        found += contacts.size() + static_cast<size_t>(penetrations.getSize());
    }
    // An average, since the count changes with the place on the track; penetrations count as well
    // as contacts.
    state.counters["contacts/step"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(chassisOnTrack)->ArgName("path")->Arg(MOPP)->Arg(KDOP)->Arg(OBB_TREE)->Unit(benchmark::kMicrosecond);

// Two rippled sheets of cells x cells x 2 triangles, one over the other
// within the tolerance: every candidate pair gives a contact, and each
// looks through those found before it.
void denseSoups(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    CollisionDetector* detector = phNew<CollisionDetector>(MEMCLASS_COLLISION, kTolerance);
    std::vector<phTriangleStore*> sheets;
    std::vector<RigidBody*> bodies;
    // Both sheets have the same ripple, so the gap stays 0.05 everywhere, half the tolerance.
    for (f32 y : {0.0f, 0.05f}) {
        phTriangleStore* sheet = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
        addHeightGrid(*sheet, cells, cells, 0.25f, 0.0f, 0.0f,
                      [](f32 x, f32 z) { return 0.01f * std::sin(7.0f * x + 3.0f * z); });
        PrimitiveDescriptor d;
        d.geometry = sheet;
        d.mass = 1.0f;
        RigidBody* body = phNew<RigidBody>(MEMCLASS_BODY);
        body->createPrimitive(d);
        const f32 position[3] = {0.0f, y, 0.0f};
        body->setPositionAndRotation(position, kIdentityQuaternion);
        static_cast<GeometryPrimitive*>(body->primitives[0])->acquireObbTree();
        sheets.push_back(sheet);
        bodies.push_back(body);
    }
    CollidablePairList penetrations, phantoms;
    ContactListVector contacts;
    for (auto _ : state) {
        penetrations.clear();
        contacts.clear();
        detector->narrowphaseDispatch(bodies[1]->primitives[0], bodies[0]->primitives[0], penetrations, phantoms,
                                      contacts);
    }
    // The lists still hold the last iteration's results, which stand for the others because
    // nothing moves.
    state.counters["contacts"] = static_cast<double>(contacts.size());
    state.counters["penetrations"] = static_cast<double>(penetrations.getSize());
    // Counts one sheet, not both: 32 cells give 2,048.
    state.counters["triangles"] = static_cast<double>(2 * cells * cells);
    for (RigidBody* body : bodies) delete body;
    delete detector;
    for (phTriangleStore* sheet : sheets) delete sheet;
}
// Each doubling of the cells gives four times the triangles; if the contacts grow alike, looking
// through the earlier ones costs about sixteen times as much.
BENCHMARK(denseSoups)->ArgName("cells")->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
