#pragma once
// The scenes of the side-by-side benchmark: plain geometry and the few
// states both renderers understand, so the reference device and OpenGL draw
// exactly the same work. Matrices follow Direct3D's conventions (row
// vectors, depth 0..1 in clip space, pixel centres on integer coordinates).
#include <string>
#include <vector>

#include "base/types.h"

namespace side {

constexpr int kWidth = 640, kHeight = 480;
constexpr u32 kClearColor = 0xFF808080u;

// The layout of D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1.
// In screen batches x and y are pixels and z the depth.
struct Vertex {
    f32 x, y, z;
    f32 nx, ny, nz;
    u32 color;  // A8R8G8B8
    f32 u, v;
};

enum class Filter { None, Linear, LinearMipPoint, LinearMipLinear };

struct Batch {
    std::vector<Vertex> vertices;
    std::vector<u16> indices;  // a triangle list
    bool screen = false;       // drawn without transforms
    bool flat = false, depth = false, lit = false, fog = false, blend = false;
    Filter filter = Filter::None;  // None: untextured; else the checker texture, modulated
};

struct Scene {
    std::string name;
    std::vector<Batch> batches;
};

// (a) flat triangles, (b) Gouraud with depth, (c) bilinear and trilinear
// textured with mipmaps, (d) textured, vertex-lit and fogged, (e)
// alpha-blended screen quads covering the screen four times, (f) a
// race-like frame.
std::vector<Scene> Scenes();

// Row-major 4x4 matrices as Direct3D takes them.
struct Matrix {
    f32 m[4][4];
};
Matrix ViewMatrix();
Matrix ProjectionMatrix();

// The one directional light, the global ambient and linear vertex fog.
constexpr f32 kLightDirection[3] = {0.4f, -0.8f, 0.45f};
constexpr f32 kLightDiffuse[4] = {1.0f, 1.0f, 0.9f, 1.0f};
constexpr u32 kAmbient = 0xFF404040u;
constexpr u32 kFogColor = 0xFF808080u;
constexpr f32 kFogStart = 20.0f, kFogEnd = 60.0f;

// The 256 x 256 checker texture: level l is (256 >> l) texels square,
// A8R8G8B8 words.
constexpr u32 kTextureSize = 256;
u32 TextureLevels();
std::vector<u32> TextureLevel(u32 level);

// Share of pixels whose largest colour channel difference exceeds 2, 8 and
// 32; a missing picture, or one of another size, differs everywhere.
struct PixelDifference {
    double over2, over8, over32;
};
PixelDifference Compare(const std::vector<u32>& a, const std::vector<u32>& b);

}  // namespace side
