// Skins of scene objects with bones: per-vertex bone weights from the
// distance to each bone (cached in the data cache), the bones relinked as a
// tree, and the bind matrices of their rest poses.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/format.h"
#include "engine/assets/lwobject.h"
#include "engine/assets/mesh.h"
#include "engine/assets/skinweights.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene_internal.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"

namespace {

constexpr u32 kNameCapacity = 1100;
// A vertex lying on a bone would get an infinite weight.
constexpr f32 kMinDistance = 1e-6f;

// The frames array holds the nodes of all items first and those of the bones after them: with 4
// items, bone 2 has frames[6].
FrameNode* BoneNode(const LwsScene* scene, i32 bone) { return scene->frames[scene->itemCount + bone]; }

// The item's bones in list order; a bone's position in the result is the index its weights are
// stored under. It must be taken before RelinkAsTree, which overwrites the next links followed
// here. The size test ends the walk even if the links run in a circle.
std::vector<i32> ChainOf(const LwsScene* scene, const SceneItem* item) {
    std::vector<i32> chain;
    for (i32 b = item->firstBone; b >= 0 && chain.size() < scene->boneCount; b = scene->bones[b].next) chain.push_back(b);
    return chain;
}

// A point of a node's space in the space of the scene's parent node (the
// world when there is none).
Vector3d InSceneSpace(FrameNode* node, FrameNode* parentFrame, const Vector3d& p) {
    Matrix4 world, toParent;
    FrameNode_GetWorldMatrix(node, &world);
    Vector3d out;
    Matrix4_TransformPoint(&out, &p, &world);
    if (!parentFrame) return out;
    // Vertices and bone ends both pass through here, so taking the parent's transform out again
    // keeps the measured distances independent of where the parent stands.
    FrameNode_GetWorldMatrix(parentFrame, &world);
    Matrix4_InvertAffine(&toParent, &world);
    Vector3d local;
    Matrix4_TransformPoint(&local, &out, &toParent);
    return local;
}

f32 DistanceToSegment(const Vector3d& p, const Vector3d& a, const Vector3d& b) {
    const f32 ab[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, ap[3] = {p.x - a.x, p.y - a.y, p.z - a.z};
    const f32 length2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    // t is where p projects onto the segment, 0 at a and 1 at b; a bone of no length keeps t at 0
    // and gives the distance to a. With a at the origin, b = (0,0,2) and p = (1,0,3), t is 6/4,
    // clamped to 1, and the distance is the square root of 2.
    f32 t = length2 > 0.0f ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const f32 d[3] = {ap[0] - ab[0] * t, ap[1] - ab[1] * t, ap[2] - ab[2] * t};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The weight-map factor of a vertex for a bone: 1 without a map of the
// bone's map name; the vertex's value in it, or 0 where it has none.
f32 MapFactor(const LwoObject* object, const char* mapName, const Vector3& position) {
    u32 map = 0;
    if (!object || !mapName || !mapName[0] || !LwoObject_FindWeightMap(object, mapName, &map)) return 1.0f;
    const f32 xyz[3] = {position.x, position.y, position.z};
    u32 point = 0, polygon = 0, corner = 0;
    // Points are looked up by position, so a vertex that matches no point of the object keeps its
    // plain distance weight.
    if (!LwoObject_FindPoint(object, xyz, &point)) return 1.0f;
    f32 weight = 0.0f;
    if (!LwoObject_FindPointCorner(object, point, &polygon, &corner) ||
        !LwoObject_GetCornerWeight(object, map, polygon, corner, &weight))
        return 0.0f;
    return weight;
}

// Works in two passes over the same lists: the first stores raw distances in the weight slots and
// finds their range, the second replaces each distance with its weight. The second pass needs the
// range over all bones, so the two can't be merged.
void ComputeWeights(LwsScene* scene, const SceneItem* item, const std::vector<i32>& chain, SkinWeights* set,
                    Mesh* mesh, FrameNode* parentFrame, const char* objectName) {
    if (!SkinWeights_AllocLists(set, mesh, 0)) return;
    const Geometry* geometry = AtomicGetGeometry(mesh->atomic);
    const Vector3* vertices = geometry->morphTarget[0].verts;
    FrameNode* itemNode = scene->frames[item->frameIndex];
    std::vector<Vector3d> points(set->vertexCount);
    for (u32 v = 0; v < set->vertexCount; ++v)
        points[v] = InSceneSpace(itemNode, parentFrame, Vector3d{vertices[v].x, vertices[v].y, vertices[v].z});
    f32 smallest = INFINITY, largest = 0.0f;
    for (u32 k = 0; k < chain.size(); ++k) {
        const SceneBone* bone = &scene->bones[chain[k]];
        const Vector3d a = InSceneSpace(BoneNode(scene, chain[k]), parentFrame, Vector3d{0, 0, 0});
        // At rest a bone runs from its node's origin along the node's z axis for restLength.
        const Vector3d b = InSceneSpace(BoneNode(scene, chain[k]), parentFrame, Vector3d{0, 0, bone->restLength});
        for (u32 v = 0; v < set->vertexCount; ++v) {
            const f32 d = DistanceToSegment(points[v], a, b);
            smallest = std::min(smallest, d);
            largest = std::max(largest, d);
            SkinWeights_SetWeight(set, v, k, d);
        }
    }
    const f32 falloff = item->boneFalloff;
    // A vertex at the middle of the distance range gets weight 1 before the map factor. With
    // distances from 0 to 4 and a falloff of 2, mid is 4: distance 1 gives 4, distance 2 gives 1
    // and distance 4 gives 0.25.
    const f32 mid = std::pow((smallest + largest) * 0.5f, falloff);
    char objectPath[kNameCapacity];
    Fmt_Print(objectPath, sizeof objectPath, "%s.lwo", objectName);
    LwoObject* object = LwoObject_Load(objectPath, -1);
    for (u32 k = 0; k < chain.size(); ++k) {
        const SceneBone* bone = &scene->bones[chain[k]];
        const char* mapName = scene->weightMapNames.used > 0 ? SceneNames_Get(&scene->weightMapNames, bone->weightMapName)
                                                             : nullptr;
        for (u32 v = 0; v < set->vertexCount; ++v) {
            const f32 d = std::max(SkinWeights_GetWeight(set, v, k), kMinDistance);
            SkinWeights_SetWeight(set, v, k, mid / std::pow(d, falloff) * MapFactor(object, mapName, vertices[v]));
        }
    }
    LwoObject_Free(object);
    SkinWeights_Sort(set);
    SkinWeights_WriteCache(set, objectName);
}

// Root bones stay in the item's chain; a child is put first in its parent's
// child list.
void RelinkAsTree(LwsScene* scene, SceneItem* item, const std::vector<i32>& chain, const u32* boneParents) {
    // The old links are cleared for the whole chain before any bone is linked, as a child may be
    // hung on a parent that comes later in the chain.
    for (i32 b : chain) scene->bones[b].firstChild = scene->bones[b].next = -1;
    i32 lastRoot = -1;
    item->firstBone = -1;
    for (i32 b : chain) {
        // Entries are bone index plus 1, with 0 for no parent. Bones 0, 1, 2 with entries 0, 1, 1
        // leave bone 0 as the root, with the child list 2, 1.
        const u32 entry = boneParents ? boneParents[b] : 0;
        SceneBone* bone = &scene->bones[b];
        if (entry == 0 || entry > scene->boneCount) {
            if (lastRoot < 0) item->firstBone = b;
            else scene->bones[lastRoot].next = b;
            lastRoot = b;
        } else {
            SceneBone* parent = &scene->bones[entry - 1];
            bone->next = parent->firstChild;
            parent->firstChild = b;
        }
    }
}

// Walks the tree depth first, adding each bone before its children and those before its next
// sibling. Only bones reachable from a root get a bind matrix, so the parent entries must hold no
// loops; CheckBoneParents cuts them.
void AddBindMatrices(LwsScene* scene, i32 first, const Matrix4& parent, SkinWeights* set) {
    for (i32 b = first; b >= 0; b = scene->bones[b].next) {
        SceneBone* bone = &scene->bones[b];
        const f32 rest[MOTION_CHANNELS] = {bone->restPosition.x,  bone->restPosition.y,  bone->restPosition.z,
                                           bone->restDirection.x, bone->restDirection.y, bone->restDirection.z,
                                           1.0f,                  1.0f,                  1.0f};
        Matrix4 local, accumulated;
        Scene_PoseMatrix(&local, rest, &bone->pivotRotation, &bone->pivot);
        Matrix4_Multiply(&accumulated, &local, &parent);
        // The bind matrix undoes the rest pose accumulated from the root bone down to this one.
        Matrix4_InvertAffine(&bone->bind, &accumulated);
        SkinWeights_AddBone(set, bone->boneNumber, BoneNode(scene, b), &bone->bind, bone->firstChild >= 0,
                            bone->next >= 0);
        AddBindMatrices(scene, bone->firstChild, accumulated, set);
    }
}

}  // namespace

void Scene_BuildSkin(LwsScene* scene, SceneItem* item, FrameNode* parentFrame, const u32* boneParents,
                     const char* objectName) {
    const std::vector<i32> chain = ChainOf(scene, item);
    FrameNode* itemNode = scene->frames[item->frameIndex];
    Mesh* mesh = FrameNode_GetMesh(itemNode);
    SkinWeights* set = chain.empty() ? nullptr : SkinWeights_Get(itemNode, static_cast<u32>(chain.size()));
    // Stored before the early returns, so an item without bones holds null here, which
    // Scene_BindInstanceSkin tests.
    item->boneSet = set;
    if (!set || !mesh->atomic) return;
    if (set->hierarchy) {
        // The mesh's skin was built by another scene: only the frames are ours.
        for (i32 b : chain) SkinWeights_BindSlot(set, scene->bones[b].boneNumber, BoneNode(scene, b));
        return;
    }
    if (!SkinWeights_ReadCache(set, mesh, objectName))
        ComputeWeights(scene, item, chain, set, mesh, parentFrame, objectName);
    // The tree must stand before AddBindMatrices, which follows its links and passes on whether
    // each bone has a child and a sibling.
    RelinkAsTree(scene, item, chain, boneParents);
    Matrix4 identity;
    // Starting from identity keeps the item's own transform out of the bind matrices.
    Matrix4_Identity(&identity);
    AddBindMatrices(scene, item->firstBone, identity, set);
    SkinWeights_BuildSkin(set, mesh);
}

// Points the slots of an instance's mesh at the instance's own bone nodes. Bone data comes from
// the loaded scene, and the instance's frames are indexed in the same order, items first. Bones
// are matched to the item by frameIndex over the whole array, so the tree links aren't needed.
void Scene_BindInstanceSkin(const LwsScene* loaded, LwsScene* instance, const SceneItem* item, Mesh* mesh) {
    if (!mesh || !mesh->boneSet || !item->boneSet) return;
    for (u32 b = 0; b < loaded->boneCount; ++b)
        if (loaded->bones[b].frameIndex == item->frameIndex && instance->frames[loaded->itemCount + b])
            SkinWeights_BindSlot(mesh->boneSet, loaded->bones[b].boneNumber, instance->frames[loaded->itemCount + b]);
}
