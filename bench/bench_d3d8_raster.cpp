// The reference device's fixed-function pipeline: a 640x480 frame of a lit,
// textured, fogged terrain of 30,000 triangles with depth, drawn as one
// indexed triangle list from a vertex buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "os/d3d8/ff_pipeline.h"

namespace {

using namespace ff;

constexpr u32 kWidth = 640, kHeight = 480;
constexpr u32 kQuadsX = 150, kQuadsZ = 100;  // 2 x 150 x 100 = 30,000 triangles

struct Vertex {  // XYZ | NORMAL | DIFFUSE | TEX1
    f32 x, y, z;
    f32 nx, ny, nz;
    u32 diffuse;
    f32 u, v;
};
constexpr u32 kFvf = 0x152;

f32 Height(f32 x, f32 z) { return 1.5f * std::sin(x * 0.35f) * std::cos(z * 0.27f) + 0.6f * std::sin(z * 0.9f + x * 0.2f); }

u32 FloatBits(f32 f) {
    u32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

struct Scene {
    std::vector<u8> color, depth;
    std::vector<Vertex> vertices;
    std::vector<u16> indices;
    std::vector<std::vector<u32>> texels;
    std::vector<Surface> levels;
    Texture texture{};
    State state;
    Pipeline pipeline;

    Scene() {
        color.assign(kWidth * kHeight * 4, 0);
        depth.assign(kWidth * kHeight * 4, 0);
        // Terrain 60 x 60 units in front of the camera.
        const f32 size = 60.0f;
        for (u32 j = 0; j <= kQuadsZ; ++j)
            for (u32 i = 0; i <= kQuadsX; ++i) {
                f32 x = (static_cast<f32>(i) / kQuadsX - 0.5f) * size;
                f32 z = static_cast<f32>(j) / kQuadsZ * size + 1.0f;
                f32 e = 0.05f;
                f32 dx = (Height(x + e, z) - Height(x - e, z)) / (2 * e);
                f32 dz = (Height(x, z + e) - Height(x, z - e)) / (2 * e);
                f32 inv = 1.0f / std::sqrt(dx * dx + 1 + dz * dz);
                u32 shade = 0xFF000000u | ((160 + (i * 7) % 96) << 16) | ((160 + (j * 5) % 96) << 8) | 200;
                vertices.push_back(Vertex{x, Height(x, z), z, -dx * inv, inv, -dz * inv, shade,
                                          static_cast<f32>(i) / 8, static_cast<f32>(j) / 8});
            }
        for (u32 j = 0; j < kQuadsZ; ++j)
            for (u32 i = 0; i < kQuadsX; ++i) {
                u16 a = static_cast<u16>(j * (kQuadsX + 1) + i), b = static_cast<u16>(a + 1);
                u16 c = static_cast<u16>(a + kQuadsX + 1), d = static_cast<u16>(c + 1);
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        // A 256x256 checker with its mip levels.
        for (u32 size = 256, l = 0; size >= 1; size /= 2, ++l) {
            std::vector<u32> t(size * size);
            for (u32 y = 0; y < size; ++y)
                for (u32 x = 0; x < size; ++x) {
                    u32 k = ((x * 256 / size / 32) ^ (y * 256 / size / 32)) & 1;
                    t[y * size + x] = k ? 0xFFE0C090u : 0xFF608040u;
                }
            texels.push_back(std::move(t));
        }
        for (u32 l = 0, size = 256; l < texels.size(); ++l, size /= 2)
            levels.push_back(Surface{reinterpret_cast<u8*>(texels[l].data()), static_cast<i32>(size * 4), size, size,
                                     FMT_A8R8G8B8});
        texture = Texture{levels.data(), static_cast<u32>(levels.size())};

        SetDefaultState(state, true);
        state.target = Surface{color.data(), static_cast<i32>(kWidth * 4), kWidth, kHeight, FMT_X8R8G8B8};
        state.depth = Surface{depth.data(), static_cast<i32>(kWidth * 4), kWidth, kHeight, FMT_D24S8};
        state.viewport = Viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
        // Camera 6 units up, looking down the terrain; 60 degree view.
        const f32 n = 0.5f, f = 80.0f, cot = 1.0f / std::tan(0.5236f), aspect = 4.0f / 3.0f;
        state.projection = Matrix{};
        state.projection.m[0][0] = cot / aspect;
        state.projection.m[1][1] = cot;
        state.projection.m[2][2] = f / (f - n);
        state.projection.m[2][3] = 1.0f;
        state.projection.m[3][2] = -n * f / (f - n);
        // Camera axes as columns: right x, up (0, c, s), forward (0, -s, c).
        const f32 c = std::cos(0.45f), s = std::sin(0.45f), height = 6.0f;
        state.view = IdentityMatrix();
        state.view.m[1][1] = c;
        state.view.m[2][1] = s;
        state.view.m[1][2] = -s;
        state.view.m[2][2] = c;
        state.view.m[3][1] = -height * c;
        state.view.m[3][2] = height * s;

        state.rs[RS_CULLMODE] = CULL_NONE;
        state.rs[RS_AMBIENT] = 0xFF404040u;
        state.rs[RS_DIFFUSEMATERIALSOURCE] = MCS_COLOR1;
        state.material.ambient = ColorValue{1, 1, 1, 1};
        Light& l = state.light[0];
        l = Light{};
        l.type = LIGHT_DIRECTIONAL;
        l.diffuse = ColorValue{1, 1, 0.9f, 1};
        l.direction = Vec3{0.4f, -0.8f, 0.45f};
        state.lightCount = 1;
        state.rs[RS_FOGENABLE] = 1;
        state.rs[RS_FOGVERTEXMODE] = FOG_LINEAR;
        state.rs[RS_FOGCOLOR] = 0xFF808080u;
        state.rs[RS_FOGSTART] = FloatBits(20.0f);
        state.rs[RS_FOGEND] = FloatBits(60.0f);
        state.texture[0] = &texture;
        u32* t = state.tss[0];
        t[TSS_MAGFILTER] = t[TSS_MINFILTER] = TEXF_LINEAR;
        t[TSS_MIPFILTER] = TEXF_POINT;
    }

    void Frame() {
        std::memset(color.data(), 0x80, color.size());
        std::memset(depth.data(), 0xFF, depth.size());
        VertexStream vs{reinterpret_cast<const u8*>(vertices.data()), sizeof(Vertex), static_cast<u32>(vertices.size())};
        IndexStream is{reinterpret_cast<const u8*>(indices.data()), static_cast<u32>(indices.size()), 2};
        pipeline.DrawIndexed(state, kFvf, PT_TRIANGLELIST, vs, 0, is, 0, static_cast<u32>(indices.size() / 3));
    }
};

void BM_TerrainFrame(benchmark::State& st) {
    Scene scene;
    for (auto _ : st) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.color.data());
    }
    u64 drawn = 0;
    for (std::size_t i = 0; i < scene.color.size(); i += 4) drawn += scene.color[i + 3] == 0xFF;
    st.counters["fps"] = benchmark::Counter(static_cast<f64>(st.iterations()), benchmark::Counter::kIsRate);
    st.counters["pixels"] = static_cast<f64>(drawn);
}
BENCHMARK(BM_TerrainFrame)->Unit(benchmark::kMillisecond);

}  // namespace
