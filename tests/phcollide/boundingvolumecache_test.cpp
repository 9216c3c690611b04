// The shared cache of bounding-volume data, its statistics and the stored
// forms it reads.
#include <gtest/gtest.h>

#include "phbase/librarytest.h"
#include "phbase/stream/inputstream.h"
#include "phbase/stream/outputstream.h"
#include "phbase/streamfixtures.h"
#include "phcollide/boundingvolumecache.h"
#include "phcollide/bvstreamwriter.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/meshfixtures.h"
#include "phcollide/obb.h"
#include "phcollide/vertexconnectivity.h"

namespace {

class BoundingVolumeCacheTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        addBoxMesh(cube, Vector4(0, 0, 0), Vector4(1, 2, 3));
    }
    BoundingVolumeCache& cache() { return *BoundingVolumeCache::instance(); }

    // The box runs from the origin to (1, 2, 3), so it has 12 triangles, and its half extents are
    // 0.5, 1 and 1.5.
    phTriangleStore cube;
};

// The first acquire builds the data and counts as a miss; the second finds it under the same
// geometry and counts as a hit. Both primitives then hold the same pointers.
TEST_F(BoundingVolumeCacheTest, TwoPrimitivesShareOneBuild) {
    auto* a = phNew<GeometryPrimitive>(MEMCLASS_BODY, nullptr, &cube, kIdentityTransform, 1.0f, COLLIDABLE_CXGEOMETRIC);
    auto* b = phNew<GeometryPrimitive>(MEMCLASS_BODY, nullptr, &cube, kIdentityTransform, 1.0f, COLLIDABLE_CXGEOMETRIC);
    a->acquireObb();
    a->acquireConnectivity();
    b->acquireObb();
    b->acquireConnectivity();
    ASSERT_TRUE(a->obb && a->connectivity);
    EXPECT_EQ(a->obb, b->obb);
    EXPECT_EQ(a->connectivity, b->connectivity);
    EXPECT_EQ(cache().getMisses(BoundingVolumeCache::OBB), 1u);
    EXPECT_EQ(cache().getHits(BoundingVolumeCache::OBB), 1u);
    EXPECT_EQ(a->connectivity->getNeighbours(0).size(), 6u);  // three edges and three face diagonals
    // The product 0.5 * 1 * 1.5 = 0.75 is compared, not the single extents, because it stays the
    // same whichever order the fitted axes come in.
    EXPECT_NEAR(a->obb->halfExtents[0] * a->obb->halfExtents[1] * a->obb->halfExtents[2], 0.75f, 1e-4f);

    delete a;
    // This acquire takes a reference of its own, so it needs the release below; otherwise the data
    // would outlive b and the last check would fail.
    EXPECT_EQ(cache().acquireObb(&cube), b->obb);  // still there for b
    cache().releaseObb(&cube);
    delete b;
    // With the last holder gone the entry is gone too. Acquiring only looks data up and does not
    // build it, hence null.
    EXPECT_EQ(cache().acquireObb(&cube), nullptr);
}

TEST_F(BoundingVolumeCacheTest, DestroyedGeometryTakesItsData) {
    auto* store = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
    addBoxMesh(*store, Vector4(0, 0, 0), Vector4(1, 1, 1));
    cache().buildKdop(store);
    // This reference is never given back before the store is deleted, so the removal must not wait
    // for a release.
    ASSERT_TRUE(cache().acquireKdop(store));
    EXPECT_TRUE(store->hasOwner(&cache()));
    delete store;  // the cache hears of it and frees the tree
    phTriangleStore other;
    addBoxMesh(other, Vector4(0, 0, 0), Vector4(1, 1, 1));
    EXPECT_EQ(cache().acquireKdop(&other), nullptr);
}

