#include "bench/side_exact.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace side {

namespace {

// A colour with channels 0..1.
struct Rgba {
    double r, g, b, a;
};

Rgba Unpack(u32 argb) {
    auto channel = [argb](int shift) { return static_cast<double>((argb >> shift) & 255) / 255.0; };
    return Rgba{channel(16), channel(8), channel(0), channel(24)};
}

// a where t is 0, b where t is 1.
Rgba Mix(const Rgba& a, const Rgba& b, double t) {
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

u32 ToByte(double c) { return static_cast<u32>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0)); }

// What a vertex carries to the pixels besides its position.
struct Attributes {
    Rgba color;
    double u, v;
    double fog;  // 1 keeps the colour, 0 gives the fog colour
};

// A vertex in clip space: depth 0..w in front of the camera.
struct ClipVertex {
    double x, y, z, w;
    Attributes at;
};

// A vertex on the screen: pixel centres on integers, depth z/w, and 1/w
// for perspective-correct interpolation.
struct ScreenVertex {
    double x, y, z, rhw;
    Attributes at;
};

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, double t) {
    auto mix = [t](double p, double q) { return p + (q - p) * t; };
    return ClipVertex{mix(a.x, b.x),
                      mix(a.y, b.y),
                      mix(a.z, b.z),
                      mix(a.w, b.w),
                      Attributes{Mix(a.at.color, b.at.color, t), mix(a.at.u, b.at.u), mix(a.at.v, b.at.v),
                                 mix(a.at.fog, b.at.fog)}};
}

using Matrix4 = double[4][4];

void ToDouble(const Matrix& m, Matrix4 out) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = m.m[i][j];
}

// Row vector p (with w = 1) times m.
void TransformPoint(const Matrix4 m, double x, double y, double z, double out[4]) {
    for (int j = 0; j < 4; ++j) out[j] = x * m[0][j] + y * m[1][j] + z * m[2][j] + m[3][j];
}

// The camera and the light for world batches. The world transform is the
// identity and the view only turns and moves, so lighting in world space
// gives the same dot products as in camera space.
struct Camera {
    Matrix4 view, viewProjection;
    double toLight[3];  // unit vector opposite the light's direction

    Camera() {
        Matrix4 projection;
        ToDouble(ViewMatrix(), view);
        ToDouble(ProjectionMatrix(), projection);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                viewProjection[i][j] = 0.0;
                for (int k = 0; k < 4; ++k) viewProjection[i][j] += view[i][k] * projection[k][j];
            }
        const double length = std::sqrt(kLightDirection[0] * kLightDirection[0] +
                                        kLightDirection[1] * kLightDirection[1] +
                                        kLightDirection[2] * kLightDirection[2]);
        for (int i = 0; i < 3; ++i) toLight[i] = -kLightDirection[i] / length;
    }
};

// Ambient material white, diffuse material from the vertex colour, no
// emissive or specular: the global ambient plus the vertex colour times the
// light for the part of the (unnormalised) normal facing it. Alpha is the
// vertex colour's.
Rgba Light(const Camera& camera, const Vertex& v) {
    const Rgba ambient = Unpack(kAmbient), diffuse = Unpack(v.color);
    const double facing = std::max(0.0, v.nx * camera.toLight[0] + v.ny * camera.toLight[1] + v.nz * camera.toLight[2]);
    auto channel = [facing](double a, double d, double light) { return std::min(1.0, a + d * light * facing); };
    return Rgba{channel(ambient.r, diffuse.r, kLightDiffuse[0]), channel(ambient.g, diffuse.g, kLightDiffuse[1]),
                channel(ambient.b, diffuse.b, kLightDiffuse[2]), diffuse.a};
}

// Linear fog on the camera-space depth, worked out at the vertex.
double Fog(double cameraZ) { return std::clamp((kFogEnd - cameraZ) / (kFogEnd - kFogStart), 0.0, 1.0); }

ClipVertex WorldVertex(const Camera& camera, const Batch& b, const Vertex& v) {
    double clip[4], eye[4];
    TransformPoint(camera.viewProjection, v.x, v.y, v.z, clip);
    TransformPoint(camera.view, v.x, v.y, v.z, eye);
    const Rgba color = b.lit ? Light(camera, v) : Unpack(v.color);
    return ClipVertex{clip[0], clip[1], clip[2], clip[3], Attributes{color, v.u, v.v, b.fog ? Fog(eye[2]) : 1.0}};
}

// Keeps the part of a convex polygon where distance() >= 0. The point on
// a crossing edge is always found from its inside end, so two triangles
// sharing the edge get the very same point.
template <typename Distance>
std::vector<ClipVertex> ClipPolygon(const std::vector<ClipVertex>& in, Distance distance) {
    std::vector<ClipVertex> out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % in.size()];
        const double da = distance(a), db = distance(b);
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0))
            out.push_back(da >= 0 ? Lerp(a, b, da / (da - db)) : Lerp(b, a, db / (db - da)));
    }
    return out;
}

