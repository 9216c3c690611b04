/*
 * Passes each collision triangle crossed by a line segment to the caller's callback.
 * Mesh_ForAllLineIntersections builds the segment and a LineQuery on the stack, and the collision
 * library hands that query to OnTriangle for each hit. The atomic's frame is swapped during the
 * walk, so a callback must not rely on it.
 */
#include "engine/objects/meshline.h"

#include "engine/assets/mesh.h"
#include "renderlib/plugin/collis/collis.h"
#include "renderlib/src/frame.h"
#include "renderlib/world/atomic.h"

namespace {

struct LineQuery {
    Mesh* mesh;
    Vector3d start;
    Vector3d end;
    MeshLineCallback callback;
    void* arg;
};

// Fraction 0 is the start and 1 the end: for a unit direction and length 10, 0.25 lies 2.5 along.
// Returning null ends the walk.
CollisionTriangle* OnTriangle(Intersection*, CollisionTriangle* triangle, f32 fraction, void* data) {
    auto* query = static_cast<LineQuery*>(data);
    Vector3d point;
    Vector3d_Lerp(&point, &query->start, &query->end, fraction);
    if (query->callback(query->mesh, triangle->index, &point, fraction, query->arg) > 0) return nullptr;
    return triangle;
}

}  // namespace

u32 Mesh_ForAllLineIntersections(Mesh* mesh, const Vector3d* start, const Vector3d* direction, f32 length,
                                 MeshLineCallback callback, void* arg) {
    if (!mesh || !mesh->atomic || !start || !direction || !callback) return 0;
    LineQuery query{mesh, *start, {}, callback, arg};
    Vector3d reach;
    Vector3d_Scale(&reach, direction, length);
    Vector3d_Add(&query.end, start, &reach);
    Intersection line{};
    line.type = IntersectionLineType;
    line.t.line.start = {start->x, start->y, start->z};
    line.t.line.end = {query.end.x, query.end.y, query.end.z};
    // The query runs in the model's own space: an identity frame stands in
    // for the atomic's own while it runs.
    Frame* own = AtomicGetFrame(mesh->atomic);
    Frame* identity = FrameCreate();
    if (!identity) return 0;
    AtomicSetFrame(mesh->atomic, identity);
    Atomic* result = CollisionGeometryForAllIntersections(mesh->atomic, &line, OnTriangle, &query);
    // Put back before the identity frame is destroyed, so that the atomic is not left with a dead
    // frame.
    AtomicSetFrame(mesh->atomic, own);
    FrameDestroy(identity);
    return result != nullptr;
}
