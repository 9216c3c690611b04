// Bodies from the sample models and the "rbs" body cache.
#include "engine/physics/bodymodel.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "base/endian.h"
#include "engine/assets/lwobject.h"
#include "engine/core/datacache.h"
#include "phcollide/geometryprimitive.h"
#include "physicsfixture.h"
#include "support/started_engine.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs each test in its own temporary folder with a copy of the sample models, so tests may delete
// models and damage cache files freely. The folder is entered before the relative Data/Models path
// is created, and TearDown undoes the steps in reverse order.
class BodyModelTest : public PhysicsTest, public TempFolder {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnterTempFolder("orx-bodies"));
        ASSERT_TRUE(StartEngineAndFileSystem());
        Cache_Init(0);
        LwoObject_Init();
        fs::create_directories("Data/Models");
        fs::copy(fs::path(ORX_BINARY_DIR) / "game/Data/Models", "Data/Models", fs::copy_options::recursive);
        PhysicsTest::SetUp();
    }
    void TearDown() override {
        PhysicsTest::TearDown();
        StopEngineAndFileSystem();
        LeaveTempFolder();
    }
    // Gives the path of a model's cache file in a form the standard streams can open: the engine's
    // path may hold backslashes, which are not separators on every host.
    static std::string CacheFile(const char* name) {
        char path[260];
        Cache_MakePath(path, sizeof(path), name, 1, "rbs");
        std::string host = path;
        for (char& c : host)
            if (c == '\\') c = '/';
        return host;
    }
    // Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
    // string, which is how the tests notice a cache that was not written.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Write(const std::string& path, const std::string& bytes) {
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before a caller changes its time or loads it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static u32 Parts(PhysicsBody* body) { return static_cast<u32>(body->rigidBody->getPrimitiveCount()); }
    // The cast is unchecked and relies on the body being built of geometry primitives.
    static GeometryPrimitive* Part(PhysicsBody* body, int i) {
        return static_cast<GeometryPrimitive*>(body->rigidBody->getPrimitive(i));
    }
};

TEST_F(BodyModelTest, ModelsBecomeHullsOrMeshesAndAreCached) {
    PhysicsBody* cone = Physics_CreateBodyFromModelUnscaled("Models\\Cone.lwo", world, 2.0f, BODYMODEL_CONVEX);
    ASSERT_NE(cone, nullptr);
    ASSERT_EQ(Parts(cone), 1u);
    EXPECT_EQ(Part(cone, 0)->typeCode, u32{COLLIDABLE_CXGEOMETRIC});
    EXPECT_EQ(cone->geometry, Part(cone, 0)->geometry);
    EXPECT_FLOAT_EQ(Physics_GetMass(cone), 2.0f);
    // The crate's six quads, each fanned into two triangles.
    PhysicsBody* box = Physics_CreateBodyFromModelUnscaled("Models\\Box.lwo", world, 0.0f, BODYMODEL_MESH);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Part(box, 0)->typeCode, u32{COLLIDABLE_GEOMETRIC});
    // The crate's faces share their corners: 8 vertices, not four for each of six quads.
    EXPECT_EQ(box->geometry->getTriangleCount(), 12u);
    EXPECT_EQ(box->geometry->getVertexCount(), 8u);

    const std::string file = Read(CacheFile("Models\\Box.lwo"));
    // A 12-byte header, one 16-byte part record, 8 vertices of 12 bytes and 12 triangles of three
    // 16-bit indices: 12 + 16 + 96 + 72 = 196 bytes.
    ASSERT_EQ(file.size(), 12u + 16u + 8u * 12u + 12u * 6u);
    // The fields read here are the part count at 8, then the part's type at 12, its vertex count
    // at 20 and its triangle count at 24. The damaged-cache test patches these same offsets.
    EXPECT_EQ(LE_ReadU32(file.data() + 8), 1u);
    EXPECT_EQ(LE_ReadU32(file.data() + 12), u32{COLLIDABLE_GEOMETRIC});
    EXPECT_EQ(LE_ReadU32(file.data() + 20), 8u);
    EXPECT_EQ(LE_ReadU32(file.data() + 24), 12u);
    ASSERT_FALSE(Read(CacheFile("Models\\Cone.lwo")).empty());
}

