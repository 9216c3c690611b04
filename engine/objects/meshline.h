#pragma once
// The line test against a mesh's collision geometry.
#include "base/types.h"
#include "engine/objects/vector.h"

struct Mesh;

// Called for each triangle the line crosses with the hit point and the
// fraction of the line's length; a result above 0 stops the walk.
using MeshLineCallback = i32 (*)(Mesh* mesh, i32 triangle, const Vector3d* point, f32 fraction, void* arg);

// Walks the triangles crossed by the line from start along direction for
// length, in the model's own space. 1 when the query ran.
u32 Mesh_ForAllLineIntersections(Mesh* mesh, const Vector3d* start, const Vector3d* direction, f32 length,
                                 MeshLineCallback callback, void* arg);
