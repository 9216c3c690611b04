/*
 * Creates, shares, edits and destroys geometries and builds their meshes. A geometry is one block
 * holding the struct, plugin data and the colour, texture coordinate and triangle arrays, plus a
 * second block for its morph targets, which is replaced whenever targets are added. Its life is
 * governed by a reference count that starts at 1. Editing polygons runs from GeometryLock, which
 * drops the mesh, through the triangle setters to GeometryUnlock, which checks the triangles and
 * builds a new mesh from them.
 */
#include "renderlib/world/geometry.h"

#include <cmath>
#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/src/plcore/resource.h"
#include "renderlib/world/mesh.h"
#include "renderlib/world/meshkeys.h"
#include "renderlib/world/tristrip.h"
#include "renderlib/world/worldids.h"

namespace {

constexpr u32 StoredFlagsMask = 0x7B;

PluginRegistry geometryRegistry = PluginRegistryMake(static_cast<i32>(sizeof(Geometry)));
i32 geometryModuleOpenCount = 0;

u8* Bytes(void* pointer) { return static_cast<u8*>(pointer); }

// Bytes one target needs, record and arrays together. With 10 vertices, normals and 12-byte
// vectors that is the record plus 2 * 12 * 10 = 240 bytes; a native geometry has records only.
std::size_t MorphTargetBytes(const Geometry* geometry) {
    if (geometry->flags & GeometryNative) return sizeof(MorphTarget);
    const std::size_t arrays = (geometry->flags & GeometryNormals) ? 2 : 1;
    return sizeof(MorphTarget) + arrays * sizeof(Vector3) * static_cast<std::size_t>(geometry->numVertices);
}

// Points every target at its arrays, laid out after all the records.
void LayOutMorphTargets(Geometry* geometry) {
    const bool hasArrays = !(geometry->flags & GeometryNative) && geometry->numVertices > 0;
    const std::size_t n = static_cast<std::size_t>(geometry->numVertices);
    // The arrays follow the last record, target by target. Two targets of 10 vertices with normals
    // put the first target's vertices at vector 0 and normals at 10, and the second's at 20 and
    // 30. The pointers are absolute, so this must run again whenever the block moves.
    auto* next = reinterpret_cast<Vector3*>(geometry->morphTarget + geometry->numMorphTargets);
    for (i32 i = 0; i < geometry->numMorphTargets; ++i) {
        MorphTarget* target = &geometry->morphTarget[i];
        target->verts = nullptr;
        target->normals = nullptr;
        if (!hasArrays) continue;
        target->verts = next;
        next += n;
        if (geometry->flags & GeometryNormals) {
            target->normals = next;
            next += n;
        }
    }
}

}  // namespace

