/*
 * Supplies the function table through which the animation code handles standard keyframes without
 * knowing their layout. Interpolate turns two keyframes into an interpolated frame, Blend, Add and
 * MulRecip combine such frames, and Apply turns one into a matrix. The stream functions convert
 * between keyframes in memory, linked by pointers, and fixed-size records linked by byte offsets.
 */
#include <cmath>

#include "base/endian.h"
#include "renderlib/plugin/hanim/hanimframe.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/matrix.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/tool/anim/anim.h"

// The standard keyframe scheme: rotations are interpolated spherically,
// translations linearly.
namespace {

// Stored keyframe: time, quaternion, translation (eight floats), then the
// byte offset of the previous keyframe of the node from the first keyframe,
// in whole stored keyframes; -1 for none.
constexpr i32 StoredFloats = 8;
// Eight floats and one 32-bit offset: 8 * 4 + 4. This is independent of sizeof(HAnimKeyFrame),
// which varies with the pointer size.
constexpr i32 StoredBytes = 36;
// Closer than this the quaternions are blended linearly.
constexpr f32 SlerpLimit = 0.999f;

// For unit quaternions this is the cosine of the angle between them, which Slerp relies on.
f32 Dot(const HAnimQuat& a, const HAnimQuat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

HAnimQuat Scaled(const HAnimQuat& q, f32 s) { return HAnimQuat{q.x * s, q.y * s, q.z * s, q.w * s}; }

HAnimQuat Sum(const HAnimQuat& a, const HAnimQuat& b) { return HAnimQuat{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

// Hamilton product a b.
HAnimQuat Product(const HAnimQuat& a, const HAnimQuat& b) {
    return HAnimQuat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                     a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// u is not clamped, so values outside 0 to 1 extrapolate.
Vector3 Lerp(const Vector3& a, const Vector3& b, f32 u) {
    return Vector3{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u};
}

// Spherical interpolation by u; the second quaternion is negated in place
// when the two lie in opposite half-spaces, so that the shorter arc is
// taken (and stays taken for later frames).
HAnimQuat Slerp(const HAnimQuat& a, HAnimQuat* b, f32 u) {
    f32 d = Dot(a, *b);
    // A quaternion and its negative stand for the same rotation, so the flip changes the path
    // taken but not the end reached.
    if (d < 0.0f) {
        d = -d;
        *b = Scaled(*b, -1.0f);
    }
    f32 w1 = 1.0f - u;
    f32 w2 = u;
    // Near d = 1 the sine approaches zero and the division would break down, so the plain weights
    // 1 - u and u stay. Otherwise, with d = 0.5 the angle is 60 degrees, and u = 0.5 gives both
    // weights 0.5 / 0.866 = 0.577, which keeps the result at unit length.
    if (d < SlerpLimit) {
        const f32 theta = std::acos(d);
        const f32 sine = std::sin(theta);
        w1 = std::sin((1.0f - u) * theta) / sine;
        w2 = std::sin(u * theta) / sine;
    }
    return Sum(Scaled(a, w1), Scaled(*b, w2));
}

// Expects a unit quaternion; the formula does not normalise. A quarter turn about z (z = w =
// 0.7071) gives right = (0, 1, 0) and up = (-1, 0, 0).
void Apply(Matrix* matrix, const void* frame) {
    const auto& f = *static_cast<const HAnimInterpFrame*>(frame);
    const f32 x = f.q.x, y = f.q.y, z = f.q.z, w = f.q.w;
    matrix->right = Vector3{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w)};
    matrix->up = Vector3{2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w)};
    matrix->at = Vector3{2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y)};
    matrix->pos = f.t;
    matrix->flags = 0;
}

// in2 is not const because Slerp may flip the sign of its quaternion.
void Blend(void* out, void* in1, void* in2, f32 alpha) {
    auto* result = static_cast<HAnimInterpFrame*>(out);
    const auto* a = static_cast<const HAnimInterpFrame*>(in1);
    auto* b = static_cast<HAnimInterpFrame*>(in2);
    result->t = Lerp(a->t, b->t, alpha);
    result->q = Slerp(a->q, &b->q, alpha);
}

// Keyframes at the same time give the first one.
void Interpolate(void* out, void* in1, void* in2, f32 time) {
    auto* result = static_cast<HAnimInterpFrame*>(out);
    const auto* k1 = static_cast<const HAnimKeyFrame*>(in1);
    auto* k2 = static_cast<HAnimKeyFrame*>(in2);
    const f32 span = k2->time - k1->time;
    // Keyframes at 1.0 and 3.0 sampled at 1.5 give u = 0.25. The zero test avoids dividing by an
    // empty span.
    const f32 u = span != 0.0f ? (time - k1->time) / span : 0.0f;
    result->t = Lerp(k1->t, k2->t, u);
    // The possible sign flip is written into the stored keyframe itself, so the animation's data
    // must be writable.
    result->q = Slerp(k1->q, &k2->q, u);
}

// The quaternion product turns by in2 first and then by in1. The translations are simply summed;
// neither is rotated.
void Add(void* out, void* in1, void* in2) {
    auto* result = static_cast<HAnimInterpFrame*>(out);
    const auto* a = static_cast<const HAnimInterpFrame*>(in1);
    const auto* b = static_cast<const HAnimInterpFrame*>(in2);
    result->q = Product(a->q, b->q);
    result->t = Vector3{a->t.x + b->t.x, a->t.y + b->t.y, a->t.z + b->t.z};
}

// Makes the frame relative to start, in place. It is the inverse of Add: adding the result to
// start, with start as in1, gives the old frame back.
void MulRecip(void* frame, void* start) {
    auto* f = static_cast<HAnimInterpFrame*>(frame);
    const auto* s = static_cast<const HAnimInterpFrame*>(start);
    // Dividing the conjugate by the squared length inverts quaternions that are not of unit length
    // too: (0, 0, 0, 2) becomes (0, 0, 0, 0.5). A zero quaternion has no inverse and yields zero.
    const f32 lengthSquared = Dot(s->q, s->q);
    const HAnimQuat inverse = lengthSquared > 0.0f
                                  ? Scaled(HAnimQuat{-s->q.x, -s->q.y, -s->q.z, s->q.w}, 1.0f / lengthSquared)
                                  : HAnimQuat{0.0f, 0.0f, 0.0f, 0.0f};
    f->q = Product(inverse, f->q);
    f->t = Vector3{f->t.x - s->t.x, f->t.y - s->t.y, f->t.z - s->t.z};
}

Stream* StreamWriteKeyFrames(Stream* stream, const void* keyFrames, i32 numFrames) {
    const auto* frames = static_cast<const HAnimKeyFrame*>(keyFrames);
    for (i32 i = 0; i < numFrames; ++i) {
        const HAnimKeyFrame& k = frames[i];
        const f32 floats[StoredFloats] = {k.time, k.q.x, k.q.y, k.q.z, k.q.w, k.t.x, k.t.y, k.t.z};
        u8 bytes[StoredBytes];
        for (i32 f = 0; f < StoredFloats; ++f) LE_WriteF32(bytes + 4 * f, floats[f]);
        // The link becomes a byte offset, so prevFrame must point into this same array: index 3 is
        // stored as 108. Index 0 is stored as 0, which is why -1 marks no link.
        LE_WriteI32(bytes + 32, k.prevFrame ? static_cast<i32>(k.prevFrame - frames) * StoredBytes : -1);
        if (!StreamWrite(stream, bytes, StoredBytes)) return nullptr;
    }
    return stream;
}

// A previous keyframe must be an earlier one of the array.
Stream* StreamReadKeyFrames(Stream* stream, void* keyFrames, i32 numFrames) {
    auto* frames = static_cast<HAnimKeyFrame*>(keyFrames);
    for (i32 i = 0; i < numFrames; ++i) {
        u8 bytes[StoredBytes];
        if (StreamRead(stream, bytes, StoredBytes) != StoredBytes) return nullptr;
        f32 floats[StoredFloats];
        for (i32 f = 0; f < StoredFloats; ++f) floats[f] = LE_ReadF32(bytes + 4 * f);
        const i32 previous = LE_ReadI32(bytes + 32);
        HAnimKeyFrame& k = frames[i];
        k = HAnimKeyFrame{nullptr, floats[0], {floats[1], floats[2], floats[3], floats[4]}, {floats[5], floats[6], floats[7]}};
        if (previous == -1) continue;
        // Only links to records already read pass, so a chain always runs backwards and ends. At i
        // = 2 the offsets 0 and 36 are accepted; 72 is the record itself and 40 falls between
        // records.
        if (previous < 0 || previous % StoredBytes != 0 || previous / StoredBytes >= i) {
            ErrorReport(CoreModuleId, ErrRead);
            return nullptr;
        }
        k.prevFrame = &frames[previous / StoredBytes];
    }
    return stream;
}

// Must agree with what StreamWriteKeyFrames writes: ten keyframes take 360 bytes.
i32 StreamKeyFramesSize(i32 numFrames) { return StoredBytes * numFrames; }

// The two sizes are those in memory, not the stored size; the entries must follow the field order
// of AnimInterpolatorInfo.
const AnimInterpolatorInfo stdKeyFrameScheme = {
    HAnimStdKeyFrameType, static_cast<i32>(sizeof(HAnimKeyFrame)), static_cast<i32>(sizeof(HAnimInterpFrame)),
    Apply, Blend, Interpolate, Add, MulRecip, StreamReadKeyFrames, StreamWriteKeyFrames, StreamKeyFramesSize,
};

}  // namespace

const AnimInterpolatorInfo* HAnimStdKeyFrameScheme() { return &stdKeyFrameScheme; }
