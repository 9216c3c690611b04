/*
 * Builds the benchmark's input in memory: triangle batches grouped into named scenes, a fixed
 * camera and projection, and the mip levels of a checker texture; it also measures how far two
 * finished pictures differ. Scenes assembles its batches from the local builders, which set the
 * states they need and leave the rest at the defaults of Batch. The random numbers start from a
 * constant seed, so repeated calls give the same geometry. Indices are 16 bits wide, so a batch
 * must stay within 65,536 vertices.
 */
#include "bench/side_scenes.h"

#include <cmath>
#include <cstdlib>

namespace side {

namespace {

// A small fixed generator, so every run draws the same triangles.
struct Random {
    u32 state = 12345;
    u32 Next() {
        // The product wraps at 32 bits, which is the generator's modulus. The low bits of such a
        // sequence repeat after few steps, so the lowest eight are dropped.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    f32 Range(f32 lo, f32 hi) { return lo + (hi - lo) * static_cast<f32>(Next() & 0xFFFF) / 65535.0f; }
};

// Corners go in as top left, top right, bottom left, bottom right, and both triangles run
// clockwise on screen. base offsets the indices past the vertices already there: a second quad
// uses 4 to 7.
void AddQuad(Batch& b, f32 x, f32 y, f32 w, f32 h, u32 color) {
    const u16 base = static_cast<u16>(b.vertices.size());
    b.vertices.push_back(Vertex{x, y, 0, 0, 0, 0, color, 0, 0});
    b.vertices.push_back(Vertex{x + w, y, 0, 0, 0, 0, color, 1, 0});
    b.vertices.push_back(Vertex{x, y + h, 0, 0, 0, 0, color, 0, 1});
    b.vertices.push_back(Vertex{x + w, y + h, 0, 0, 0, 0, color, 1, 1});
    const u16 quad[6] = {base, static_cast<u16>(base + 1), static_cast<u16>(base + 2),
                         static_cast<u16>(base + 2), static_cast<u16>(base + 1), static_cast<u16>(base + 3)};
    b.indices.insert(b.indices.end(), quad, quad + 6);
}

// Screen triangles about size pixels across, flat or with a colour and a
// depth at each corner.
Batch ScreenTriangles(u32 count, f32 size, bool gouraud) {
    Batch b;
    b.screen = true;
    b.flat = !gouraud;
    b.depth = gouraud;
    Random r;
    for (u32 i = 0; i < count; ++i) {
        // A corner lies up to size pixels from the centre on either axis, so triangles near a
        // border can reach off screen, and their winding is random.
        const f32 cx = r.Range(0, kWidth), cy = r.Range(0, kHeight);
        const u32 flatColor = 0xFF000000u | (r.Next() & 0xFFFFFF);
        for (int k = 0; k < 3; ++k) {
            const u32 color = gouraud ? 0xFF000000u | (r.Next() & 0xFFFFFF) : flatColor;
            const f32 z = gouraud ? r.Range(0.05f, 0.95f) : 0.0f;
            b.indices.push_back(static_cast<u16>(b.vertices.size()));
            b.vertices.push_back(
                Vertex{cx + r.Range(-size, size), cy + r.Range(-size, size), z, 0, 0, 0, color, 0, 0});
        }
    }
    return b;
}

// A floor of 80 x 80 units in 32 x 32 quads below the camera, 16 texture
// repeats across.
Batch Floor(Filter filter) {
    Batch b;
    b.depth = true;
    b.filter = filter;
    constexpr u32 n = 32;
    for (u32 j = 0; j <= n; ++j)
        for (u32 i = 0; i <= n; ++i) {
            const f32 s = static_cast<f32>(i) / n, t = static_cast<f32>(j) / n;
            // At j = 32 z reaches 81, which the camera sees at a depth of about 75.5, still inside
            // the far plane of 80.
            b.vertices.push_back(Vertex{(s - 0.5f) * 80.0f, 0.0f, 1.0f + t * 80.0f, 0, 1, 0, 0xFFFFFFFFu, s * 16, t * 16});
        }
    for (u32 j = 0; j < n; ++j)
        for (u32 i = 0; i < n; ++i) {
            const u16 a = static_cast<u16>(j * (n + 1) + i), c = static_cast<u16>(a + n + 1);
            const u16 quad[6] = {a, c, static_cast<u16>(a + 1), static_cast<u16>(a + 1), c, static_cast<u16>(c + 1)};
            b.indices.insert(b.indices.end(), quad, quad + 6);
        }
    return b;
}

f32 Height(f32 x, f32 z) { return 1.5f * std::sin(x * 0.35f) * std::cos(z * 0.27f) + 0.6f * std::sin(z * 0.9f + x * 0.2f); }

// A 60 x 60 unit rolling terrain of 2 x 150 x 100 = 30,000 lit, textured,
// fogged triangles.
Batch Terrain() {
    constexpr u32 nx = 150, nz = 100;
    Batch b;
    b.depth = b.lit = b.fog = true;
    b.filter = Filter::LinearMipPoint;
    const f32 size = 60.0f, e = 0.05f;
    for (u32 j = 0; j <= nz; ++j)
        for (u32 i = 0; i <= nx; ++i) {
            const f32 x = (static_cast<f32>(i) / nx - 0.5f) * size, z = static_cast<f32>(j) / nz * size + 1.0f;
            // Central differences give the slopes along x and z; the normal of a height field is
            // (-dx, 1, -dz), which inv scales to unit length.
            const f32 dx = (Height(x + e, z) - Height(x - e, z)) / (2 * e);
            const f32 dz = (Height(x, z + e) - Height(x, z - e)) / (2 * e);
            const f32 inv = 1.0f / std::sqrt(dx * dx + 1 + dz * dz);
            // Red and green stay within 160 to 255, so neither carries into the next channel.
            const u32 shade = 0xFF000000u | ((160 + (i * 7) % 96) << 16) | ((160 + (j * 5) % 96) << 8) | 200;
            b.vertices.push_back(Vertex{x, Height(x, z), z, -dx * inv, inv, -dz * inv, shade, i / 8.0f, j / 8.0f});
        }
    for (u32 j = 0; j < nz; ++j)
        for (u32 i = 0; i < nx; ++i) {
            const u16 a = static_cast<u16>(j * (nx + 1) + i), c = static_cast<u16>(a + nx + 1);
            const u16 quad[6] = {a, c, static_cast<u16>(a + 1), static_cast<u16>(a + 1), c, static_cast<u16>(c + 1)};
            b.indices.insert(b.indices.end(), quad, quad + 6);
        }
    return b;
}

// An empty batch for AddQuad to fill. Depth stays off, so overlapping quads blend in the order
// they were added.
Batch BlendedQuads() {
    Batch b;
    b.screen = b.blend = true;
    b.filter = Filter::Linear;
    return b;
}

}  // namespace

std::vector<Scene> Scenes() {
    std::vector<Scene> scenes;
    scenes.push_back(Scene{"a_flat", {ScreenTriangles(4000, 30.0f, false)}});
    scenes.push_back(Scene{"b_gouraud_depth", {ScreenTriangles(4000, 30.0f, true)}});
    scenes.push_back(Scene{"c_bilinear_mip", {Floor(Filter::LinearMipPoint)}});
    scenes.push_back(Scene{"c_trilinear", {Floor(Filter::LinearMipLinear)}});
    scenes.push_back(Scene{"d_lit_textured_fog", {Terrain()}});

    Batch layers = BlendedQuads();
    // Each layer is 4 x 4 quads of 160 x 120, exactly the screen. The subtraction darkens the
    // colour from FFFFFF to 9F9F9F and never borrows from the alpha byte, which stays 0x60.
    for (int layer = 0; layer < 4; ++layer)
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                AddQuad(layers, i * 160.0f, j * 120.0f, 160.0f, 120.0f, 0x60FFFFFFu - 0x00202020u * layer);
    scenes.push_back(Scene{"e_blended_quads", {layers}});

    // The terrain under 200 HUD and particle quads of 48 x 48 pixels.
    Batch hud = BlendedQuads();
    // The remainders keep each quad wholly on screen: i = 7 lands at x = 679 % 592 = 87, y = 371.
    for (int i = 0; i < 200; ++i)
        AddQuad(hud, static_cast<f32>((i * 97) % (kWidth - 48)), static_cast<f32>((i * 53) % (kHeight - 48)), 48, 48,
                0x80FFFFFFu);
    scenes.push_back(Scene{"f_race_frame", {Terrain(), hud}});
    return scenes;
}

// Camera 6 units up, pitched down by 0.45 radians.
Matrix ViewMatrix() {
    const f32 c = std::cos(0.45f), s = std::sin(0.45f), height = 6.0f;
    Matrix v{};
    v.m[0][0] = v.m[3][3] = 1.0f;
    v.m[1][1] = c;
    v.m[2][1] = s;
    v.m[1][2] = -s;
    v.m[2][2] = c;
    // The last row is the camera position (0, height, 0) rotated and negated, so that point lands
    // on the view origin.
    v.m[3][1] = -height * c;
    v.m[3][2] = height * s;
    return v;
}

// 60 degrees vertically, near 0.5, far 80.
Matrix ProjectionMatrix() {
    const f32 n = 0.5f, f = 80.0f, cot = 1.0f / std::tan(0.5236f), aspect = static_cast<f32>(kWidth) / kHeight;
    Matrix p{};
    p.m[0][0] = cot / aspect;
    p.m[1][1] = cot;
    // With w equal to the view depth, the near plane gives 0 and the far plane 1 after the divide
    // by w.
    p.m[2][2] = f / (f - n);
    p.m[2][3] = 1.0f;
    p.m[3][2] = -n * f / (f - n);
    return p;
}

u32 TextureLevels() {
    u32 n = 0;
    for (u32 s = kTextureSize; s > 0; s /= 2) ++n;
    return n;
}

// Each level is the checker at its own size, so mip selection shows as
// blur rather than colour.
std::vector<u32> TextureLevel(u32 level) {
    const u32 size = kTextureSize >> level;
    std::vector<u32> texels(size * size);
    for (u32 y = 0; y < size; ++y)
        for (u32 x = 0; x < size; ++x) {
            // Scales the texel back to level 0 before finding its 32-texel cell: at level 3, x = 5
            // becomes 40 and falls in cell 1.
            const u32 cx = x * kTextureSize / size / 32, cy = y * kTextureSize / size / 32;
            texels[y * size + x] = ((cx ^ cy) & 1) ? 0xFFE0C090u : 0xC0608040u;
        }
    return texels;
}

// Alpha is left out, as the shifts stop at 16. The counts nest: a worst difference of 10 adds to
// over2 and over8 but not to over32.
PixelDifference Compare(const std::vector<u32>& a, const std::vector<u32>& b) {
    if (a.empty() || a.size() != b.size()) return PixelDifference{1.0, 1.0, 1.0};
    u32 over[3] = {};
    for (std::size_t i = 0; i < a.size(); ++i) {
        int worst = 0;
        for (int c = 0; c < 24; c += 8) {
            const int d = std::abs(static_cast<int>((a[i] >> c) & 255) - static_cast<int>((b[i] >> c) & 255));
            worst = d > worst ? d : worst;
        }
        over[0] += worst > 2;
        over[1] += worst > 8;
        over[2] += worst > 32;
    }
    const double n = static_cast<double>(a.size());
    return PixelDifference{over[0] / n, over[1] / n, over[2] / n};
}

}  // namespace side
