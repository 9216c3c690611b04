#include "engine/draw/quadbatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <tuple>

#include "engine/draw/camera.h"
#include "engine/draw/colour.h"
#include "engine/draw/sprite3d.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/pipe/p2/immediate.h"

namespace {

enum : u8 { kFacing = 0, kCorners = 1, kLine = 2 };

// Four vertices a quad, at most 65535 vertices a transform.
constexpr u32 kMaxCapacity = 16383;

struct Quad {
    const Sprite3d* material;
    const ViewCamera* camera;
    Vector3 centre;
    Vector3 corners[4];  // camera-space offsets, world corners, or the line's ends in 0 and 1
    f32 width[2];        // a line's width at each end
    u8 kind;
};

// The documented batch also keeps a keep-order word (draw in slot order,
// unsorted), which nothing ever sets and the clear only zeroes, and a fade
// distance of 300, which nothing reads; neither is kept here: every batch is
// sorted and no quad fades with distance.
struct Batch {
    Quad* quads;
    u16* order;
    Im3DVertex* vertices;
    u16* indices;  // one group's, gathered for drawing
    u32 count;
    u32 capacity;
    u32 ring;
    u32 wrap;
    u32 enabled;
};

Batch g_batch = {};

// Quads with the same states draw as one group; the order sorts by them.
// The documented group key is a 32-bit hash of the texture, blends, depth
// switches, camera and cull mode printed as text; two different groups whose
// texts hash alike would then be drawn as one, with the first one's texture
// and blend. Here the groups compare and sort by the values themselves.
bool SameGroup(const Quad& a, const Quad& b) {
    const Sprite3d* m = a.material;
    const Sprite3d* n = b.material;
    return a.camera == b.camera && m->raster == n->raster && m->srcBlend == n->srcBlend && m->dstBlend == n->dstBlend &&
           m->zWrite == n->zWrite && m->zTest == n->zTest && m->cullMode == n->cullMode;
}

bool GroupBefore(const Quad& a, const Quad& b) {
    const Sprite3d* m = a.material;
    const Sprite3d* n = b.material;
    const auto key = [](const Quad& q, const Sprite3d* s) {
        return std::make_tuple(reinterpret_cast<std::uintptr_t>(s->raster), s->srcBlend, s->dstBlend, s->zWrite,
                               s->zTest, reinterpret_cast<std::uintptr_t>(q.camera), s->cullMode);
    };
    return key(a, m) < key(b, n);
}

// The slot of the next quad, or -1 when it is dropped.
i32 TakeSlot() {
    Batch& q = g_batch;
    const u32 wrap = q.wrap;
    q.wrap = 0;
    if (!q.quads) return -1;
    if (q.count < q.capacity) return static_cast<i32>(q.count++);
    if (!wrap) return -1;
    const u32 slot = q.ring;
    q.ring = (q.ring + 1) % q.capacity;
    return static_cast<i32>(slot);
}

// Colours and texture coordinates of the slot's four vertices: corners top
// left, top right, bottom left, bottom right of the frame.
void FillVertices(u32 slot, const Sprite3d* material, u32 colour, u32 frame) {
    // The rule turns a frame above the frame count into frame 0. A frame equal
    // to the count names no frame either (its texture coordinates lie past
    // the strip's end), so it shows frame 0 as well; so does any frame of a
    // material whose count is 0.
    if (frame >= static_cast<u32>(std::max<i16>(material->frameCount, 1))) frame = 0;
    static constexpr f32 kU[4] = {0.01f, 0.99f, 0.01f, 0.99f};
    static constexpr f32 kV[4] = {0.01f, 0.01f, 0.99f, 0.99f};
    Im3DVertex* v = &g_batch.vertices[4 * slot];
    for (int i = 0; i < 4; ++i) {
        v[i].normal = {0.0f, 0.0f, 0.0f};
        v[i].colour = colour;
        v[i].u = kU[i];
        v[i].v = (kV[i] + static_cast<f32>(frame)) * material->frameStep;
    }
}

Quad* Begin(const ViewCamera* camera, const Sprite3d* material, u32 colour, u32 frame, u8 kind, i32* slotOut) {
    if (!material) return nullptr;
    const i32 slot = TakeSlot();
    if (slot < 0) return nullptr;
    Quad* quad = &g_batch.quads[slot];
    *quad = Quad{};
    quad->material = material;
    quad->camera = camera;
    quad->kind = kind;
    g_batch.order[slot] = static_cast<u16>(slot);
    FillVertices(static_cast<u32>(slot), material, colour, frame);
    *slotOut = slot;
    return quad;
}

Vector3 Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Scale(const Vector3& a, f32 s) { return {a.x * s, a.y * s, a.z * s}; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
f32 Length(const Vector3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// The world positions of a quad's four corners for the camera's placement.
void Corners(const Quad& quad, const Matrix* view, Vector3 out[4]) {
    switch (quad.kind) {
    case kFacing:
        for (int i = 0; i < 4; ++i)
            out[i] = Add(quad.centre, Add(Scale(view->right, quad.corners[i].x), Scale(view->up, quad.corners[i].y)));
        return;
    case kCorners:
        for (int i = 0; i < 4; ++i) out[i] = quad.corners[i];
        return;
    default: {
        const Vector3 a = quad.corners[0], b = quad.corners[1];
        const Vector3 direction = {b.x - a.x, b.y - a.y, b.z - a.z};
        Vector3 across = Cross(direction, view->at);
        const f32 length = Length(across);
        // A line seen end on has no width to show: its quad collapses.
        if (!(length > 1e-6f)) {
            for (int i = 0; i < 4; ++i) out[i] = a;
            return;
        }
        across = Scale(across, 1.0f / length);
        out[0] = Add(a, Scale(across, 0.5f * quad.width[0]));
        out[1] = Add(b, Scale(across, 0.5f * quad.width[1]));
        out[2] = Add(a, Scale(across, -0.5f * quad.width[0]));
        out[3] = Add(b, Scale(across, -0.5f * quad.width[1]));
        return;
    }
    }
}

void ApplyMaterial(const Sprite3d* m) {
    RenderStateSet(RenderStateTextureRaster, reinterpret_cast<std::uintptr_t>(m->raster));
    RenderStateSet(RenderStateZWriteEnable, static_cast<std::uintptr_t>(m->zWrite));
    RenderStateSet(RenderStateZTestEnable, static_cast<std::uintptr_t>(m->zTest));
    RenderStateSet(RenderStateCullMode, static_cast<std::uintptr_t>(m->cullMode));
    RenderStateSet(RenderStateSrcBlend, static_cast<std::uintptr_t>(m->srcBlend));
    RenderStateSet(RenderStateDestBlend, static_cast<std::uintptr_t>(m->dstBlend));
    RenderStateSet(RenderStateFogEnable, m->dstBlend == 1 ? 1 : 0);
}

}  // namespace

u32 QuadBatch_Create(u32 capacity) {
    QuadBatch_Destroy();
    capacity = std::min(capacity, kMaxCapacity);
    if (capacity == 0) return 0;
    Batch& q = g_batch;
    q.quads = static_cast<Quad*>(std::calloc(capacity, sizeof(Quad)));
    q.order = static_cast<u16*>(std::calloc(capacity, sizeof(u16)));
    q.vertices = static_cast<Im3DVertex*>(std::calloc(4 * capacity, sizeof(Im3DVertex)));
    q.indices = static_cast<u16*>(std::calloc(6 * capacity, sizeof(u16)));
    if (!q.quads || !q.order || !q.vertices || !q.indices) {
        QuadBatch_Destroy();
        return 0;
    }
    q.capacity = capacity;
    q.enabled = 1;
    return 1;
}

void QuadBatch_Destroy() {
    std::free(g_batch.quads);
    std::free(g_batch.order);
    std::free(g_batch.vertices);
    std::free(g_batch.indices);
    g_batch = Batch{};
}

void QuadBatch_Reset() {
    Batch& q = g_batch;
    if (q.quads) {
        std::fill_n(reinterpret_cast<u8*>(q.quads), q.capacity * sizeof(Quad), u8{0});
        std::fill_n(q.order, q.capacity, u16{0});
        std::fill_n(reinterpret_cast<u8*>(q.vertices), 4 * q.capacity * sizeof(Im3DVertex), u8{0});
        std::fill_n(q.indices, 6 * q.capacity, u16{0});
    }
    q.count = q.ring = q.wrap = 0;
}

void QuadBatch_Clear() {
    g_batch.count = 0;
    g_batch.ring = 0;
}

void QuadBatch_SetWrap(u32 on) { g_batch.wrap = on ? 1 : 0; }
void QuadBatch_SetMode(u32 enabled) { g_batch.enabled = enabled; }
u32 QuadBatch_GetCount() { return g_batch.count; }

void QuadBatch_AddQuad(const ViewCamera* camera, const Sprite3d* material, const f32 position[3], u8 r, u8 g, u8 b,
                       u8 a, f32 angle, const f32 size[2], u32 frame) {
    i32 slot;
    Quad* quad = Begin(camera, material, Colour_MakeARGB(a, r, g, b), frame, kFacing, &slot);
    if (!quad) return;
    quad->centre = {position[0], position[1], position[2]};
    const f32 c = std::cos(angle), s = std::sin(angle);
    const f32 rx = c * size[0] * 0.5f, ry = s * size[0] * 0.5f;
    const f32 ux = -s * size[1] * 0.5f, uy = c * size[1] * 0.5f;
    quad->corners[0] = {ux - rx, uy - ry, 0.0f};
    quad->corners[1] = {ux + rx, uy + ry, 0.0f};
    quad->corners[2] = {-(ux + rx), -(uy + ry), 0.0f};
    quad->corners[3] = {rx - ux, ry - uy, 0.0f};
}

void QuadBatch_AddStreak(const ViewCamera* camera, const Sprite3d* material, const f32 position[3], const f32 axis[3],
                         f32 angle, f32 r, f32 g, f32 b, f32 a, const f32 size[2], u32 frame) {
    Vector3 up = {axis[0], axis[1], axis[2]};
    const f32 length = Length(up);
    if (!(length > 0.0f)) return;
    up = Scale(up, 1.0f / length);
    // Across the axis: perpendicular to it and to world y (or x for a
    // vertical axis), turned by the angle about the axis.
    Vector3 side = Cross(up, std::fabs(up.y) < 0.99f ? Vector3{0.0f, 1.0f, 0.0f} : Vector3{1.0f, 0.0f, 0.0f});
    side = Scale(side, 1.0f / Length(side));
    const Vector3 third = Cross(up, side);
    const Vector3 right = Add(Scale(side, std::cos(angle)), Scale(third, std::sin(angle)));
    i32 slot;
    Quad* quad =
        Begin(camera, material, Colour_FromFloats(a, r, g, b), frame, kCorners, &slot);
    if (!quad) return;
    const Vector3 centre = {position[0], position[1], position[2]};
    const Vector3 h = Scale(up, 0.5f * size[1]), w = Scale(right, 0.5f * size[0]);
    quad->centre = centre;
    quad->corners[0] = Add(centre, Add(h, Scale(w, -1.0f)));
    quad->corners[1] = Add(centre, Add(h, w));
    quad->corners[2] = Add(centre, Scale(Add(h, w), -1.0f));
    quad->corners[3] = Add(centre, Add(w, Scale(h, -1.0f)));
}

void QuadBatch_AddLine(const ViewCamera* camera, const Sprite3d* material, const f32 a[3], const f32 b[3],
                       const f32 width[2], u8 r, u8 g, u8 bl, u8 al, u32 frame) {
    if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) return;
    i32 slot;
    Quad* quad = Begin(camera, material, Colour_MakeARGB(al, r, g, bl), frame, kLine, &slot);
    if (!quad) return;
    quad->corners[0] = {a[0], a[1], a[2]};
    quad->corners[1] = {b[0], b[1], b[2]};
    quad->centre = Scale(Add(quad->corners[0], quad->corners[1]), 0.5f);
    quad->width[0] = width[0];
    quad->width[1] = width[1];
}

void QuadBatch_Draw(const ViewCamera* camera) {
    Batch& q = g_batch;
    if (!q.enabled || !q.quads || !camera || !camera->camera) return;
    const u32 n = std::max(q.count, q.ring);
    if (n == 0) return;
    std::sort(q.order, q.order + n, [](u16 a, u16 b) { return GroupBefore(g_batch.quads[a], g_batch.quads[b]); });
    const Matrix* view = FrameGetLTM(camera->frame);
    for (u32 s = 0; s < n; ++s) {
        Vector3 corners[4];
        Corners(q.quads[s], view, corners);
        for (int i = 0; i < 4; ++i) q.vertices[4 * s + i].position = corners[i];
    }
    RenderStateSet(RenderStateTextureFilter, 2);
    RenderStateSet(RenderStateZTestEnable, 0);
    RenderStateSet(RenderStateVertexAlphaEnable, 1);
    RenderStateSet(RenderStateFogEnable, 0);
    if (!Im3DTransform(q.vertices, 4 * n, nullptr, Im3DVertexUV)) return;
    u32 gathered = 0;
    const Quad* group = nullptr;
    const auto flush = [&]() {
        if (group && gathered && (!group->camera || group->camera == camera))
            Im3DRenderIndexedPrimitive(PrimTypeTriList, q.indices, static_cast<i32>(gathered));
        gathered = 0;
    };
    for (u32 i = 0; i < n; ++i) {
        const u16 s = q.order[i];
        const Quad& quad = q.quads[s];
        if (!group || !SameGroup(*group, quad)) {
            flush();
            group = &quad;
            if (!quad.camera || quad.camera == camera) ApplyMaterial(quad.material);
        }
        const u16 base = static_cast<u16>(4 * s);
        const u16 six[6] = {base,
                            static_cast<u16>(base + 1),
                            static_cast<u16>(base + 2),
                            static_cast<u16>(base + 1),
                            static_cast<u16>(base + 3),
                            static_cast<u16>(base + 2)};
        std::copy(six, six + 6, q.indices + gathered);
        gathered += 6;
    }
    flush();
    Im3DEnd();
}
