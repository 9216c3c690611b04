/*
 * Draws a plan view of a track into an RGBA image with a small software rasteriser. Track_Picture
 * fits the scale and image size to the extent of the waypoints, then cuts the polygons of the
 * object's first layer into triangles. Triangle shades them and keeps the highest surface at a
 * pixel by means of the height buffer in Raster. Image and height buffer share one index, row
 * times width plus column, so both are sized before the first triangle. The marker dots come last
 * and ignore height, so a waypoint under a bridge still shows.
 */
#include "tools/trackmake/picture.h"

#include <algorithm>
#include <cmath>

namespace {

// In world units. Twice this is added on each side of the waypoints' extent, because the road
// reaches beyond the line they trace.
constexpr f32 kMargin = 20;

struct Raster {
    TrackImage image;
    // The height of the surface drawn last at each pixel; it starts at -1e9 so that the first
    // surface to reach a pixel wins.
    std::vector<f32> height;
    f32 left, top, scale;

    f32 Column(f32 x) const { return (x - left) * scale; }
    // Rows grow downwards while z grows upwards on the picture: with top 100 and scale 2, z = 90
    // falls on row 20.
    f32 Row(f32 z) const { return (top - z) * scale; }

    // Fills a square of 2 * radius + 1 pixels a side, testing each pixel against the image, so a
    // marker near the border is cut off there.
    void Dot(const f32 p[3], i32 radius, const u8 colour[3]) {
        const i32 cx = static_cast<i32>(Column(p[0])), cy = static_cast<i32>(Row(p[2]));
        for (i32 y = cy - radius; y <= cy + radius; ++y)
            for (i32 x = cx - radius; x <= cx + radius; ++x)
                if (x >= 0 && y >= 0 && x < image.width && y < image.height)
                    std::copy(colour, colour + 3, &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4]);
    }
};

// One triangle, its texture sampled at the nearest texel and shaded by how
// much it faces up and how high it lies.
void Triangle(Raster& r, const f32* p[3], const f32* uv[3], const TrackImage& texture) {
    const f32 e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const f32 e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const f32 n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const f32 length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A triangle without area has no normal, so the zero test must come before the division. The
    // other limit drops faces within about 3 degrees of upright.
    if (length == 0 || std::fabs(n[1]) / length < 0.05f) return;  // upright: not seen from above
    // Level ground at height 0 gets 0.55 + 0.45 = 1, a level deck at height 6 gets 1.09. Shades
    // above 1 are why the colour is capped at 255 below.
    const f32 shade = std::clamp(0.55f + 0.45f * std::fabs(n[1]) / length + 0.015f * (p[0][1] + p[1][1] + p[2][1]) / 3,
                                 0.0f, 1.25f);
    f32 x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = r.Column(p[i][0]);
        y[i] = r.Row(p[i][2]);
    }
    // Twice the signed area in pixels. The sign cancels in the weights, so triangles of either
    // winding are drawn.
    const f32 area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (area == 0) return;
    // The box round the triangle is clipped to the image; for one wholly outside, a first index
    // exceeds its last and the loops do nothing.
    const i32 x0 = std::max(0, static_cast<i32>(std::floor(std::min({x[0], x[1], x[2]}))));
    const i32 x1 = std::min(r.image.width - 1, static_cast<i32>(std::ceil(std::max({x[0], x[1], x[2]}))));
    const i32 y0 = std::max(0, static_cast<i32>(std::floor(std::min({y[0], y[1], y[2]}))));
    const i32 y1 = std::min(r.image.height - 1, static_cast<i32>(std::ceil(std::max({y[0], y[1], y[2]}))));
    for (i32 py = y0; py <= y1; ++py)
        for (i32 px = x0; px <= x1; ++px) {
            const f32 sx = static_cast<f32>(px) + 0.5f, sy = static_cast<f32>(py) + 0.5f;
            const f32 w1 = ((sx - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (sy - y[0])) / area;
            const f32 w2 = ((x[1] - x[0]) * (sy - y[0]) - (sx - x[0]) * (y[1] - y[0])) / area;
            const f32 w0 = 1 - w1 - w2;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            const std::size_t at = static_cast<std::size_t>(py) * r.image.width + px;
            const f32 h = w0 * p[0][1] + w1 * p[1][1] + w2 * p[2][1];
            // Equal heights pass, so of two surfaces in one plane the polygon later in the list
            // shows.
            if (h < r.height[at]) continue;
            r.height[at] = h;
            const f32 u = w0 * uv[0][0] + w1 * uv[1][0] + w2 * uv[2][0];
            const f32 v = w0 * uv[0][1] + w1 * uv[1][1] + w2 * uv[2][1];
            // The texture repeats: u = 2.25 and u = -0.75 both give 0.25. The remainder is needed
            // for the rows too, where a v fraction of 0 gives the full height and must wrap to row
            // 0.
            const i32 tx = static_cast<i32>(std::floor((u - std::floor(u)) * texture.width)) % texture.width;
            // v runs up; the texture's rows run down.
            const i32 ty = static_cast<i32>(std::floor((1 - (v - std::floor(v))) * texture.height)) % texture.height;
            const u8* texel = &texture.rgba[(static_cast<std::size_t>(ty) * texture.width + tx) * 4];
            for (int c = 0; c < 3; ++c)
                r.image.rgba[at * 4 + c] = static_cast<u8>(std::min(255.0f, texel[c] * shade));
            r.image.rgba[at * 4 + 3] = 255;
        }
}

}  // namespace