TEST_F(BodyModelTest, TheSecondBuildReadsTheCacheWhateverTheScale) {
    PhysicsBody* first = Physics_CreateBodyFromModel("Models\\Cone.lwo", world, 2.0f, BODYMODEL_CONVEX, 1, 1, 1);
    ASSERT_NE(first, nullptr);
    const u32 hullVertices = first->geometry->getVertexCount();
    // Without the model only the cache can give the body.
    fs::remove("Data/Models/Cone.lwo");
    PhysicsBody* second = Physics_CreateBodyFromModel("Models\\Cone.lwo", world, 5.0f, BODYMODEL_CONVEX, 3, 3, 3);
    ASSERT_NE(second, nullptr);
    // Each body gets geometry of its own, even when both hold the same shape.
    EXPECT_NE(second->geometry, first->geometry);
    EXPECT_EQ(second->geometry->getVertexCount(), hullVertices);
    // The vertex matches although the second call asks for three times the size: cached vertices
    // are used as they were stored.
    EXPECT_FLOAT_EQ(second->geometry->getVertex(0).y, first->geometry->getVertex(0).y);
    EXPECT_FLOAT_EQ(Physics_GetMass(second), 2.0f);  // the part's mass as written
    // With neither a model nor a cache entry there is nothing to build from.
    EXPECT_EQ(Physics_CreateBodyFromModelUnscaled("Models\\Missing.lwo", world, 1.0f, BODYMODEL_CONVEX), nullptr);
}

TEST_F(BodyModelTest, ADamagedCacheIsRebuiltFromTheModel) {
    ASSERT_NE(Physics_CreateBodyFromModelUnscaled("Models\\Box.lwo", world, 1.0f, BODYMODEL_MESH), nullptr);
    const std::string path = CacheFile("Models\\Box.lwo");
    const std::string good = Read(path);
    // Returns a copy of the good file with one 32-bit field replaced, so each case has a single
    // fault.
    auto patched = [&](size_t at, u32 value) {
        std::string bytes = good;
        LE_WriteU32(bytes.data() + at, value);
        return bytes;
    };
    std::string badIndex = good;
    LE_WriteU16(badIndex.data() + good.size() - 2, 8);  // the last corner names vertex 8 of 8
    // The huge counts matter because their byte sizes overflow 32 bits: 0x40000000 vertices of 12
    // bytes wrap round to 0, which would slip past a plain size check. The bad index is one past
    // the last valid vertex, 7.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 5)},
        {"no parts", patched(8, 0)},
        {"unknown part type", patched(12, 16)},
        {"huge vertex count", patched(20, 0x40000000)},
        {"huge triangle count", patched(24, 0x40000000)},
        {"index past the vertices", badIndex},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        remakeWorld();  // room for the geometry of each case
        Write(path, c.bytes);
        // Makes the file fresh, so that a rebuild must come from its contents and not from its
        // age.
        fs::last_write_time(path, fs::file_time_type::clock::now());
        PhysicsBody* body = Physics_CreateBodyFromModelUnscaled("Models\\Box.lwo", world, 1.0f, BODYMODEL_MESH);
        ASSERT_NE(body, nullptr) << c.what;
        EXPECT_EQ(body->geometry->getTriangleCount(), 12u) << c.what;
        // The rebuild must also replace the damaged file, byte for byte as it was first written.
        EXPECT_EQ(Read(path), good) << c.what;
    }
}

TEST_F(BodyModelTest, AStaleCacheIsRebuilt) {
    ASSERT_NE(Physics_CreateBodyFromModelUnscaled("Models\\Box.lwo", world, 1.0f, BODYMODEL_CONVEX), nullptr);
    const std::string path = CacheFile("Models\\Box.lwo");
    // Ages the cached hull so that it counts as out of date. Asking for a mesh next shows which
    // source was used: the old cache would give a convex part.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    PhysicsBody* mesh = Physics_CreateBodyFromModelUnscaled("Models\\Box.lwo", world, 1.0f, BODYMODEL_MESH);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Part(mesh, 0)->typeCode, u32{COLLIDABLE_GEOMETRIC});
}

}  // namespace
