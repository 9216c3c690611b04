// Playing a scene: key search, interpolated poses and envelopes.
#include <cmath>

#include "engine/draw/light.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene_internal.h"

namespace {

// A pose whose three scales all lie below this counts as having no size, and PoseNode then hides
// the mesh.
constexpr f32 kZeroScale = 1e-5f;

struct Mat3 {
    f32 m[3][3];
};

// The product applies a first and b second to a row vector, which is why Scene_PoseMatrix appends
// each later rotation on the right and keeps the translation in row 3.
Mat3 Multiply(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

// Angles are in radians and the matrix is in row-vector form: a quarter turn takes (0, 1, 0) to
// (0, 0, 1).
Mat3 RotationX(f32 a) {
    const f32 c = std::cos(a), s = std::sin(a);
    return Mat3{{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
}

Mat3 RotationY(f32 a) {
    const f32 c = std::cos(a), s = std::sin(a);
    return Mat3{{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
}

Mat3 RotationZ(f32 a) {
    const f32 c = std::cos(a), s = std::sin(a);
    return Mat3{{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

// Position, scale and angles interpolated between key lo and lo + 1.
void Interpolate(const MotionKey* keys, u32 count, f32 t, f32 out[MOTION_CHANNELS]) {
    f32 f;
    // Needs at least two keys, because lo + 1 is read as well. The fraction is not clamped, so a
    // time outside the keys extends the nearest segment. Angles are blended as plain numbers,
    // without taking the shorter way round.
    const u32 lo = Scene_FindKey(keys, count, t, &f);
    for (u32 c = 0; c < MOTION_CHANNELS; ++c) out[c] = keys[lo].value[c] + (keys[lo + 1].value[c] - keys[lo].value[c]) * f;
}

void PoseNode(FrameNode* node, const MotionKey* keys, u32 count, f32 t, const Vector3d* pivotRotation,
              const Vector3d* pivot) {
    if (!node) return;
    f32 value[MOTION_CHANNELS];
    Interpolate(keys, count, t, value);
    // All three axes must be near zero; a node flattened along just one or two of them keeps its
    // mesh. The result is passed on at every pose, not just when the mesh is to disappear.
    const bool noScale =
        std::fabs(value[6]) < kZeroScale && std::fabs(value[7]) < kZeroScale && std::fabs(value[8]) < kZeroScale;
    FrameNode_SetFlags(node, FRAMENODE_NO_MESH, noScale);
    Matrix4 m;
    Scene_PoseMatrix(&m, value, pivotRotation, pivot);
    FrameNode_SetMatrix(node, &m);
}

// The first key k >= 1 with t <= time(k) ends the segment; past the last key
// the last value holds.
f32 EnvelopeValue(const f32* values, const f32* times, u32 count, f32 t) {
    // With times 0, 1, 3 and values 0.2, 1, 0, a t of 2 stops at k = 2 with f = 0.5 and gives 0.5.
    // Two keys at the same time give f = 0 instead of a division by zero.
    for (u32 k = 1; k < count; ++k) {
        if (t <= times[k]) {
            const f32 span = times[k] - times[k - 1];
            const f32 f = span > 0.0f ? (t - times[k - 1]) / span : 0.0f;
            return values[k - 1] + (values[k] - values[k - 1]) * f;
        }
    }
    return values[count - 1];
}

// The frames table holds the items' nodes and then the bones', so bone b is found at itemCount +
// b. Callers must handle null, which stands for a missing table or an index past its end.
FrameNode* NodeOf(const LwsScene* scene, u32 frameIndex) {
    return scene->frames && frameIndex < u32{scene->itemCount} + scene->boneCount ? scene->frames[frameIndex] : nullptr;
}

}  // namespace

// Applies scale, then the rotations about Z, X and Y, then the pivot's own rotation in the same
// axis order. In both angle sets the first component turns about Y, the second about X and the
// third about Z.
void Scene_PoseMatrix(Matrix4* out, const f32 value[MOTION_CHANNELS], const Vector3d* pivotRotation,
                      const Vector3d* storedPivot) {
    const Mat3 scale{{{value[6], 0, 0}, {0, value[7], 0}, {0, 0, value[8]}}};
    Mat3 m = Multiply(scale, RotationZ(value[5]));
    m = Multiply(m, RotationX(value[4]));
    m = Multiply(m, RotationY(value[3]));
    m = Multiply(m, RotationZ(pivotRotation->z));
    m = Multiply(m, RotationX(pivotRotation->y));
    m = Multiply(m, RotationY(pivotRotation->x));
    const f32 q[3] = {storedPivot->x, storedPivot->y, storedPivot->z};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out->m[i][j] = m.m[i][j];
        out->m[i][3] = 0.0f;
        // The parser stores the pivot negated, so this puts the pivot point at the keyed position.
        // With no rotation, unit scale, pivot 2 (stored as -2) and position 5, the origin goes to
        // 3 and the point at 2 lands on 5.
        out->m[3][i] = q[0] * m.m[0][i] + q[1] * m.m[1][i] + q[2] * m.m[2][i] + value[i];
    }
    out->m[3][3] = 1.0f;
}

// Bisects keys sorted by time, of which there must be at least two, until lo and hi are
// neighbours. For times 0, 1, 2, 3 and t = 1.5, lo becomes 1, hi becomes 2 and the fraction is
// 0.5.
u32 Scene_FindKey(const MotionKey* keys, u32 count, f32 t, f32* fraction) {
    u32 lo = 0, hi = count - 1;
    for (u32 mid = (lo + hi) / 2; mid != lo; mid = (lo + hi) / 2) {
        if (t >= keys[mid].time)
            lo = mid;
        else
            hi = mid;
    }
    const f32 span = keys[lo + 1].time - keys[lo].time;
    *fraction = span > 0.0f ? (t - keys[lo].time) / span : 0.0f;
    return lo;
}

// Poses the whole scene at t and returns 1 when t has reached the end, even if the scene loops and
// carries on.
i32 Scene_SetTime(LwsScene* scene, f32 t) {
    if (!scene) return 0;
    scene->previousTime = scene->currentTime;
    // The exact end counts as the end. With length 10, a looping scene turns 12.5 into 2.5 and 10
    // into 0, while one that does not loop stays at 10.
    const bool atEnd = t >= scene->length;
    if (!atEnd)
        scene->currentTime = t;
    else if (!(scene->flags & SCENE_LOOPS))
        scene->currentTime = scene->length;
    else
        scene->currentTime = scene->length > 0.0f ? std::fmod(t, scene->length) : 0.0f;
    const f32 now = scene->currentTime;
    for (u32 b = 0; b < scene->boneCount; ++b) {
        const SceneBone* bone = &scene->bones[b];
        if (bone->keyCount > 1)
            PoseNode(NodeOf(scene, scene->itemCount + b), bone->keys, bone->keyCount, now, &bone->pivotRotation,
                     &bone->pivot);
    }
    for (u32 i = 0; i < scene->itemCount; ++i) {
        const SceneItem* item = &scene->items[i];
        FrameNode* node = NodeOf(scene, item->frameIndex);
        if (!node) continue;
        if (item->keyCount > 1) PoseNode(node, item->keys, item->keyCount, now, &item->pivotRotation, &item->pivot);
        if (item->intensityCount > 1 && scene->lights) {
            // The lights table begins at firstLight: with firstLight 3, item 5 uses entry 2. Items
            // outside the table's range are passed over.
            const i32 entry = static_cast<i32>(i) - scene->firstLight;
            if (entry >= 0 && entry < scene->lightCount && scene->lights[entry])
                Light_SetIntensity(scene->lights[entry],
                                   EnvelopeValue(item->intensityValues, item->intensityTimes, item->intensityCount,
                                                 now) *
                                       SCENE_INTENSITY_SCALE);
        }
        // Dissolve runs opposite to alpha, so a dissolve of 0.25 gives an alpha of 0.75.
        if (item->dissolveCount > 1)
            FrameNode_SetAlpha(node,
                               1.0f - EnvelopeValue(item->dissolveValues, item->dissolveTimes, item->dissolveCount, now));
    }
    return atEnd ? 1 : 0;
}

i32 Scene_AdvanceTime(LwsScene* scene, f32 dt) { return scene ? Scene_SetTime(scene, Scene_GetTime(scene) + dt) : 0; }

f32 Scene_GetTime(const LwsScene* scene) { return scene ? scene->currentTime : 0.0f; }

// The first animated item that has a key n supplies the time, and the whole scene is then posed at
// it. If no item has that many keys, nothing changes.
void Scene_SetTimeToKey(LwsScene* scene, i32 n) {
    if (!scene || n < 0) return;
    for (u32 i = 0; i < scene->itemCount; ++i) {
        const SceneItem* item = &scene->items[i];
        if (item->keyCount > 1 && item->keyCount > n) {
            Scene_SetTime(scene, item->keys[n].time);
            return;
        }
    }
}

FrameNode* Scene_GetCamera(LwsScene* scene, i32 n, f32* fovOut) {
    if (!scene || n < 0 || n >= scene->cameraCount || scene->firstCamera < 0) return nullptr;
    // A zoom of 1 gives 90 degrees, a zoom of 2 about 53, and a zoom of zero or less the limit of
    // 180, all in radians. The value is written even if the camera turns out to have no node.
    if (fovOut) *fovOut = scene->zoomFactor > 0.0f ? 2.0f * std::atan(1.0f / scene->zoomFactor) : 3.14159265f;
    return NodeOf(scene, scene->items[scene->firstCamera + n].frameIndex);
}