TrackImage Track_Picture(const LwodObject& object, const std::vector<TrackImage>& textures,
                         const TrackMarkers& markers, i32 size) {
    const LwodLayer& layer = object.layers.front();
    const std::size_t points = layer.points.size() / 3;
    std::vector<f32> uv(points * 2, 0.0f);
    for (const LwodMapEntry& e : layer.maps.front().entries) {
        uv[e.point * 2] = e.values[0];
        uv[e.point * 2 + 1] = e.values[1];
    }
    // The track's extent, without the wide ground around it.
    f32 low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
    for (const TrackMarker& m : markers.waypoints)
        for (int i = 0; i < 2; ++i) {
            low[i] = std::min(low[i], m.position[i * 2] - kMargin * 2);
            high[i] = std::max(high[i], m.position[i * 2] + kMargin * 2);
        }
    Raster r;
    // The longer side gets `size` pixels: an extent of 400 by 200 with size 800 gives scale 2 and
    // a picture of 800 by 400.
    r.scale = static_cast<f32>(size) / std::max(high[0] - low[0], high[1] - low[1]);
    r.left = low[0];
    r.top = high[1];
    r.image.width = std::max(1, static_cast<i32>((high[0] - low[0]) * r.scale));
    r.image.height = std::max(1, static_cast<i32>((high[1] - low[1]) * r.scale));
    r.image.rgba.assign(static_cast<std::size_t>(r.image.width) * r.image.height * 4, 0);
    r.height.assign(static_cast<std::size_t>(r.image.width) * r.image.height, -1e9f);
    for (const LwodPolygon& polygon : layer.polygons)
        for (std::size_t k = 1; k + 1 < polygon.points.size(); ++k) {
            const u32 corners[3] = {polygon.points[0], polygon.points[k], polygon.points[k + 1]};
            const f32* p[3];
            const f32* t[3];
            for (int i = 0; i < 3; ++i) {
                p[i] = &layer.points[corners[i] * 3];
                t[i] = &uv[corners[i] * 2];
            }
            // The polygon's surface number picks the texture, so `textures` must be in the order
            // of the object's surfaces.
            Triangle(r, p, t, textures[polygon.surface]);
        }
    const u8 yellow[3] = {255, 220, 0}, white[3] = {255, 255, 255}, blue[3] = {40, 90, 255};
    for (const TrackMarker& m : markers.waypoints) r.Dot(m.position, 1, yellow);
    for (const TrackMarker& m : markers.starts) r.Dot(m.position, 2, white);
    for (const TrackMarker& m : markers.cameras) r.Dot(m.position, 2, blue);
    return r.image;
}
