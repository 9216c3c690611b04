/*
 * Builds the track's geometry by sweeping a cross-section along the centre line. Strip asks a
 * function for two edge points at each section, adds a row of points between them and joins
 * neighbouring rows with quads, which Builder turns to face a given way. Track_Mesh lays the road,
 * kerbs, verges, walls and deck like this and adds single quads for the start line and the ground;
 * Track_MapMesh uses the same helpers on flattened sections. Track_TakeSurface works on a finished
 * mesh and moves polygons while leaving the points, so point numbers stay valid.
 */
#include "tools/trackmake/trackmesh.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Vec = std::array<f32, 3>;

// Slightly below zero, so that a road at height 0 lies above the ground and not in the same plane.
constexpr f32 kGroundHeight = -0.05f;
constexpr f32 kDeckDepth = 1.2f;
constexpr f32 kGroundMargin = 80.0f;
// Surface numbers in the order of kTrackSurfaces, from which Track_Mesh adds its surfaces; the two
// must change together.
constexpr u32 kRoad = 0, kKerb = 1, kVerge = 2, kWall = 3, kGround = 4, kStart = 5;

// A negative offset lies to the left. As `right` can have a vertical part, the edges of a banked
// section rise and fall with the offset, while the lift is straight up.
Vec Across(const TrackSection& s, f32 offset, f32 lift = 0) {
    return {s.centre[0] + s.right[0] * offset, s.centre[1] + s.right[1] * offset + lift,
            s.centre[2] + s.right[2] * offset};
}

// Adds points and polygons to a new layer of the object. It keeps a reference to that layer, so no
// further layer should be added to the object while a Builder is in use.
class Builder {
public:
    // `kind` and `name` give the one vertex map of the object: its uv map,
    // or the colour map of an unlit one (every point white).
    explicit Builder(LwodObject* object, const char* kind = "TXUV", const char* name = "uv")
        : layer_(object->layers.emplace_back()) {
        layer_.number = 0;
        layer_.maps.push_back({kind, name, {}});
    }

    // Makes a new point at each call, even where one already stands: a point has a single map
    // entry, and road and kerb need different uv values along their common edge.
    u32 Point(const Vec& p, f32 u, f32 v) {
        const u32 index = static_cast<u32>(layer_.points.size() / 3);
        layer_.points.insert(layer_.points.end(), p.begin(), p.end());
        if (layer_.maps[0].kind == "TXUV")
            layer_.maps[0].entries.push_back({index, -1, {u, v, 0, 0}});
        else
            layer_.maps[0].entries.push_back({index, -1, {1, 1, 1, 0}});
        return index;
    }

    // A quad whose front faces along `facing`.
    void Quad(u32 surface, std::array<u32, 4> corners, const Vec& facing) {
        // The normal comes from the first three corners, which therefore must not lie on one line.
        const Vec a = At(corners[0]), b = At(corners[1]), c = At(corners[2]);
        const Vec e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - b[0], c[1] - b[1], c[2] - b[2]};
        const Vec n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        // Callers need only go round the quad, in either direction. Corners (0,0,0), (1,0,0),
        // (1,0,1) give a normal of (0,-1,0), so a quad that should face up is reversed. Only the
        // sign counts, so `facing` need not have unit length.
        if (n[0] * facing[0] + n[1] * facing[1] + n[2] * facing[2] < 0) std::reverse(corners.begin(), corners.end());
        layer_.polygons.push_back({surface, {corners.begin(), corners.end()}});
    }

private:
    Vec At(u32 point) const {
        return {layer_.points[point * 3], layer_.points[point * 3 + 1], layer_.points[point * 3 + 2]};
    }
    LwodLayer& layer_;
};

// One strip along the whole track: per section the two edges that `edges`
// gives with their u values, and `columns` - 1 points evenly between them;
// v runs with the distance over `repeat`.
template <typename Edges>
void Strip(Builder& b, const std::vector<TrackSection>& sections, u32 surface, f32 repeat, const Edges& edges,
           const auto& facing, u32 columns = 1) {
    // Point numbers: rows[k] belongs to section k and holds columns + 1 of them.
    std::vector<std::vector<u32>> rows;
    for (const TrackSection& s : sections) {
        const auto [from, to, uFrom, uTo] = edges(s);
        // With a repeat of 12, a section at distance 30 gets v = 2.5, so the image keeps its
        // length whatever the spacing of the sections.
        const f32 v = s.distance / repeat;
        std::vector<u32>& row = rows.emplace_back();
        row.push_back(b.Point(from, uFrom, v));
        // A single column has no inner points; eight columns get seven, at 1/8 to 7/8 of the way
        // across.
        for (u32 c = 1; c < columns; ++c) {
            const f32 t = static_cast<f32>(c) / static_cast<f32>(columns);
            row.push_back(b.Point({from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t,
                                   from[2] + (to[2] - from[2]) * t},
                                  uFrom + (uTo - uFrom) * t, v));
        }
        row.push_back(b.Point(to, uTo, v));
    }
    // The last row is not joined to the first: a loop closes only if the sections end where they
    // began, which also lets v run on without a jump back to 0.
    for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
        const Vec f = facing(sections[k], sections[k + 1]);
        // A zero direction stands for a gap; the deck's underside uses it to leave out stretches
        // without a bridge.
        if (f[0] == 0 && f[1] == 0 && f[2] == 0) continue;
        for (u32 c = 0; c < columns; ++c)
            b.Quad(surface, {rows[k][c], rows[k][c + 1], rows[k + 1][c + 1], rows[k + 1][c]}, f);
    }
}