TEST_F(BoundingVolumeCacheTest, StatsLinesKeepTheirSpacing) {
    // The first call builds and counts a miss, the second finds the data and counts a hit, which
    // gives the OBB lines below their two ones. The failed precomputed lookup supplies the last
    // line's miss.
    cache().buildObb(&cube);
    cache().buildObb(&cube);
    phTriangleStore unknown;
    EXPECT_FALSE(cache().loadPrecomputed(&unknown));
    MemoryDevice device(0, 0);
    OutputStream out(&device, false);
    cache().reportStats(&out);
    out.flush();
    EXPECT_EQ(device.output,
              "\n\nBVData stats:\n"
              "MOPP Cache Hits      : 0\nMOPP Cache Misses    : 0\n"
              "KDOP Cache Hits      : 0\nKDOP Cache Misses    : 0\n"
              "OBBT Cache Hits      : 0\nOBBT Cache Misses    : 0\n"
              "OBB  Cache Hits      : 1\nOBB  Cache Misses    : 1\n"
              "CONN Cache Hits      : 0\nCONN Cache Misses    : 0\n"
              "Pre Cache Hits  : 0\nPre Cache Misses: 1\n");
}

// The stored form of the cube's data: MOPP block, k-DOP tree, OBB tree and
// OBB, written from trees built here.
std::string storedForm(const phTriangleStore& geometry) {
    BvStreamWriter w;
    for (int k = 0; k < 3; ++k) w.u32(0);
    // One flag for each block that follows, in the order MOPP, k-DOP tree, OBB tree, OBB. A zero
    // flag means that the block is absent, as the damaged streams below use it.
    for (int k = 0; k < 4; ++k) w.u8(1);
    // The first three values are the origin and the fourth is the scale, which the read-back test
    // expects as 100.
    const f32 parameters[4] = {-1, -2, -3, 100};
    const u8 code[3] = {48, 49, 50};
    w.mopp(MoppCode(parameters, code, 3));
    KdopTreeHolder kdop(geometry);
    w.kdopNode(kdop.root, geometry);
    ObbTreeHolder obbTree(geometry);
    w.obbNode(obbTree.root, geometry);
    // The last block repeats the box of the OBB tree's root, so no separate fit is needed.
    w.obb(obbTree.root->obb);
    return w.bytes;
}

// Wraps the bytes in an unbuffered device and has the cache read them for the given geometry. The
// device and stream last only for this call.
bool readFrom(const std::string& bytes, phTriangleStore& geometry) {
    MemoryDevice device(0, 0, bytes);
    InputStream in(&device, false);
    return BoundingVolumeCache::instance()->readBVData(&geometry, in);
}

// Writes all four blocks, reads them in and acquires each one. The final read gets an empty stream
// and still answers true, so a geometry that has its data does not need the stream at all.
TEST_F(BoundingVolumeCacheTest, StoredFormReadsBack) {
    const std::string bytes = storedForm(cube);
    ASSERT_TRUE(readFrom(bytes, cube));
    MoppCode* mopp = cache().acquireMopp(&cube);
    ASSERT_TRUE(mopp);
    // 16 bytes for origin and scale, 4 for the code size and 3 of code make 23.
    EXPECT_EQ(mopp->getTotalSize(), 23u);
    EXPECT_EQ(mopp->getScale(), 100.0f);
    EXPECT_EQ(mopp->getCode()[2], 50);
    KdopTreeHolder* kdop = cache().acquireKdop(&cube);
    ASSERT_TRUE(kdop && kdop->root);
    EXPECT_FLOAT_EQ(kdop->root->kdop.max[2], 3.0f);
    ObbTreeHolder* tree = cache().acquireObbTree(&cube);
    ASSERT_TRUE(tree && tree->root);
    Obb* obb = cache().acquireObb(&cube);
    ASSERT_TRUE(obb);
    EXPECT_NEAR(obb->halfExtents[0] * obb->halfExtents[1] * obb->halfExtents[2], 0.75f, 1e-4f);
    // Reading again for a geometry that has data changes nothing.
    EXPECT_TRUE(readFrom("", cube));
    // Gives back the four references acquired above. The release methods share one signature, so a
    // list of member pointers can drive them.
    for (auto kind : {&BoundingVolumeCache::releaseMopp, &BoundingVolumeCache::releaseKdop,
                      &BoundingVolumeCache::releaseObbTree, &BoundingVolumeCache::releaseObb})
        (cache().*kind)(&cube);
}

