// Drawing meshes: opaque meshes at once, transparent ones through the render
// list, sorted back to front after the opaque pass.
#include <algorithm>
#include <cmath>

#include "adclient/admanager.h"
#include "engine/assets/mesh_internal.h"
#include "engine/assets/skinweights.h"
#include "engine/core/engineflags.h"
#include "engine/objects/framenode.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"
#include "renderlib/world/worldobj.h"

namespace {

// The limit grows with the size of the mesh: a bounding radius of 2 is drawn up to 240 units away.
constexpr f32 kCullRadii = 120.0f;
constexpr u16 kBlendFlags = MESH_ADDITIVE | MESH_MULTIPLICATIVE | MESH_ALPHA_BLEND | MESH_VERTEX_ALPHA;

// Blend values of the renderer.
enum : u32 { kBlendZero = 1, kBlendOne = 2, kBlendInvSrcColour = 4, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6 };

// Writes the states for each mesh rather than relying on the previous one, since neighbours in the
// render list may use different flags.
void ApplyRenderStates(u16 flags) {
    RenderStateSet(RenderStateVertexAlphaEnable, (flags & kBlendFlags) ? 1 : 0);
    if (flags & MESH_ADDITIVE) {
        // Adds the mesh's colour to the picture without looking at alpha, so black adds nothing.
        RenderStateSet(RenderStateSrcBlend, kBlendOne);
        RenderStateSet(RenderStateDestBlend, kBlendOne);
    } else if (flags & MESH_MULTIPLICATIVE) {
        // Multiplies the picture by one minus the mesh's colour: white turns it black and black
        // leaves it unchanged.
        RenderStateSet(RenderStateSrcBlend, kBlendZero);
        RenderStateSet(RenderStateDestBlend, kBlendInvSrcColour);
    } else if (!(flags & MESH_VERTEX_ALPHA)) {
        RenderStateSet(RenderStateSrcBlend, kBlendSrcAlpha);
        RenderStateSet(RenderStateDestBlend, kBlendInvSrcAlpha);
    }
    RenderStateSet(RenderStateZTestEnable, (flags & MESH_NO_DEPTH_TEST) ? 0 : 1);
    RenderStateSet(RenderStateZWriteEnable, (flags & MESH_NO_DEPTH_WRITE) ? 0 : 1);
    RenderStateSet(RenderStateFogEnable, (flags & MESH_FOG) ? 1 : 0);
}

struct AlphaChange {
    u8 alpha;
    bool colourToo;  // additive and multiplicative meshes fade by colour
};

// The alpha of node, fade and mesh goes to every material when it changed.
// False when the mesh is invisible.
bool AlphaStep(Mesh* mesh, FrameNode* node) {
    // The three factors multiply. A node alpha of 255 with fade and mesh alpha at 0.5 gives 0.25,
    // which is stored as 63 (0.25 * 255 = 63.75, cut off).
    const f32 alpha = static_cast<f32>(node->alpha) / 255.0f * mesh->fade * mesh->alpha;
    MeshMaterialRecord* record = mesh->matAnim;
    // Without a record there is nowhere to remember the last alpha, so the mesh is drawn with its
    // materials as they are.
    if (!record) return true;
    if ((mesh->state & MESH_INVISIBLE) && record->lastAlpha == alpha) return false;
    // lastAlpha tells what the shared materials currently hold, so two instances with different
    // alphas rewrite them in turn, each just before its own draw.
    if (record->lastAlpha != alpha) {
        AlphaChange change{static_cast<u8>(std::min(alpha * 255.0f, 254.0f)),
                           (mesh->renderFlags & (MESH_ADDITIVE | MESH_MULTIPLICATIVE)) != 0};
        GeometryForAllMaterials(
            AtomicGetGeometry(mesh->atomic),
            [](Material* material, void* data) -> Material* {
                const auto* c = static_cast<AlphaChange*>(data);
                // Neither of these blend modes reads alpha. Bringing the colour down to black
                // makes an additive or multiplicative mesh disappear, as black leaves the picture
                // unchanged in both.
                if (c->colourToo) material->color.red = material->color.green = material->color.blue = c->alpha;
                material->color.alpha = c->alpha;
                return material;
            },
            &change);
        // Takes effect from the next frame: Mesh_RenderInstance has already chosen between drawing
        // at once and queueing when this runs. The bit is not cleared here when alpha returns to
        // 1.
        if (alpha < 1.0f) mesh->state |= MESH_TRANSPARENT;
        // Anything below 1/255 counts as invisible; an alpha of 0.003 gives 0.765, cut off to 0.
        if (static_cast<i32>(alpha * 255.0f) == 0) mesh->state |= MESH_INVISIBLE;
        else mesh->state &= ~MESH_INVISIBLE;
        record->lastAlpha = alpha;
    }
    return !(mesh->state & MESH_INVISIBLE);
}

// Puts the atomic on the mesh's frame (or the shared one) at the node.
void PlaceAtomic(Mesh* mesh, FrameNode* node) {
    // Meshes without a frame of their own share drawFrame, so a placement holds only until the
    // next such mesh is placed. Mesh_FlushRenderList therefore places each mesh again.
    Frame* frame = mesh->frame ? mesh->frame : Mesh_Module().drawFrame;
    FrameNode_GetWorldRenderMatrix(node, &frame->modelling);
    FrameUpdateObjects(frame);
    if (AtomicGetFrame(mesh->atomic) != frame) AtomicSetFrame(mesh->atomic, frame);
    // Brings the matrices up to date at once, since the world bounding sphere and the draw that
    // follow depend on the new position.
    FrameSyncDirty();
}

void Draw(Mesh* mesh, FrameNode* node) {
    ApplyRenderStates(mesh->renderFlags);
    if (mesh->state & MESH_SKINNED) SkinWeights_UpdateBones(mesh);
    // Alpha has to be settled right before the callback, because other instances may have changed
    // the shared materials since.
    if (!AlphaStep(mesh, node)) return;
    if (mesh->atomic->renderCallBack) mesh->atomic->renderCallBack(mesh->atomic);
}

bool OutsideFrustum(const MeshCullPlane (&planes)[6], const Sphere* sphere) {
    for (const MeshCullPlane& plane : planes) {
        const f32 d = plane.normal[0] * sphere->center.x + plane.normal[1] * sphere->center.y +
                      plane.normal[2] * sphere->center.z - plane.distance;
        // Normals point outwards, so a distance above the radius puts the whole sphere beyond that
        // plane. With plane z = 100 and a centre at z = 104, a radius of 3 is rejected and a
        // radius of 5 is kept. A sphere near a corner can be kept although it is just outside.
        if (d > sphere->radius) return true;
    }
    return false;
}

// The plane through three corners, facing away from the frustum's centre
// whatever the handedness of the camera's frame.
MeshCullPlane PlaneThrough(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& centre) {
    const f32 u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    f32 n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const f32 length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Corners on one line give a zero normal, which is left undivided. Such a plane yields
    // distance 0 for each sphere and so rejects nothing.
    if (length > 0.0f)
        for (f32& x : n) x /= length;
    f32 distance = n[0] * a.x + n[1] * a.y + n[2] * a.z;
    // A centre on the positive side means that the normal points inwards. Normal and distance
    // change sign together, which keeps the same plane and only turns it round.
    if (n[0] * centre.x + n[1] * centre.y + n[2] * centre.z > distance) {
        for (f32& x : n) x = -x;
        distance = -distance;
    }
    return MeshCullPlane{{n[0], n[1], n[2]}, distance};
}

// Distance along the camera's view direction.
f32 ViewDepth(Camera* camera, const Sphere* sphere) {
    // Without a camera all entries get the same depth, so they have no defined order among
    // themselves.
    if (!camera || !camera->object.frame) return 0.0f;
    const Matrix* view = FrameGetLTM(camera->object.frame);
    return (sphere->center.x - view->pos.x) * view->at.x + (sphere->center.y - view->pos.y) * view->at.y +
           (sphere->center.z - view->pos.z) * view->at.z;
}

}  // namespace

