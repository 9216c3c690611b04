// Collision cores: the convex distance iteration between two hulls resting
// near each other, starting afresh or from the simplex of the step before;
// the bounding-volume trees of a 50,000-triangle track mesh and the hull of a
// 2,000-point cloud; a frame's wheel rays (4 rays x 8 karts) against that
// mesh through each ray-cast path.
#include <benchmark/benchmark.h>

#include <random>

#include "phbase/system/basesystem.h"
#include "phcollide/contactcore.h"
#include "phcollide/convexhullbuilder.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/kdoptree.h"
#include "phcollide/moppcode.h"
#include "phcollide/moppcompiler.h"
#include "phcollide/rayquery.h"
#include "phcollide/obbtree.h"
#include "phcollide/terrainfixtures.h"
#include "phdynamics/world/rigidbody.h"
#include "phcollide/convexfixtures.h"

namespace {

void measureConvexPair(benchmark::State& state, bool keepSimplex) {
    BaseSystem::init();
    {
        std::mt19937 rng(1);
        const std::vector<Vector4> cloudA = randomCloud(rng, 40, 1.0f), cloudB = randomCloud(rng, 40, 1.0f);
        ConvexShape a(cloudA, bruteForceHull(cloudA), true), b(cloudB, bruteForceHull(cloudB), true);
        a.place(kIdentityTransform);
        SimplexCache simplex;
        int step = 0;
        for (auto _ : state) {
            // A slow tumble of the second hull, as between two substeps.
            const f32 angle = 0.01f * static_cast<f32>(step++ % 600);
            b.place(placement(Quaternion(std::cos(angle), 0.0f, std::sin(angle), 0.0f), {2.2f, 0.1f, 0.0f}));
            PolygonHandle ha = a.handle(), hb = b.handle();
            ContactPoint contact;
            if (!keepSimplex) simplex.size = 0;
            benchmark::DoNotOptimize(ContactCore::convexConvex(ha, hb, contact, simplex));
        }
    }
    BaseSystem::quit();
}

void BM_ConvexDistanceFresh(benchmark::State& state) { measureConvexPair(state, false); }
void BM_ConvexDistanceCachedSimplex(benchmark::State& state) { measureConvexPair(state, true); }

// A 50,000-triangle height grid, like a track's ground: 158 x 158 cells.
void fillTrack(phTriangleStore& track) {
    addGridTerrain(track, 158, 2.0f, [](int x, int z) { return std::sin(x * 0.1f) * std::cos(z * 0.13f) * 3.0f; });
}

void BM_TrackTreeBuild(benchmark::State& state) {
    BaseSystem::init();
    {
        phTriangleStore track;
        fillTrack(track);
        for (auto _ : state) {
            if (state.range(0) == 0) {
                KdopTreeHolder tree(track);
                benchmark::DoNotOptimize(tree.root);
            } else {
                ObbTreeHolder tree(track);
                benchmark::DoNotOptimize(tree.root);
            }
        }
        state.SetLabel(state.range(0) == 0 ? "k-DOP tree" : "OBB tree");
    }
    BaseSystem::quit();
}

// A rolling grid of cells 2 units wide, each cut along one diagonal (two
// triangles) or along both (four overlapping triangles).
void fillGrid(phTriangleStore& track, int side, int perCell) {
    std::vector<f32> v;
    for (int j = 0; j <= side; ++j)
        for (int i = 0; i <= side; ++i)
            v.insert(v.end(), {i * 2.0f, std::sin(i * 0.1f) * std::cos(j * 0.13f) * 3.0f, j * 2.0f, 0.0f});
    std::vector<IndexTriangle> t;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const u16 a = static_cast<u16>(j * (side + 1) + i), b = static_cast<u16>(a + 1);
            const u16 c = static_cast<u16>(a + side + 1), d = static_cast<u16>(c + 1);
            t.push_back({{a, c, b}});
            t.push_back({{b, c, d}});
            if (perCell == 4) {
                t.push_back({{a, d, b}});
                t.push_back({{a, c, d}});
            }
        }
    track.addVertices(v.data(), static_cast<u32>(v.size() / 4));
    track.addTriangles(t.data(), static_cast<u32>(t.size()));
}

