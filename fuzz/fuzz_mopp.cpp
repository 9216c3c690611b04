// MOPP code from arbitrary bytes: verification and every query machine end
// without reading outside the code, and report only triangles the mesh has.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "phbase/system/basesystem.h"
#include "phcollide/moppcode.h"
#include "phcollide/moppqueries.h"
#include "phcollide/trianglestore.h"

namespace {

// A 4 x 4 grid of 32 triangles over [0, 8] x [0, 8].
phTriangleStore* makeMesh() {
    phTriangleStore* mesh = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
    // Five by five corners, four floats each, stored row by row so that corner (x, z) has index z
    // * 5 + x.
    f32 vertices[25 * 4];
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 5; ++x) {
            f32* v = vertices + 4 * (z * 5 + x);
            // Heights run from 0 to 0.4 so the grid is not flat: x = 1, z = 2 gives 13 % 5 = 3,
            // hence 0.3.
            v[0] = 2.0f * x, v[1] = static_cast<f32>((x * 7 + z * 3) % 5) * 0.1f, v[2] = 2.0f * z, v[3] = 0.0f;
        }
    IndexTriangle triangles[32];
    for (int z = 0, t = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) {
            // The cell at x = 1, z = 2 has corners 11, 12, 16 and 17.
            const u16 a = static_cast<u16>(z * 5 + x), b = static_cast<u16>(a + 1), c = static_cast<u16>(a + 5),
                      d = static_cast<u16>(c + 1);
            // Both triangles share the edge b-c and wind the same way, so their normals point
            // towards +y.
            triangles[t++] = {{a, c, b}};
            triangles[t++] = {{b, c, d}};
        }
    mesh->addVertices(vertices, 25);
    mesh->addTriangles(triangles, 32);
    return mesh;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static phTriangleStore* mesh = [] {
        BaseSystem::init();
        return makeMesh();
    }();
    // The scale makes the grid's width of 8 span 254 * 65536 steps, which is 2080768 a unit.
    const f32 parameters[4] = {0.0f, 0.0f, 0.0f, 254.0f * 65536.0f / 8.0f};
    MoppCode* code = phNew<MoppCode>(MEMCLASS_BV_TREE, parameters, data, static_cast<u32>(size));
    // The queries run whatever verification makes of the bytes.
    code->verify(mesh->getTriangleCount());

    MoppHitEntry buffer[16];
    PhysicsArray<MoppHitEntry> hits(buffer, 16);
    Transform box = kIdentityTransform;
    box.setTranslation(Vector4(3.0f, 0.2f, 5.0f));
    MoppObbQuery::collect(*code, box, Vector4(1.0f, 1.0f, 1.0f), 0.1f, hits);
    MoppObbQuery::anyHit(*code, box, Vector4(1.0f, 1.0f, 1.0f), 0.1f);
    const f32 sphere[4] = {4.0f, 0.0f, 4.0f, 1.5f};
    MoppSphereQuery::collect(*code, sphere, hits);
    MoppSegmentQuery::collect(*code, Vector4(0, 2, 0), Vector4(8, -2, 8), 0.0f, hits);
    MoppRayHit hit;
    // Valid triangle numbers are 0 to 31, so a reported hit on 32 or above aborts.
    if (MoppRayQuery::castRay(*mesh, *code, Vector4(1, 3, 7), Vector4(6, -3, 2), hit) &&
        hit.primitiveId >= mesh->getTriangleCount())
        abort();
    delete code;
    return 0;
}