// The planes are a snapshot of the camera's corners, so this must be called again once the camera
// has moved. A null camera switches frustum culling off.
void Mesh_SetCullCamera(Camera* camera) {
    MeshModule& module = Mesh_Module();
    module.cullCamera = camera;
    if (!camera) return;
    // Corners 0-3 go round the near plane, 4-7 round the far plane.
    const Vector3* c = camera->frustumCorners;
    Vector3 centre{0.0f, 0.0f, 0.0f};
    for (i32 i = 0; i < 8; ++i) centre = Vector3{centre.x + c[i].x / 8, centre.y + c[i].y / 8, centre.z + c[i].z / 8};
    module.cullPlanes[0] = PlaneThrough(c[0], c[1], c[2], centre);
    module.cullPlanes[1] = PlaneThrough(c[4], c[5], c[6], centre);
    // Each side plane runs through one near edge and the far corner behind its start; for i = 3
    // these are corners 3, 0 and 7.
    for (i32 i = 0; i < 4; ++i) module.cullPlanes[2 + i] = PlaneThrough(c[i], c[(i + 1) % 4], c[4 + i], centre);
}

// Returns 0 only when the frustum test rejects the mesh. Missing arguments, a mesh too far away
// and a mesh drawn or queued all return 1.
u32 Mesh_RenderInstance(void* drawParams, void* camera, Mesh* mesh, FrameNode* node) {
    if (!mesh || !mesh->atomic || !node) return 1;
    MeshModule& module = Mesh_Module();
    // Must come before the culling, which reads the bounding sphere at the atomic's current place
    // in the world.
    PlaceAtomic(mesh, node);
    const Sphere* sphere = AtomicGetWorldBoundingSphere(mesh->atomic);
    // A non-zero first word in drawParams turns off the frustum test only; the distance limit
    // below still applies.
    const bool noCulling = drawParams && *static_cast<u32*>(drawParams) != 0;
    if (!noCulling && module.cullCamera && OutsideFrustum(module.cullPlanes, sphere)) return 0;
    auto* view = static_cast<Camera*>(camera);
    // The atomic joins the camera's world when it is first drawn there, so
    // the world's lights reach it.
    if (view && !AtomicGetWorld(mesh->atomic)) {
        if (World* world = CameraGetWorld(view)) WorldAddAtomic(world, mesh->atomic);
    }
    if (mesh->distanceCull && view && view->object.frame) {
        const Matrix* m = FrameGetLTM(view->object.frame);
        const f32 dx = sphere->center.x - m->pos.x, dy = sphere->center.y - m->pos.y, dz = sphere->center.z - m->pos.z;
        const f32 distance = std::max(std::sqrt(dx * dx + dy * dy + dz * dz), sphere->radius);
        if (distance > kCullRadii * sphere->radius) return 1;
    }
    if (!(mesh->renderFlags & kBlendFlags) && !(mesh->state & MESH_TRANSPARENT)) {
        Draw(mesh, node);
    } else if (module.renderCount < MESH_RENDER_LIST_CAPACITY) {
        // The entry keeps plain pointers, so mesh and node must live until Mesh_FlushRenderList.
        // Once the list is full, further transparent meshes are left out of this frame.
        module.renderList[module.renderCount++] = MeshRenderEntry{mesh, node, ViewDepth(view, sphere)};
    }
    Ads_ReportDraw(mesh, node, camera, drawParams);
    return 1;
}