Geometry* GeometryCreate(i32 numVertices, i32 numTriangles, u32 formatFlags) {
    if (geometryModuleOpenCount == 0 || numVertices < 0 || numTriangles < 0) return nullptr;
    if (numVertices > MaxGeometryVertices) {
        ErrorReport(GeometryModuleId, ErrTooManyVerticesInGeometry, numVertices);
        return nullptr;
    }
    const i32 sets = GeometryTexCoordSetCount(formatFlags);
    if (sets > MaxTexCoordSets) {
        ErrorReport(CoreModuleId, ErrInvalidEnum, sets);
        return nullptr;
    }
    u32 flags = (formatFlags & GeometryKeptFlagsMask) | (formatFlags & StoredFlagsMask);
    // The texture flags follow from the number of sets: one set adds the first flag, two or more
    // add the second, and no sets add neither.
    if (sets == 1) flags |= GeometryTextured;
    if (sets >= 2) flags |= GeometryTextured2;

    const std::size_t n = static_cast<std::size_t>(numVertices);
    std::size_t bytes = static_cast<std::size_t>(geometryRegistry.sizeOfStruct);
    const bool native = (flags & GeometryNative) != 0;
    // A native geometry keeps its counts but gets no arrays, so its colour, texture coordinate and
    // triangle pointers stay null.
    if (!native) {
        if (flags & GeometryPrelit) bytes += sizeof(RGBA) * n;
        bytes += sizeof(TexCoords) * n * static_cast<std::size_t>(sets);
        bytes += sizeof(GeometryTriangle) * static_cast<std::size_t>(numTriangles);
    }
    auto* geometry = static_cast<Geometry*>(engineInstance->memoryFuncs.alloc(bytes));
    if (!geometry) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
        return nullptr;
    }
    // Clears the struct and plugin data only. The colours and texture coordinates behind them are
    // not cleared here and are for the creator to fill.
    std::memset(geometry, 0, static_cast<std::size_t>(geometryRegistry.sizeOfStruct));
    geometry->type = GeometryObjectType;
    geometry->flags = flags;
    geometry->refCount = 1;
    geometry->numTriangles = numTriangles;
    geometry->numVertices = numVertices;
    geometry->numTexCoordSets = sets;
    MaterialListInitialize(&geometry->matList);

    if (!native) {
        // The pointers are handed out in the same order in which the sizes were added above:
        // colours, each texture coordinate set, triangles. A change to one part needs the same
        // change in the other, or the arrays overrun the block.
        u8* next = Bytes(geometry) + geometryRegistry.sizeOfStruct;
        if (numVertices != 0) {
            if (flags & GeometryPrelit) {
                geometry->preLitLum = reinterpret_cast<RGBA*>(next);
                next += sizeof(RGBA) * n;
            }
            for (i32 set = 0; set < sets; ++set) {
                geometry->texCoords[set] = reinterpret_cast<TexCoords*>(next);
                next += sizeof(TexCoords) * n;
            }
        }
        if (numTriangles != 0) {
            geometry->triangles = reinterpret_cast<GeometryTriangle*>(next);
            // Until they are set, triangles name vertex 0 three times and no material, a state
            // GeometryTrianglesInRange can recognise.
            for (i32 i = 0; i < numTriangles; ++i)
                geometry->triangles[i] = GeometryTriangle{{0, 0, 0}, NoMaterialIndex};
        }
    }
    // Every geometry starts with one morph target. Plugins are initialised only if that worked,
    // and on either failure the two blocks and the material list are given back.
    if (GeometryAddMorphTarget(geometry) < 0 || !PluginRegistryInitObject(&geometryRegistry, geometry)) {
        if (geometry->morphTarget) engineInstance->memoryFuncs.free(geometry->morphTarget);
        MaterialListDeinitialize(&geometry->matList);
        engineInstance->memoryFuncs.free(geometry);
        return nullptr;
    }
    return geometry;
}

Geometry* GeometryAddRef(Geometry* geometry) {
    ++geometry->refCount;
    return geometry;
}

i32 GeometryDestroy(Geometry* geometry) {
    // Only the holder of the last reference gets past this point. With a count of 2 the call
    // lowers it to 1 and returns; with 1 the geometry is destroyed.
    if (geometry->refCount - 1 > 0) {
        --geometry->refCount;
        return 1;
    }
    if (geometry->repEntry) ResourceEntryFree(geometry->repEntry);
    geometry->lockedSinceLastInst = GeometryLockAll;
    if (geometry->mesh) MeshHeaderDestroy(geometry->mesh);
    // Cleared so that the plugin destructors below do not meet a pointer to the destroyed mesh.
    // Morph targets and materials are still there for them.
    geometry->mesh = nullptr;
    PluginRegistryDeInitObject(&geometryRegistry, geometry);
    if (geometry->morphTarget) engineInstance->memoryFuncs.free(geometry->morphTarget);
    MaterialListDeinitialize(&geometry->matList);
    engineInstance->memoryFuncs.free(geometry);
    return 1;
}