// Compiling a 50,000-triangle track (158 x 158 cells of two) and a
// 200,000-triangle one (223 x 223 cells of four). The time grows a little
// faster than the triangle count (here about 0.23 s and 1.0 s: four times
// the triangles, four and a half times the time): each tree level sorts its
// sets along up to thirteen directions, n log n per level over log n
// levels.
void BM_MoppCompile(benchmark::State& state) {
    BaseSystem::init();
    {
        phTriangleStore track;
        fillGrid(track, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        u32 size = 0;
        for (auto _ : state) {
            const std::unique_ptr<MoppCode> code(MoppCompiler().compile(track));
            size = code->getTotalSize();
            benchmark::DoNotOptimize(size);
        }
        state.counters["triangles"] = track.getTriangleCount();
        state.counters["code bytes"] = size;
    }
    BaseSystem::quit();
}

void BM_ConvexHull2000(benchmark::State& state) {
    BaseSystem::init();
    std::mt19937 rng(3);
    const std::vector<Vector4> cloud = randomCloud(rng, 2000, 1.0f);
    std::vector<f32> flat;
    for (const Vector4& p : cloud) flat.insert(flat.end(), {p.x, p.y, p.z, 0.0f});
    for (auto _ : state) {
        phTriangleStore* hull = ConvexHullBuilder::build(flat.data(), 2000, ConvexHullSettings{}, 0.01f);
        benchmark::DoNotOptimize(hull);
        delete hull;
    }
    BaseSystem::quit();
}

// Keeps the nearest hit, as a wheel's query does.
class WheelQuery : public RayQuery {
public:
    bool addHit(const RayHit& hit) override {
        nearest = std::min(nearest, hit.distance);
        return false;
    }
    f32 nearest = 1e30f;
};

// Path 0 long MOPP cast, 1 short MOPP cast, 2 k-DOP tree, 3 OBB tree, 4 all
// triangles.
void BM_WheelRays(benchmark::State& state) {
    static const char* kNames[] = {"long MOPP", "short MOPP", "k-DOP tree", "OBB tree", "all triangles"};
    const int path = static_cast<int>(state.range(0));
    BaseSystem::init();
    {
        phTriangleStore track;
        fillTrack(track);
        const auto code = std::unique_ptr<MoppCode>(MoppCompiler().compile(track));
        RigidBody* ground = phNew<RigidBody>(MEMCLASS_BODY);
        if (path != 3) ground->makeFixed();
        GeometryPrimitive primitive(ground, &track, kIdentityTransform, 0.0f, COLLIDABLE_GEOMETRIC);
        primitive.updateWorldTransform();
        if (path <= 1) primitive.mopp = code.get();
        if (path == 2) primitive.acquireKdop();
        if (path == 3) primitive.acquireObbTree();
        std::vector<WheelQuery> wheels(32);
        std::mt19937 rng(8);
        std::uniform_real_distribution<f32> u(10.0f, 300.0f);
        for (int kart = 0; kart < 8; ++kart) {
            const f32 x = u(rng), z = u(rng);
            for (int w = 0; w < 4; ++w) {
                const f32 from[4] = {x + (w & 1) * 1.4f, 4.0f, z + (w >> 1) * 1.0f, 0.0f};
                const f32 to[4] = {from[0], -4.0f, from[2], 0.0f};
                WheelQuery& wheel = wheels[kart * 4 + w];
                wheel.segment.set(from, to);
                wheel.firstSegmentLength = wheel.segment.length;
                wheel.castMode = path == 0 ? RayQuery::CAST_LONG : RayQuery::CAST_SHORT;
            }
        }
        for (auto _ : state)
            for (WheelQuery& wheel : wheels) benchmark::DoNotOptimize(primitive.castRay(wheel));
        state.SetLabel(kNames[path]);
        primitive.mopp = nullptr;
        delete ground;
    }
    BaseSystem::quit();
}

BENCHMARK(BM_ConvexDistanceFresh);
BENCHMARK(BM_WheelRays)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackTreeBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoppCompile)->Args({158, 2})->Args({223, 4})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvexHull2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvexDistanceCachedSimplex);

}  // namespace