// Starts a frame: entries left from an unflushed list are dropped, and the environment frame is
// brought to its node once for all meshes drawn after this.
void Mesh_BeginRenderList() {
    MeshModule& module = Mesh_Module();
    module.renderCount = 0;
    if (module.envNode && module.envFrame && EngineFlags_Test(ENGINEFLAG_MATERIALEFFECTS)) {
        FrameNode_GetWorldRenderMatrix(module.envNode, &module.envFrame->modelling);
        FrameUpdateObjects(module.envFrame);
    }
}

// Call after the opaque meshes are drawn, so that blending finds them in the picture and the depth
// buffer.
void Mesh_FlushRenderList() {
    MeshModule& module = Mesh_Module();
    // Larger depths come first, because a blended mesh needs what lies behind it to be drawn
    // already. Depth is taken at the centre of the bounding sphere, and entries of equal depth may
    // come out in either order.
    std::sort(module.renderList, module.renderList + module.renderCount,
              [](const MeshRenderEntry& a, const MeshRenderEntry& b) { return a.depth > b.depth; });
    for (u32 i = 0; i < module.renderCount; ++i) {
        MeshRenderEntry& entry = module.renderList[i];
        PlaceAtomic(entry.mesh, entry.node);
        Draw(entry.mesh, entry.node);
    }
    module.renderCount = 0;
}

u32 Mesh_GetRenderListCount() { return Mesh_Module().renderCount; }