// Returns the index of the first new target, or -1 with the geometry unchanged. On success the old
// block is freed, so pointers to targets, vertices or normals taken earlier are no longer valid.
i32 GeometryAddMorphTargets(Geometry* geometry, i32 count) {
    if (count < 1) return -1;
    const std::size_t perTarget = MorphTargetBytes(geometry);
    const i32 oldCount = geometry->numMorphTargets;
    const std::size_t bytes = perTarget * (static_cast<std::size_t>(oldCount) + static_cast<std::size_t>(count));
    auto* block = static_cast<MorphTarget*>(engineInstance->memoryFuncs.alloc(bytes));
    if (!block) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
        return -1;
    }
    std::memset(block, 0, bytes);
    MorphTarget* old = geometry->morphTarget;
    if (old) {
        // Records first, then the arrays: both keep their order, the arrays
        // start further on.
        std::memcpy(block, old, sizeof(MorphTarget) * static_cast<std::size_t>(oldCount));
        const std::size_t arrayBytes = (perTarget - sizeof(MorphTarget)) * static_cast<std::size_t>(oldCount);
        // Going from 2 targets to 3, the old arrays began after record 2 and now begin after
        // record 3. Arrays of new targets follow them and stay zero from the memset.
        std::memcpy(block + oldCount + count, old + oldCount, arrayBytes);
        engineInstance->memoryFuncs.free(old);
    }
    geometry->morphTarget = block;
    geometry->numMorphTargets = oldCount + count;
    // The copied records still point into the freed block until this call sets them again.
    LayOutMorphTargets(geometry);
    for (i32 i = oldCount; i < geometry->numMorphTargets; ++i) {
        block[i].parentGeom = geometry;
        block[i].boundingSphere = Sphere{};
    }
    return oldCount;
}

i32 GeometryAddMorphTarget(Geometry* geometry) { return GeometryAddMorphTargets(geometry, 1); }

// Centres the sphere on the bounding box and reaches to the farthest vertex, which is simple but
// not the smallest possible sphere. Without vertices, as in a native geometry, it is a zeroed
// sphere.
MorphTarget* MorphTargetCalcBoundingSphere(MorphTarget* morphTarget, Sphere* sphere) {
    const Geometry* geometry = morphTarget->parentGeom;
    const i32 n = geometry ? geometry->numVertices : 0;
    if (!morphTarget->verts || n == 0) {
        *sphere = Sphere{};
        return morphTarget;
    }
    BBox box;
    BBoxCalculate(&box, morphTarget->verts, n);
    const Vector3 centre{(box.sup.x + box.inf.x) * 0.5f, (box.sup.y + box.inf.y) * 0.5f,
                         (box.sup.z + box.inf.z) * 0.5f};
    f32 largest = 0.0f;
    for (i32 i = 0; i < n; ++i) {
        const Vector3& v = morphTarget->verts[i];
        const f32 dx = v.x - centre.x, dy = v.y - centre.y, dz = v.z - centre.z;
        const f32 d2 = dx * dx + dy * dy + dz * dz;
        if (d2 > largest) largest = d2;
    }
    sphere->center = centre;
    // The factor widens the sphere slightly so that rounding does not leave the farthest vertex
    // outside. Vertices (0,0,0) and (2,0,0) give centre (1,0,0) and radius 1.001; a single point
    // gives 0.
    sphere->radius = largest > 0.0f ? std::sqrt(largest) * 1.001f : 0.0f;
    return morphTarget;
}

Geometry* GeometryTriangleSetVertexIndices(Geometry* geometry, GeometryTriangle* triangle, u16 first, u16 second,
                                           u16 third) {
    triangle->vertIndex[0] = first;
    triangle->vertIndex[1] = second;
    triangle->vertIndex[2] = third;
    return geometry;
}

Geometry* GeometryTriangleSetMaterial(Geometry* geometry, GeometryTriangle* triangle, Material* material) {
    if (!material) {
        triangle->matIndex = NoMaterialIndex;
        return geometry;
    }
    // A material already in the list is reused, so triangles sharing it share one index. If it
    // cannot be added, null is returned and the triangle keeps its former material.
    i32 index = MaterialListFindMaterial(&geometry->matList, material);
    if (index < 0) {
        // The index must fit the triangle's 16 bits and stay below "none".
        if (geometry->matList.numMaterials >= NoMaterialIndex) {
            ErrorReport(CoreModuleId, ErrInvalidEnum, geometry->matList.numMaterials);
            return nullptr;
        }
        index = MaterialListAppendMaterial(&geometry->matList, material);
        if (index < 0) return nullptr;
    }
    triangle->matIndex = static_cast<u16>(index);
    return geometry;
}

i32 GeometryTrianglesInRange(const Geometry* geometry) {
    const i32 materials = geometry->matList.numMaterials;
    for (i32 i = 0; i < geometry->numTriangles; ++i) {
        const GeometryTriangle& triangle = geometry->triangles[i];
        for (u16 vertex : triangle.vertIndex)
            if (vertex >= geometry->numVertices) return 0;
        // With 3 materials the indices 0 to 2 pass and "none" does not; with an empty list only
        // "none" passes.
        const bool named = triangle.matIndex < materials || (materials == 0 && triangle.matIndex == NoMaterialIndex);
        if (!named) return 0;
    }
    return 1;
}