struct Edge {
    Vec from, to;
    f32 uFrom, uTo;
};

// A strip across the road at the start, `depth` either side of the line,
// `lift` above the road.
void StartLine(Builder& b, const TrackSection& start, u32 surface, f32 depth, f32 lift) {
    std::array<u32, 4> line;
    for (u32 corner = 0; corner < 4; ++corner) {
        // The corners go round the strip: left and right before the line, then right and left
        // after it. A road 10 wide with depth 1 gives 5 to each side and 1 either way along.
        const f32 side = corner == 0 || corner == 3 ? -1.0f : 1.0f, along = corner < 2 ? -depth : depth;
        Vec p = Across(start, side * start.width / 2, lift);
        // Moving along `forward` with its height keeps the strip parallel to a sloping road.
        for (int i = 0; i < 3; ++i) p[static_cast<std::size_t>(i)] += start.forward[i] * along;
        line[corner] = b.Point(p, side < 0 ? 0 : start.width / 8, along < 0 ? 0 : 1);
    }
    b.Quad(surface, line, {0, 1, 0});
}

}  // namespace

// For a road 10 wide this is 5 + 1.5 + 5 = 11.5, and 5 + 1.5 + 0.6 = 7.1 on a bridge. The verges
// and all wall faces take it from here, so they meet without gaps.
f32 Track_WallOffset(const TrackSection& s) {
    return s.width / 2 + kKerbWidth + (s.bridge ? kBridgeVergeWidth : kVergeWidth);
}

LwodObject Track_Mesh(const std::vector<TrackSection>& sections, const std::string& theme, u32 roadColumns) {
    LwodObject object;
    for (const char* name : kTrackSurfaces) {
        LwodSurface& surface = object.surfaces.emplace_back();
        surface.name = name;
        std::fill(std::begin(surface.colour), std::end(surface.colour), 1.0f);
        surface.images.push_back({"COLR", theme + name + ".png", "uv"});
    }
    Builder b(&object);
    const auto up = [](const TrackSection&, const TrackSection&) { return Vec{0, 1, 0}; };
    // Here u goes from 0 to 1 whatever the road's width, so the image stretches with the road
    // instead of repeating across it.
    Strip(b, sections, kRoad, 12, [](const TrackSection& s) {
        return Edge{Across(s, -s.width / 2), Across(s, s.width / 2), 0, 1};
    }, up, roadColumns);
    for (const f32 side : {-1.0f, 1.0f}) {
        // Offsets are multiplied by the side, so u runs outwards on both sides and the image is
        // mirrored between them.
        Strip(b, sections, kKerb, 3, [side](const TrackSection& s) {
            return Edge{Across(s, side * s.width / 2, 0.02f), Across(s, side * (s.width / 2 + kKerbWidth), 0.02f), 0, 1};
        }, up);
        Strip(b, sections, kVerge, 5, [side](const TrackSection& s) {
            const f32 inner = s.width / 2 + kKerbWidth, outer = Track_WallOffset(s);
            // Here u follows the width: 5 / 5 = 1 on an ordinary verge and 0.6 / 5 = 0.12 on a
            // bridge, which keeps the image's scale on the narrow strip.
            return Edge{Across(s, side * inner), Across(s, side * outer), 0, (outer - inner) / 5};
        }, up);
        // The wall: its inner face, its top and its outer face down to the
        // ground, or to the deck's underside on a bridge.
        const auto inward = [side](const TrackSection& s, const TrackSection&) {
            return Vec{-side * s.right[0], 0, -side * s.right[2]};
        };
        const auto outward = [side](const TrackSection& s, const TrackSection&) {
            return Vec{side * s.right[0], 0, side * s.right[2]};
        };
        Strip(b, sections, kWall, 4, [side](const TrackSection& s) {
            const f32 at = side * Track_WallOffset(s);
            return Edge{Across(s, at), Across(s, at, kWallHeight), 0, kWallHeight / 2};
        }, inward);
        Strip(b, sections, kWall, 4, [side](const TrackSection& s) {
            const f32 at = side * Track_WallOffset(s);
            return Edge{Across(s, at, kWallHeight), Across(s, at + side * kWallThickness, kWallHeight), 0,
                        kWallThickness / 2};
        }, up);
        Strip(b, sections, kWall, 4, [side](const TrackSection& s) {
            const Vec top = Across(s, side * (Track_WallOffset(s) + kWallThickness), kWallHeight);
            // Only the height is replaced, so the face drops straight down. A deck at height 6
            // ends it at 4.8; between a bridge section and an ordinary one the lower edge slopes
            // to the ground.
            const f32 bottom = s.bridge ? s.centre[1] - kDeckDepth : kGroundHeight;
            return Edge{top, {top[0], bottom, top[2]}, 0, (top[1] - bottom) / 2};
        }, outward);
    }
    // The deck's underside wherever a bridge begins, goes on or ends.
    Strip(b, sections, kWall, 4, [](const TrackSection& s) {
        const f32 at = Track_WallOffset(s) + kWallThickness;
        const f32 bottom = s.bridge ? s.centre[1] - kDeckDepth : kGroundHeight;
        const Vec left = Across(s, -at), right = Across(s, at);
        return Edge{{left[0], bottom, left[2]}, {right[0], bottom, right[2]}, 0, at};
    }, [](const TrackSection& s, const TrackSection& next) {
        // One bridge section of the two is enough, so the underside also covers the sloping pieces
        // at both ends of a bridge.
        return (s.bridge || next.bridge) ? Vec{0, -1, 0} : Vec{0, 0, 0};
    });
    // Lifted above the road so that the two do not share a plane.
    StartLine(b, sections.front(), kStart, 1, 0.03f);
    // The ground under it all.
    f32 low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
    for (const TrackSection& s : sections)
        for (int i = 0; i < 2; ++i) {
            // Only the centre line is measured, so the margin must also cover half the road, the
            // verge and the wall.
            low[i] = std::min(low[i], s.centre[i * 2]);
            high[i] = std::max(high[i], s.centre[i * 2]);
        }
    std::array<u32, 4> ground;
    for (u32 corner = 0; corner < 4; ++corner) {
        const f32 x = (corner == 0 || corner == 3 ? low[0] : high[0]) + (corner == 0 || corner == 3 ? -1 : 1) * kGroundMargin;
        const f32 z = (corner < 2 ? low[1] : high[1]) + (corner < 2 ? -1 : 1) * kGroundMargin;
        // The uv values come from world positions, one image to 10 units, so the ground's size
        // does not stretch it.
        ground[corner] = b.Point({x, kGroundHeight, z}, x / 10, z / 10);
    }
    b.Quad(kGround, ground, {0, 1, 0});
    return object;
}