TEST_F(BoundingVolumeCacheTest, DamagedStreamsAreRefused) {
    const std::string good = storedForm(cube);
    // Cut anywhere.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        // A fresh geometry is needed for each cut: one that already has data answers true whatever
        // the stream holds. The first cut is 0, so the empty stream is refused here.
        phTriangleStore copy;
        addBoxMesh(copy, Vector4(0, 0, 0), Vector4(1, 2, 3));
        EXPECT_FALSE(readFrom(good.substr(0, cut), copy)) << cut;
        // A refused stream must leave nothing behind, not even blocks that were read whole before
        // the cut.
        EXPECT_EQ(cache().acquireKdop(&copy), nullptr) << cut;
    }
    struct Case {
        const char* name;
        std::string bytes;
    };
    BvStreamWriter huge;
    for (int k = 0; k < 3; ++k) huge.u32(0);
    for (u8 flag : {1, 0, 0, 0}) huge.u8(flag);
    for (int k = 0; k < 4; ++k) huge.f32(0);
    // No code bytes follow this size. Adding the 20 bytes of parameters and size field in 32 bits
    // would wrap round to 4, so a check on the sum alone would let it pass.
    huge.u32(0xFFFFFFF0u);
    BvStreamWriter badIndex;
    for (int k = 0; k < 3; ++k) badIndex.u32(0);
    for (u8 flag : {0, 1, 0, 0}) badIndex.u8(flag);
    badIndex.u32(12);  // a leaf naming triangle 12 of 12
    // The minima and maxima of the node, so that the triangle index is the only thing wrong with
    // this stream.
    for (int k = 0; k < 14; ++k) badIndex.f32(0);
    BvStreamWriter deep;
    for (int k = 0; k < 3; ++k) deep.u32(0);
    for (u8 flag : {0, 1, 0, 0}) deep.u8(flag);
    for (int level = 0; level < 1000; ++level) {
        // Nodes are stored parent first, so each node written here is the first child that the one
        // before it announced. The chain goes 1000 levels down without a leaf.
        deep.u32(BvTreeStream::HAS_FIRST);
        for (int k = 0; k < 14; ++k) deep.f32(0);
    }
    const Case cases[] = {{"huge code size", huge.bytes}, {"triangle index", badIndex.bytes}, {"nesting", deep.bytes}};
    for (const Case& c : cases) {
        phTriangleStore copy;
        addBoxMesh(copy, Vector4(0, 0, 0), Vector4(1, 2, 3));
        EXPECT_FALSE(readFrom(c.bytes, copy)) << c.name;
        EXPECT_EQ(cache().acquireKdop(&copy), nullptr) << c.name;
    }
}

TEST_F(BoundingVolumeCacheTest, PrecomputedTableServesAGeometryOnce) {
    // Unlike in readFrom, the device and the stream are allocated, because the table keeps the
    // stream beyond the statement that adds it.
    auto* device = phNew<MemoryDevice>(MEMCLASS_BUFFER, 0, 0, storedForm(cube));
    cache().addPrecomputed(PrecomputedKey::of(cube), phNew<InputStream>(MEMCLASS_BUFFER, device, true));
    EXPECT_TRUE(cache().loadPrecomputed(&cube));
    EXPECT_EQ(cache().getPrecomputedHits(), 1u);
    ObbTreeHolder* tree = cache().acquireObbTree(&cube);
    EXPECT_TRUE(tree);
    cache().releaseObbTree(&cube);
    // Its mesh equals the cube's, so the lookup would succeed if the entry were still in the
    // table.
    phTriangleStore same;
    addBoxMesh(same, Vector4(0, 0, 0), Vector4(1, 2, 3));
    EXPECT_FALSE(cache().loadPrecomputed(&same));  // the entry was used up
    EXPECT_EQ(cache().getPrecomputedMisses(), 1u);
}

}  // namespace