Geometry* GeometryForAllMaterials(Geometry* geometry, MaterialCallBack callBack, void* data) {
    // A null from the callback ends the walk early, but the return value is the geometry either
    // way, so the caller cannot tell from it.
    for (i32 i = 0; i < geometry->matList.numMaterials; ++i)
        if (!callBack(geometry->matList.materials[i], data)) break;
    return geometry;
}

Geometry* GeometryLock(Geometry* geometry, u32 lockFlags) {
    // Lock bits add up over several calls; unlocking does not clear them.
    geometry->lockedSinceLastInst = static_cast<u16>(geometry->lockedSinceLastInst | (lockFlags & GeometryLockAll));
    // Dropping the mesh is what makes the next GeometryUnlock build one, since it returns at once
    // while a mesh exists.
    if ((lockFlags & GeometryLockPolygons) && geometry->mesh) {
        MeshHeaderDestroy(geometry->mesh);
        geometry->mesh = nullptr;
    }
    return geometry;
}

Geometry* GeometryUnlock(Geometry* geometry) {
    if (geometry->mesh) return geometry;
    const i32 materials = geometry->matList.numMaterials;
    // The loop below indexes the material list without a check of its own, so bad indices must be
    // turned away first.
    if (materials > 0 && !GeometryTrianglesInRange(geometry)) {
        ErrorReport(CoreModuleId, ErrInvalidEnum);
        return nullptr;
    }
    // Without materials the build is made for 0 triangles and the loop is skipped, so the geometry
    // still ends up with a mesh header.
    BuildMesh* build = BuildMeshCreate(materials > 0 ? static_cast<u32>(geometry->numTriangles) : 0);
    if (!build) return nullptr;
    RenderStateKeys keys;
    for (i32 i = 0; materials > 0 && i < geometry->numTriangles; ++i) {
        const GeometryTriangle& triangle = geometry->triangles[i];
        if (!keys.Add(build, geometry->matList.materials[triangle.matIndex], triangle.vertIndex[0],
                      triangle.vertIndex[1], triangle.vertIndex[2], triangle.matIndex)) {
            BuildMeshDestroy(build);
            return nullptr;
        }
    }
    // After a successful conversion the build is not touched again here; only a failed one leaves
    // it for this function to destroy.
    MeshHeader* header = MeshBuildConvert(build, (geometry->flags & GeometryTriStrip) ? 1 : 0);
    if (!header) {
        BuildMeshDestroy(build);
        return nullptr;
    }
    geometry->mesh = header;
    return geometry;
}

// Adds to the registry's struct size, which GeometryCreate uses to place the arrays, so plugins
// must be registered before the first geometry is created.
i32 GeometryRegisterPlugin(i32 size, u32 pluginId, PluginObjectConstructor constructor,
                           PluginObjectDestructor destructor, PluginObjectCopy copy) {
    return PluginRegistryAddPlugin(&geometryRegistry, size, static_cast<i32>(pluginId), constructor, destructor,
                                   copy);
}

i32 GeometryRegisterPluginStream(u32 pluginId, PluginDataChunkReadCallBack read, PluginDataChunkWriteCallBack write,
                                 PluginDataChunkGetSizeCallBack getSize) {
    return PluginRegistryAddPluginStream(&geometryRegistry, static_cast<i32>(pluginId), read, write, getSize);
}

i32 GeometryGetPluginOffset(u32 pluginId) {
    return PluginRegistryGetPluginOffset(&geometryRegistry, static_cast<i32>(pluginId));
}

const PluginRegistry* GeometryRegistry() { return &geometryRegistry; }

// The count is what allows GeometryCreate to work; at zero it returns null.
void* GeometryModuleOpen(void* instance, i32 /*offset*/, i32 /*size*/) {
    ++geometryModuleOpenCount;
    return instance;
}

// There is no free list to destroy, because geometries come straight from the engine's memory
// functions.
void* GeometryModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) {
    --geometryModuleOpenCount;
    return instance;
}