// Viewport 0, 0, width, height with depth 0..1: clip x = -w lands on the
// centre of the leftmost pixel column.
ScreenVertex ToScreen(const ClipVertex& c) {
    const double rhw = 1.0 / c.w;
    return ScreenVertex{(c.x * rhw + 1.0) * 0.5 * kWidth, (1.0 - c.y * rhw) * 0.5 * kHeight, c.z * rhw, rhw, c.at};
}

struct Texture {
    std::vector<std::vector<u32>> levels;
    Texture() {
        for (u32 l = 0; l < TextureLevels(); ++l) levels.push_back(TextureLevel(l));
    }
};

// Level l at texel coordinates (u, v) * size, texel centres at half
// texels, wrapping.
Rgba Bilinear(const Texture& texture, u32 level, double u, double v) {
    const long size = static_cast<long>(kTextureSize >> level);
    const double x = u * size - 0.5, y = v * size - 0.5;
    const double x0 = std::floor(x), y0 = std::floor(y);
    const double fx = x - x0, fy = y - y0;
    auto texel = [&](double tx, double ty) {
        const long wx = ((static_cast<long>(tx) % size) + size) % size;
        const long wy = ((static_cast<long>(ty) % size) + size) % size;
        return Unpack(texture.levels[level][wy * size + wx]);
    };
    return Mix(Mix(texel(x0, y0), texel(x0 + 1, y0), fx), Mix(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), fx), fy);
}

// lod: log2 of texels of level 0 per pixel. The magnification and
// minification filters are both bilinear, so only the mip filter decides:
// point takes the nearest level (halves rounded up), linear blends the two
// around lod.
Rgba Sample(const Texture& texture, Filter filter, double u, double v, double lod) {
    const double top = static_cast<double>(TextureLevels() - 1);
    if (filter == Filter::Linear || !(lod > 0.0)) return Bilinear(texture, 0, u, v);
    const double d = std::min(lod, top);
    if (filter == Filter::LinearMipPoint) return Bilinear(texture, static_cast<u32>(std::floor(d + 0.5)), u, v);
    const double level = std::floor(d);
    if (level >= top) return Bilinear(texture, static_cast<u32>(top), u, v);
    const u32 l = static_cast<u32>(level);
    return Mix(Bilinear(texture, l, u, v), Bilinear(texture, l + 1, u, v), d - level);
}

struct Point {
    double x, y;
};

// Twice the signed area of (a, b, p). It comes out exactly negated when the
// edge is walked the other way round, so two triangles sharing an edge
// never both cover, or both miss, a pixel centre on it.
double Edge(Point a, Point b, double px, double py) {
    const bool swap = b.x < a.x || (b.x == a.x && b.y < a.y);
    if (swap) std::swap(a, b);
    const double e = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    return swap ? -e : e;
}

struct Frame {
    std::vector<u32> pixels;
    std::vector<double> depth;
};

class Rasterizer {
public:
    Rasterizer(const Batch& batch, const Texture& texture, Frame& frame)
        : batch_(batch), texture_(texture), frame_(frame) {}