LwodObject Track_MapMesh(const std::vector<TrackSection>& sections) {
    LwodObject object;
    object.surfaces.resize(2);
    object.surfaces[0].name = "MapRoad";
    object.surfaces[1].name = "MapStart";
    const f32 colours[2][3] = {{0.92f, 0.92f, 0.88f}, {0.9f, 0.1f, 0.1f}};
    for (std::size_t s = 0; s < 2; ++s) {
        std::copy(std::begin(colours[s]), std::end(colours[s]), object.surfaces[s].colour);
        // Must be the name given to the Builder below, which writes white for every point.
        object.surfaces[s].vertexColourMap = "white";
    }
    // Every other section is enough at the minimap's size; the map lies flat.
    std::vector<TrackSection> flat;
    // Steps by two, then by one near the end, so that the last section is kept and the ribbon is
    // not cut short: six sections give 0, 2, 4, 5 and five give 0, 2, 4.
    for (std::size_t k = 0; k < sections.size(); k += (k + 2 < sections.size() ? 2 : 1)) {
        TrackSection s = sections[k];
        s.centre[1] = 0;
        s.right[1] = 0;
        // Without its height a banked `right` is shorter than 1: (0.8, 0.6, 0) becomes (0.8, 0,
        // 0). Dividing by the length restores it, or the ribbon would narrow in banked bends.
        const f32 level = std::hypot(s.right[0], s.right[2]);
        s.right[0] /= level;
        s.right[2] /= level;
        s.width += 2 * kKerbWidth;
        flat.push_back(s);
    }
    Builder b(&object, "RGB ", "white");
    Strip(b, flat, 0, 1, [](const TrackSection& s) {
        return Edge{Across(s, -s.width / 2), Across(s, s.width / 2), 0, 1};
    }, [](const TrackSection&, const TrackSection&) { return Vec{0, 1, 0}; });
    StartLine(b, flat.front(), 1, 2, 0.05f);
    return object;
}

LwodObject Track_TakeSurface(LwodObject* mesh, const char* surface) {
    LwodObject taken;
    taken.surfaces = mesh->surfaces;
    // An unknown name leaves the index one past the last surface: no polygon matches, and the
    // result has none.
    u32 index = 0;
    while (index < mesh->surfaces.size() && mesh->surfaces[index].name != surface) ++index;
    for (LwodLayer& layer : mesh->layers) {
        // The layer is copied whole before its polygons are cleared, so the moved polygons find
        // their points and map entries under the old numbers.
        LwodLayer& out = taken.layers.emplace_back(layer);
        out.polygons.clear();
        std::vector<LwodPolygon> kept;
        // Both lists keep the polygons' order, and the mesh keeps points that only moved polygons
        // used.
        for (LwodPolygon& polygon : layer.polygons)
            (polygon.surface == index ? out.polygons : kept).push_back(polygon);
        layer.polygons = std::move(kept);
    }
    return taken;
}
