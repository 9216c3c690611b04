// Collision cores: the convex distance iteration between two hulls resting
// near each other, starting afresh or from the simplex of the step before.
#include <benchmark/benchmark.h>

#include <random>

#include "phbase/system/basesystem.h"
#include "phcollide/contactcore.h"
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

BENCHMARK(BM_ConvexDistanceFresh);
BENCHMARK(BM_ConvexDistanceCachedSimplex);

}  // namespace