    // flat: the colour of the whole triangle, or null to interpolate.
    void Triangle(ScreenVertex a, ScreenVertex b, ScreenVertex c, const Rgba* flat) {
        double area = Edge(P(a), P(b), c.x, c.y);
        if (area == 0.0) return;
        if (area < 0.0) {
            std::swap(b, c);
            area = -area;
        }
        // Edge i is opposite vertex i; inside, all three are positive.
        const ScreenVertex* v[3] = {&a, &b, &c};
        Point from[3], to[3];
        bool topLeft[3];
        double dldx[3], dldy[3];  // how each barycentric weight steps
        for (int i = 0; i < 3; ++i) {
            from[i] = P(*v[(i + 1) % 3]);
            to[i] = P(*v[(i + 2) % 3]);
            const double dx = to[i].x - from[i].x, dy = to[i].y - from[i].y;
            // Screen y grows downwards: a top edge runs to the right, a left
            // edge runs upwards.
            topLeft[i] = dy < 0.0 || (dy == 0.0 && dx > 0.0);
            dldx[i] = -dy / area;
            dldy[i] = dx / area;
        }
        const int x0 = std::max(0, static_cast<int>(std::ceil(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(kWidth - 1, static_cast<int>(std::floor(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::ceil(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(kHeight - 1, static_cast<int>(std::floor(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                double l[3];
                bool inside = true;
                for (int i = 0; i < 3 && inside; ++i) {
                    const double e = Edge(from[i], to[i], x, y);
                    inside = e > 0.0 || (e == 0.0 && topLeft[i]);
                    l[i] = e / area;
                }
                if (inside) Pixel(x, y, v, l, dldx, dldy, flat);
            }
    }

private:
    static Point P(const ScreenVertex& v) { return Point{v.x, v.y}; }

    void Pixel(int x, int y, const ScreenVertex* const v[3], const double l[3], const double dldx[3],
               const double dldy[3], const Rgba* flat) {
        const std::size_t at = static_cast<std::size_t>(y) * kWidth + x;
        double z = 0.0;
        for (int i = 0; i < 3; ++i) z += l[i] * v[i]->z;
        if (batch_.depth) {
            if (!(z <= frame_.depth[at])) return;
            frame_.depth[at] = z;
        }

        // Perspective-correct: each attribute over w and 1/w itself step
        // linearly across the screen.
        double q = 0.0, qx = 0.0, qy = 0.0;
        for (int i = 0; i < 3; ++i) {
            q += l[i] * v[i]->rhw;
            qx += dldx[i] * v[i]->rhw;
            qy += dldy[i] * v[i]->rhw;
        }
        auto attribute = [&](auto of) {
            double s = 0.0;
            for (int i = 0; i < 3; ++i) s += l[i] * v[i]->rhw * of(v[i]->at);
            return s / q;
        };
        // d(s/q)/dx = (ds/dx - (s/q) dq/dx) / q, and the same along y.
        auto slope = [&](auto of, double value, const double dl[3], double dq) {
            double s = 0.0;
            for (int i = 0; i < 3; ++i) s += dl[i] * v[i]->rhw * of(v[i]->at);
            return (s - value * dq) / q;
        };

        Rgba color = flat ? *flat
                          : Rgba{attribute([](const Attributes& a) { return a.color.r; }),
                                 attribute([](const Attributes& a) { return a.color.g; }),
                                 attribute([](const Attributes& a) { return a.color.b; }),
                                 attribute([](const Attributes& a) { return a.color.a; })};
        if (batch_.filter != Filter::None) {
            auto U = [](const Attributes& a) { return a.u; };
            auto V = [](const Attributes& a) { return a.v; };
            const double u = attribute(U), tv = attribute(V);
            // Hardware may estimate the level of detail from a 2 x 2 block
            // of pixels; here it comes from the exact derivatives at the
            // pixel centre: log2 of the longer of the two screen steps, in
            // texels of level 0.
            const double size = kTextureSize;
            const double along = std::hypot(slope(U, u, dldx, qx), slope(V, tv, dldx, qx)) * size;
            const double down = std::hypot(slope(U, u, dldy, qy), slope(V, tv, dldy, qy)) * size;
            const Rgba t = Sample(texture_, batch_.filter, u, tv, std::log2(std::max(along, down)));
            color = Rgba{color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a};
        }
        if (batch_.fog) {
            const double f = attribute([](const Attributes& a) { return a.fog; });
            const Rgba fogged = Mix(Unpack(kFogColor), color, f);
            color = Rgba{fogged.r, fogged.g, fogged.b, color.a};
        }
        if (batch_.blend) color = Mix(Unpack(frame_.pixels[at]), color, color.a);
        frame_.pixels[at] = 0xFF000000u | ToByte(color.r) << 16 | ToByte(color.g) << 8 | ToByte(color.b);
    }

    const Batch& batch_;
    const Texture& texture_;
    Frame& frame_;
};

void DrawBatch(const Camera& camera, const Texture& texture, const Batch& b, Frame& frame) {
    Rasterizer raster(b, texture, frame);
    for (std::size_t t = 0; t + 2 < b.indices.size(); t += 3) {
        const Vertex* v[3] = {&b.vertices[b.indices[t]], &b.vertices[b.indices[t + 1]], &b.vertices[b.indices[t + 2]]};
        // Flat shading takes the first vertex's colour.
        const Rgba first = Unpack(v[0]->color);
        const Rgba* flat = b.flat ? &first : nullptr;
        if (b.screen) {
            auto screen = [](const Vertex& s) {
                return ScreenVertex{s.x, s.y, s.z, 1.0, Attributes{Unpack(s.color), s.u, s.v, 1.0}};
            };
            raster.Triangle(screen(*v[0]), screen(*v[1]), screen(*v[2]), flat);
            continue;
        }
        // Clipped to the near and far planes; the sides need no clipping,
        // as only pixels inside the screen are visited.
        std::vector<ClipVertex> polygon = {WorldVertex(camera, b, *v[0]), WorldVertex(camera, b, *v[1]),
                                           WorldVertex(camera, b, *v[2])};
        polygon = ClipPolygon(polygon, [](const ClipVertex& c) { return c.z; });
        polygon = ClipPolygon(polygon, [](const ClipVertex& c) { return c.w - c.z; });
        for (std::size_t i = 1; i + 1 < polygon.size(); ++i)
            raster.Triangle(ToScreen(polygon[0]), ToScreen(polygon[i]), ToScreen(polygon[i + 1]), flat);
    }
}

}  // namespace

std::vector<u32> ExactPicture(const Scene& scene) {
    static const Camera camera;
    static const Texture texture;
    Frame frame{std::vector<u32>(static_cast<std::size_t>(kWidth) * kHeight, kClearColor),
                std::vector<double>(static_cast<std::size_t>(kWidth) * kHeight, 1.0)};
    for (const Batch& b : scene.batches) DrawBatch(camera, texture, b, frame);
    return frame.pixels;
}

}  // namespace side
