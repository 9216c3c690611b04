// LightWave objects converted into meshes: one geometry whose vertices are
// the distinct corners (position, normal, texture coordinates, colour) of
// the object's polygons, fanned into triangles, with a material per surface.
#include <algorithm>
#include <array>
#include <string>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/format.h"
#include "engine/assets/lwobject.h"
#include "engine/assets/mesh_internal.h"
#include "engine/assets/meshtexture.h"
#include "engine/core/datacache.h"
#include "engine/core/filesys.h"
#include "renderlib/plugin/collis/collis.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"

namespace {

constexpr u32 kNameCapacity = 260;
constexpr u32 kColourChannel = LwoId("COLR");

// Corners are compared and hashed as raw bytes, so a new member must not bring in padding and has
// to be filled for each corner. Values that differ only in their bits, such as 0.0 and -0.0, count
// as different corners, which costs an extra vertex but draws the same.
struct Corner {
    f32 position[3];
    f32 normal[3];
    f32 uv[2];
    Colour colour;
};

bool operator==(const Corner& a, const Corner& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Hashes the same bytes that operator== compares, so equal corners land in the same bucket.
// Leaving a member out of one but not the other would break the vertex sharing in Builder.
struct CornerHash {
    std::size_t operator()(const Corner& c) const {
        u64 h = 1469598103934665603ull;
        const auto* bytes = reinterpret_cast<const u8*>(&c);
        for (std::size_t i = 0; i < sizeof c; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};

// Texture coordinates of a uv map by point, an entry of the polygon's own
// corner winning over the point's general one.
class UvLookup {
public:
    // When a map lists the same point and polygon twice, the later entry replaces the earlier one.
    explicit UvLookup(const LwoUVMap& map) {
        for (u32 i = 0; i < map.count; ++i) {
            const LwoUVEntry& e = map.entries[i];
            entries_[Key(e.point, e.polygon)] = {e.u, e.v};
        }
    }
    // Tries the polygon's own entry first and then the general one. When neither exists it returns
    // false and leaves uv as the caller set it.
    bool Find(u32 point, u32 polygon, f32* uv) const {
        auto it = entries_.find(Key(point, static_cast<i32>(polygon)));
        if (it == entries_.end()) it = entries_.find(Key(point, -1));
        if (it == entries_.end()) return false;
        uv[0] = it->second.first;
        uv[1] = it->second.second;
        return true;
    }

private:
    // The point fills the upper 32 bits and polygon + 1 the lower ones, so the general entry
    // (polygon -1) gets 0 and cannot collide with a real polygon. Point 5 has the lower half 0 for
    // its general entry and 3 for its entry in polygon 2.
    static u64 Key(u32 point, i32 polygon) { return (u64{point} << 32) | static_cast<u32>(polygon + 1); }
    std::unordered_map<u64, std::pair<f32, f32>> entries_;
};

// Holds one reference to its material without a destructor to drop it; Mesh_ConvertLwo releases
// them all at its end. The material is null when it could not be created.
struct SurfaceMaterial {
    Material* material = nullptr;
    i32 colourBlock = -1;
    std::string surfaceText;  // "SEQ:..." and "ENV:..." effects
};

// The index of the surface's first colour texture block with an image.
i32 ColourBlock(const LwoSurface& surface) {
    for (u32 b = 0; b < surface.blockCount; ++b) {
        // A block without an image (clip below 0) is passed over, so the index found can be higher
        // than that of the first colour block.
        if (surface.blocks[b].channel == kColourChannel && surface.blocks[b].clip >= 0) return static_cast<i32>(b);
    }
    return -1;
}

// An image sequence's frames listed in a sequence file of the data cache;
// the surface text names it.
void WriteSequence(const LwoObject* object, u32 surface, u32 block, u32 frames, const char* meshName, char* text,
                   u32 capacity) {
    char sequenceName[kNameCapacity], path[kNameCapacity];
    Fmt_Print(sequenceName, sizeof sequenceName, "%s%u", meshName, surface);
    Cache_MakePath(path, sizeof path, sequenceName, 0, "seq");
    void* file = Fs_Open(path, "w");
    // Without the file the text stays empty, and the surface keeps the still image of its first
    // frame.
    if (!file) return;
    for (u32 f = 0; f < frames; ++f) {
        char image[kNameCapacity];
        if (LwoObject_GetBlockImageName(object, surface, block, f, image, sizeof image)) Fs_Printf(file, "%s\n", image);
    }
    Fs_Close(file);
    Fmt_Print(text, capacity, "SEQ:%s", path);
}

// Turns one surface into a material with its colour, texture and effect text. A picture that
// cannot be read is not fatal: the material then keeps the surface's plain colour.
SurfaceMaterial MakeMaterial(const LwoObject* object, u32 surface, const char* meshName) {
    const LwoSurface& s = object->surfaces[surface];
    SurfaceMaterial result;
    result.material = MaterialCreate();
    if (!result.material) return result;
    Material* material = result.material;
    // Transparency is turned round into opacity and clamped first, because a value outside 0 to 1
    // would not fit the byte. A transparency of 0.25 gives 0.75 * 255 = 191.25, stored as 191.
    const u8 alpha = static_cast<u8>(std::clamp(1.0f - s.transparency, 0.0f, 1.0f) * 255.0f);
    material->surfaceProps.diffuse = s.diffuse;
    material->color = RGBA{Colour_GetR(s.colour), Colour_GetG(s.colour), Colour_GetB(s.colour), alpha};

    char text[kNameCapacity] = "";
    result.colourBlock = ColourBlock(s);
    if (result.colourBlock >= 0) {
        const u32 block = static_cast<u32>(result.colourBlock);
        u32 frames = 1;
        LwoObject_GetBlockFrameCount(object, surface, block, &frames);
        char image[kNameCapacity];
        if (LwoObject_GetBlockImageName(object, surface, block, 0, image, sizeof image)) {
            if (Texture* texture = MeshTexture_Read(image)) {
                MeshTexture_SetFilter(texture, image);
                MaterialSetTexture(material, texture);
                TextureDestroy(texture);  // the material holds it
                // The geometry is created with GeometryModulateMaterialColor, so the surface
                // colour would tint the picture; white lets it through unchanged while alpha still
                // applies.
                material->color = RGBA{255, 255, 255, alpha};
            }
        }
        if (frames > 1) WriteSequence(object, surface, block, frames, meshName, text, sizeof text);
    }
    char reflection[kNameCapacity];
    f32 coefficient = 0.0f;
    if (LwoObject_GetReflectionImage(object, surface, reflection, sizeof reflection, &coefficient)) {
        char env[kNameCapacity];
        // Both effects share one text with "#" between them. A sequence with a reflection of 0.5
        // reads "SEQ:<path>#ENV:0.50|<image>", and without a sequence the text starts at "ENV:".
        // It is built in a second buffer because text is also one of the inputs.
        Fmt_Print(env, sizeof env, "%s%sENV:%.2f|%s", text, *text ? "#" : "", coefficient, reflection);
        Fmt_Copy(text, env);
    }
    result.surfaceText = text;
    return result;
}

// Gathers the vertices and triangles before the geometry exists, since GeometryCreate needs both
// counts up front. triangles and triangleSurfaces run in parallel: entry t of one belongs to entry
// t of the other.
struct Builder {
    std::vector<Corner> vertices;
    std::unordered_map<Corner, u16, CornerHash> index;
    std::vector<std::array<u16, 3>> triangles;
    std::vector<u32> triangleSurfaces;
    bool overflow = false;

    // Returns the index of an equal corner already stored, or appends a new one. Two triangles
    // sharing an edge share its vertices only when normal, texture coordinates and colour agree as
    // well as position.
    u16 Vertex(const Corner& corner) {
        auto it = index.find(corner);
        if (it != index.end()) return it->second;
        // Triangle indices are 16 bits wide, so the count is checked before the cast. The 0
        // returned here is only a filler: overflow makes Mesh_ConvertLwo drop the whole builder.
        if (vertices.size() >= static_cast<std::size_t>(MaxGeometryVertices)) {
            overflow = true;
            return 0;
        }
        const u16 i = static_cast<u16>(vertices.size());
        vertices.push_back(corner);
        index.emplace(corner, i);
        return i;
    }
};

// Collects everything that makes a vertex distinct for one polygon corner.
// LwoObject_ComputeNormals has to run before this, as the normals are read from the object.
Corner MakeCorner(const LwoObject* object, const std::vector<UvLookup>& uvs, u32 polygon, u32 corner, bool flip) {
    const LwoPolygon& p = object->polygons[polygon];
    const LwoSurface& s = object->surfaces[p.surface];
    Corner c{};
    const u32 point = object->indices[p.firstIndex + corner];
    LwoObject_GetCornerPosition(object, polygon, corner, c.position);
    LwoObject_GetCornerNormal(object, polygon, corner, c.normal);
    // The back of a two-sided polygon is lit from the other side, so its normals are reversed.
    // This also keeps front and back corners from being merged into one vertex.
    if (flip)
        for (f32& n : c.normal) n = -n;
    if (s.uvMap >= 0 && static_cast<u32>(s.uvMap) < uvs.size()) {
        // The result is not needed: a point missing from the map keeps the 0, 0 that the corner
        // was initialised with.
        uvs[static_cast<u32>(s.uvMap)].Find(point, polygon, c.uv);
    } else {
        LwoObject_GetPlanarUV(&s, kColourChannel, c.position, &c.uv[0], &c.uv[1]);
    }
    if (s.colourMap >= 0) {
        Colour colour = 0;
        // White leaves the material colour unchanged when the two are multiplied, so it stands in
        // wherever the map has no colour for this corner.
        c.colour = LwoObject_GetCornerColour(object, polygon, corner, &colour) ? colour : 0xFFFFFFFFu;
    } else {
        c.colour = 0xFFFFFFFFu;
    }
    return c;
}

void AddPolygons(const LwoObject* object, Builder& builder) {
    std::vector<UvLookup> uvs;
    // The lookups are built once per object and in map order, so a surface's uvMap number is also
    // the index into this list.
    for (u32 m = 0; m < object->uvMapCount; ++m) uvs.emplace_back(object->uvMaps[m]);
    for (u32 polygon = 0; polygon < object->polygonCount && !builder.overflow; ++polygon) {
        const LwoPolygon& p = object->polygons[polygon];
        // Points and lines have no area to draw, and a surface number out of range would index
        // past the object's surfaces and the material list.
        if (p.cornerCount < 3 || p.surface >= object->surfaceCount) continue;
        const bool twoSided = (object->surfaces[p.surface].flags & LWO_SURFACE_DOUBLE_SIDED) != 0;
        for (u32 side = 0; side < (twoSided ? 2u : 1u); ++side) {
            const bool back = side == 1;
            const u16 first = builder.Vertex(MakeCorner(object, uvs, polygon, 0, back));
            // Fans the polygon around its first corner, giving cornerCount - 2 triangles. A quad
            // becomes (0, 1, 2) and (0, 2, 3), and its back side (0, 2, 1) and (0, 3, 2), because
            // the swap reverses the winding. A fan covers convex polygons correctly.
            for (u32 c = 1; c + 1 < p.cornerCount; ++c) {
                u16 b = builder.Vertex(MakeCorner(object, uvs, polygon, c, back));
                u16 d = builder.Vertex(MakeCorner(object, uvs, polygon, c + 1, back));
                if (back) std::swap(b, d);
                builder.triangles.push_back({first, b, d});
                builder.triangleSurfaces.push_back(p.surface);
            }
        }
    }
}

// Copies the builder into a new geometry. Texture coordinates and vertex colours have storage only
// when their flags were given at creation, so the same two conditions guard the pointers and the
// writes.
Geometry* MakeGeometry(const Builder& builder, bool textured, bool prelit,
                       const std::vector<SurfaceMaterial>& materials) {
    // Vertex colours are the object's own lighting: such a geometry is not
    // lit again, which would wash its colours out to white.
    // Meshes are drawn as one joined strip per material, which the geometry
    // module builds when the geometry is unlocked: fewer indices to hand to
    // the device than a triangle list.
    u32 flags = GeometryTriStrip | GeometryPositions | GeometryNormals | GeometryModulateMaterialColor;
    if (textured) flags |= GeometryTextured;
    flags |= prelit ? GeometryPrelit : GeometryLight;
    Geometry* geometry = GeometryCreate(static_cast<i32>(builder.vertices.size()),
                                        static_cast<i32>(builder.triangles.size()), flags);
    if (!geometry) return nullptr;
    MorphTarget* target = GeometryGetMorphTarget(geometry, 0);
    Vector3* positions = MorphTargetGetVertices(target);
    Vector3* normals = MorphTargetGetVertexNormals(target);
    TexCoords* uvs = textured ? GeometryGetVertexTexCoords(geometry, 0) : nullptr;
    RGBA* colours = prelit ? GeometryGetPreLightColors(geometry) : nullptr;
    for (std::size_t i = 0; i < builder.vertices.size(); ++i) {
        const Corner& c = builder.vertices[i];
        positions[i] = Vector3{c.position[0], c.position[1], c.position[2]};
        normals[i] = Vector3{c.normal[0], c.normal[1], c.normal[2]};
        if (uvs) uvs[i] = TexCoords{c.uv[0], c.uv[1]};
        if (colours) {
            colours[i] = RGBA{Colour_GetR(c.colour), Colour_GetG(c.colour), Colour_GetB(c.colour), Colour_GetA(c.colour)};
        }
    }
    GeometryTriangle* triangles = GeometryGetTriangles(geometry);
    for (std::size_t t = 0; t < builder.triangles.size(); ++t) {
        const auto& v = builder.triangles[t];
        GeometryTriangleSetVertexIndices(geometry, &triangles[t], v[0], v[1], v[2]);
        // triangleSurfaces holds surface numbers, which index the materials directly because
        // Mesh_ConvertLwo makes one material per surface in the same order.
        GeometryTriangleSetMaterial(geometry, &triangles[t], materials[builder.triangleSurfaces[t]].material);
    }
    // Needs the finished positions. Mesh_RenderInstance later culls by this sphere, so one that is
    // too small would make meshes vanish at the screen's edge.
    MorphTargetCalcBoundingSphere(target, &target->boundingSphere);
    // Vertices, triangles and materials must all be in place here, since the strips are built from
    // them.
    if (!GeometryUnlock(geometry)) {
        GeometryDestroy(geometry);
        return nullptr;
    }
    // The tree over the triangles that line tests against the mesh walk; it
    // travels with the geometry into the mesh cache. Without it (out of
    // memory) every triangle is tested.
    CollisionGeometryBuildData(geometry);
    return geometry;
}

}  // namespace

// Runs the whole conversion: normals, polygons into the builder, a material per surface, then
// geometry, atomic and mesh record. Returns null for an object without surfaces, without usable
// triangles or with too many vertices. The object stays the caller's to free.
Mesh* Mesh_ConvertLwo(LwoObject* object, const char* name) {
    if (!object || object->surfaceCount == 0) return nullptr;
    LwoObject_ComputeNormals(object);
    Builder builder;
    AddPolygons(object, builder);
    std::vector<SurfaceMaterial> materials;
    bool textured = false, prelit = false;
    for (u32 s = 0; s < object->surfaceCount; ++s) {
        materials.push_back(MakeMaterial(object, s, name));
        textured = textured || materials.back().colourBlock >= 0;
        // One surface with a colour map makes the whole geometry prelit; corners of the other
        // surfaces then carry the white from MakeCorner.
        prelit = prelit || object->surfaces[s].colourMap >= 0;
    }
    Geometry* geometry = nullptr;
    if (!builder.overflow && !builder.triangles.empty()) geometry = MakeGeometry(builder, textured, prelit, materials);
    Mesh* mesh = nullptr;
    if (geometry) {
        // Surface texts go by the geometry's material index, as the cache
        // keeps them.
        const i32 count = GeometryGetNumMaterials(geometry);
        MeshMaterialRecord* record = Mesh_NewMaterialRecord(static_cast<u32>(count));
        Atomic* atomic = record ? AtomicCreate() : nullptr;
        // The mesh record is allocated last, so a failure only has the atomic and the material
        // record to undo.
        mesh = atomic ? Mesh_NewRecord(name) : nullptr;
        if (mesh) {
            // The geometry numbers materials in its own list, which need not follow the surface
            // order and lacks surfaces that no triangle uses. Matching by pointer finds the right
            // text for each entry.
            for (i32 i = 0; i < count; ++i) {
                for (const SurfaceMaterial& m : materials) {
                    if (m.material == GeometryGetMaterial(geometry, i)) {
                        Mesh_SetSurfaceText(record, static_cast<u32>(i), m.surfaceText.c_str());
                    }
                }
            }
            AtomicSetGeometry(atomic, geometry, 0);
            mesh->atomic = atomic;
            mesh->matAnim = record;
                } else {
            if (atomic) AtomicDestroy(atomic);
            Mesh_FreeMaterialRecord(record);
        }
        // Drops the creator's reference. On success the atomic holds its own and keeps the
        // geometry alive; on failure this frees it.
        GeometryDestroy(geometry);
    }
    for (const SurfaceMaterial& m : materials) {
        if (m.material) MaterialDestroy(m.material);  // the geometry holds the ones it uses
    }
    return mesh;
}
