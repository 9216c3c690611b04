#include "engine/assets/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/mesh_internal.h"
#include "engine/assets/meshload.h"
#include "engine/assets/meshtexture.h"
#include "engine/core/engineflags.h"
#include "engine/core/host.h"
#include "engine/core/util.h"
#include "engine/objects/framenode.h"
#include "engine/objects/meshline.h"
#include "mesh_fixture.h"
#include "renderlib/driver/d3d8/d3d8texdic.h"
#include "renderlib/plugin/collis/collis.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/image.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/src/imageraster.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"
#include "renderlib/tool/png/png.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"
#include "renderlib/world/mesh.h"

namespace fs = std::filesystem;

namespace {

i32 Triangles(const Mesh* mesh) { return GeometryGetNumTriangles(AtomicGetGeometry(mesh->atomic)); }
i32 Materials(const Mesh* mesh) { return GeometryGetNumMaterials(AtomicGetGeometry(mesh->atomic)); }

TEST_F(MeshTest, AnObjectBecomesAMeshSharedByItsInstances) {
    Mesh* box = Mesh_Load("Models\\Box.lwo", 0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->fromCache, 0u);
    EXPECT_EQ(Triangles(box), 12);  // six faces of two triangles
    EXPECT_GE(Materials(box), 1);
    EXPECT_TRUE(fs::exists(CacheFile("Models\\Box", "dff")));

    Mesh* again = Mesh_Load("models\\box", 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->source, box);
    EXPECT_EQ(again->atomic, box->atomic);

    Mesh* uncached = Mesh_Load("Models\\Box.lwo", MESH_LOAD_UNCACHED);
    ASSERT_NE(uncached, nullptr);
    EXPECT_NE(uncached->atomic, box->atomic);

    // The loaded mesh can go first: its instance keeps the shared atomic.
    Mesh_Destroy(box);
    Mesh* third = Mesh_Load("Models\\Box.lwo", 0);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->atomic, again->atomic);
    Mesh_Destroy(again);
    Mesh_Destroy(third);
    Mesh_Destroy(uncached);
    EXPECT_EQ(Mesh_PoolCount(), 0u);
    // A load that fails leaves the null-argument error pending.
    ErrorRecord error;
    ErrorGet(&error);
    EXPECT_EQ(Mesh_Load("Models\\Missing.lwo", 0), nullptr);
    EXPECT_EQ(ErrorGet(&error)->errorCode, ErrNullArgument);
}

TEST_F(MeshTest, ALaterRunReadsTheMeshCache) {
    Mesh* cone = Mesh_Load("Models\\Cone.lwo", 0);
    ASSERT_NE(cone, nullptr);
    const i32 triangles = Triangles(cone), materials = Materials(cone);
    const RGBA colour = GeometryGetMaterial(AtomicGetGeometry(cone->atomic), 0)->color;
    Restart();
    Mesh* cached = Mesh_Load("Models\\Cone.lwo", 0);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->fromCache, 1u);
    EXPECT_EQ(Triangles(cached), triangles);
    EXPECT_EQ(Materials(cached), materials);
    const RGBA back = GeometryGetMaterial(AtomicGetGeometry(cached->atomic), 0)->color;
    EXPECT_EQ(std::memcmp(&back, &colour, sizeof back), 0);
}

// Converted meshes are drawn as strips: one joined strip per material,
// whether made from the object or read back from the mesh cache. The box's
// six faces join into one strip of fewer indices than its twelve triangles
// would take as a list.
TEST_F(MeshTest, MeshesAreDrawnAsStrips) {
    for (u32 run = 0; run < 2; ++run) {
        if (run == 1) Restart();
        Mesh* box = Mesh_Load("Models\\Box.lwo", 0);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->fromCache, run);
        const MeshHeader* header = GeometryGetMesh(AtomicGetGeometry(box->atomic));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->flags, u32{MeshHeaderTriStrip});
        ASSERT_EQ(header->numMeshes, 1u);
        EXPECT_GT(header->totalIndicesInMesh, 14u);  // at least a strip over all twelve triangles
        EXPECT_LT(header->totalIndicesInMesh, 36u);
        Mesh_Destroy(box);
    }
}

// A cache file that is cut, damaged or older than its object is rebuilt
// from the object, and the next run reads the rebuilt file.
TEST_F(MeshTest, AStaleOrDamagedCacheFileIsRebuilt) {
    ASSERT_NE(Mesh_Load("Models\\Box.lwo", 0), nullptr);
    const std::string dff = CacheFile("Models\\Box", "dff");
    const auto whole = fs::file_size(dff);
    struct Case {
        const char* what;
        void (*damage)(const std::string& dff, std::uintmax_t size);
    };
    const Case cases[] = {
        {"cut in half", [](const std::string& f, std::uintmax_t size) { fs::resize_file(f, size / 2); }},
        {"garbage", [](const std::string& f, std::uintmax_t size) { std::ofstream(f) << std::string(size, 'x'); }},
        {"empty", [](const std::string& f, std::uintmax_t) { fs::resize_file(f, 0); }},
        {"older than the object",
         [](const std::string&, std::uintmax_t) {
             fs::last_write_time("Data/Models/Box.lwo", fs::file_time_type::clock::now() + std::chrono::hours(1));
         }},
    };
    for (const Case& c : cases) {
        Restart();
        c.damage(dff, whole);
        Mesh* rebuilt = Mesh_Load("Models\\Box.lwo", 0);
        ASSERT_NE(rebuilt, nullptr) << c.what;
        EXPECT_EQ(rebuilt->fromCache, 0u) << c.what;
        EXPECT_EQ(Triangles(rebuilt), 12) << c.what;
        fs::last_write_time("Data/Models/Box.lwo", fs::last_write_time(dff) - std::chrono::hours(2));
        Restart();
        Mesh* read = Mesh_Load("Models\\Box.lwo", 0);
        ASSERT_NE(read, nullptr) << c.what;
        EXPECT_EQ(read->fromCache, 1u) << c.what;
    }
}

// Damaged data names its file in one line on the log, and loading goes on:
// an object whose texture is damaged loads with the surface untextured, a
// damaged object is left out.
TEST_F(MeshTest, DamagedFilesAreNamedOnTheLog) {
    WriteFile("Data/Models/Crate.png", "not a picture at all");
    testing::internal::CaptureStderr();
    Mesh* box = Mesh_Load("Models\\Box.lwo", 0);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Triangles(box), 12);
    EXPECT_EQ(log.rfind("texture: \"", 0), 0u) << log;
    EXPECT_NE(log.find("Models\\Crate.png\" is damaged or not a picture; its surfaces draw without it\n"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

    WriteFile("Data/Models/Broken.lwo", "FORM\0\0\0\x08LWO2garbage");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Mesh_Load("Models\\Broken.lwo", 0), nullptr);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "mesh: \"Models\\Broken.lwo\" is damaged or not an object file; it is left out\n");
    // A missing object is no damage: nothing is logged.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Mesh_Load("Models\\Missing.lwo", 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    Mesh_Destroy(box);
}

// The sample's crate planks are a picture of two colours kept as a palette:
// the file reads as a palettised image, and the crate's texture shows the
// two browns and nothing else.
TEST_F(MeshTest, TheSampleCratesPaletteGivesItsTextureTheTwoBrowns) {
    Image* file = ImageRead("Data/Models/Crate.png");
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file->depth, 32);
    const u8 plank[2][3] = {{138, 92, 46}, {170, 118, 62}};
    std::set<std::vector<u8>> entries;
    for (i32 i = 0; i < 2; ++i) entries.insert(std::vector<u8>(file->palette + 4 * i, file->palette + 4 * i + 3));
    EXPECT_EQ(entries, (std::set<std::vector<u8>>{{plank[0], plank[0] + 3}, {plank[1], plank[1] + 3}}));
    ImageDestroy(file);

    Mesh* box = Mesh_Load("Models\\Box.lwo", 0);
    ASSERT_NE(box, nullptr);
    const Texture* texture = GeometryGetMaterial(AtomicGetGeometry(box->atomic), 0)->texture;
    ASSERT_NE(texture, nullptr);
    Image* drawn = ImageCreate(texture->raster->width, texture->raster->height, 32);
    ASSERT_NE(ImageAllocatePixels(drawn), nullptr);
    ASSERT_NE(ImageSetFromRaster(drawn, texture->raster), nullptr);
    std::set<std::vector<u8>> colours;
    for (i32 y = 0; y < drawn->height; ++y)
        for (i32 x = 0; x < drawn->width; ++x) {
            const u8* p = drawn->pixels + y * drawn->stride + x * 4;
            colours.insert(std::vector<u8>(p, p + 3));
        }
    EXPECT_EQ(colours.size(), 2u);
    ImageDestroy(drawn);
    Mesh_Destroy(box);
}

// A name asking for mipmaps ("&M") gives its textures every level, built
// from the picture itself: the data cache holds no files of smaller levels.
TEST_F(MeshTest, AMipmappedObjectsTextureHasItsLevels) {
    CopyModel("Models/Box.lwo", "Models/&M_Box.lwo");
    testing::internal::CaptureStderr();
    Mesh* box = Mesh_Load("Models\\&M_Box.lwo", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->renderFlags & MESH_MIPMAPS);
    Texture* texture = GeometryGetMaterial(AtomicGetGeometry(box->atomic), 0)->texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(RasterGetNumLevels(texture->raster), 6);  // 32 x 32 down to 1 x 1
    Mesh_Destroy(box);
}

// Each smaller level of a mipmapped texture is read from the picture at the
// level's size; a palettised picture's levels are brought back to palettes
// of their own (at most 256 colours), however many colours the averaging
// of its pixels makes. The fixture: a 64 x 64 picture of 256 colours whose
// 2 x 2 blocks average to more than 256 colours.
TEST_F(MeshTest, APalettisedPicturesSmallerLevelsKeepPalettes) {
    Image* picture = ImageCreate(64, 64, 8);
    ASSERT_NE(ImageAllocatePixels(picture), nullptr);
    for (i32 i = 0; i < 256; ++i) {
        const u8 entry[4] = {u8(i), u8(i * 37), u8(i * 91), 255};
        std::memcpy(picture->palette + 4 * i, entry, 4);
    }
    for (i32 y = 0; y < 64; ++y)
        for (i32 x = 0; x < 64; ++x) picture->pixels[y * picture->stride + x] = u8(x * x + 3 * y * y + x * y);
    std::set<std::vector<i32>> averages;
    for (i32 y = 0; y < 64; y += 2)
        for (i32 x = 0; x < 64; x += 2) {
            std::vector<i32> sum(3, 0);
            for (i32 d = 0; d < 4; ++d)
                for (i32 c = 0; c < 3; ++c)
                    sum[c] += picture->palette[4 * picture->pixels[(y + d / 2) * picture->stride + x + d % 2] + c];
            averages.insert(sum);
        }
    ASSERT_GT(averages.size(), 256u);
    ASSERT_NE(PNGImageWrite(picture, "Data/Models/Crate.png"), nullptr);
    ImageDestroy(picture);

    CopyModel("Models/Box.lwo", "Models/&M_Box.lwo");
    Mesh* box = Mesh_Load("Models\\&M_Box.lwo", 0);
    ASSERT_NE(box, nullptr);
    Texture* texture = GeometryGetMaterial(AtomicGetGeometry(box->atomic), 0)->texture;
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(RasterGetNumLevels(texture->raster), 7);  // 64 x 64 down to 1 x 1
    ASSERT_NE(RasterLock(texture->raster, 1, RasterLockRead), nullptr);
    Image* level = ImageCreate(32, 32, 32);
    ASSERT_NE(ImageAllocatePixels(level), nullptr);
    ASSERT_NE(ImageSetFromRaster(level, texture->raster), nullptr);
    RasterUnlock(texture->raster);
    std::set<std::vector<u8>> colours;
    for (i32 y = 0; y < 32; ++y)
        for (i32 x = 0; x < 32; ++x) {
            const u8* p = level->pixels + y * level->stride + x * 4;
            colours.insert(std::vector<u8>(p, p + 3));
        }
    EXPECT_LE(colours.size(), 256u);
    EXPECT_GT(colours.size(), 64u);
    ImageDestroy(level);
    Mesh_Destroy(box);
}

// The test track's objects keep their textures in texture dictionaries
// beside them, DXT-compressed: the device has no such textures, so they are
// decoded into 16-bit rasters (565 for the opaque road, 4444 for the crate's
// and the glass's alpha), where the pictures would give 32-bit ones. A
// damaged dictionary is named on the log and the pictures are read instead.
TEST_F(MeshTest, TheTestTracksTexturesComeFromItsDictionaries) {
    fs::create_directories("Data/Tracks/Test");
    fs::copy(fs::path(ORX_BINARY_DIR) / "game/Data/Tracks/Test", "Data/Tracks/Test", fs::copy_options::recursive);
    D3D8NativeTextureSetConversion(1);  // as the game reads them
    struct Case {
        const char* object;
        const char* texture;
        i32 format;
    };
    const auto pixelFormat = [](const Texture* t) { return (i32{t->raster->format} << 8) & RasterFormatPixelMask; };
    for (const Case& c : {Case{"Tracks\\Test\\Track.lwo", "Road", RasterFormat565},
                          Case{"Tracks\\Test\\Crate.lwo", "Crate", RasterFormat4444},
                          Case{"Tracks\\Test\\T_Glass.lwo", "Glass", RasterFormat4444}}) {
        Mesh* mesh = Mesh_Load(c.object, 0);
        ASSERT_NE(mesh, nullptr) << c.object;
        ASSERT_NE(mesh->texDictionary, nullptr);
        const Texture* texture = TexDictionaryFindNamedTexture(mesh->texDictionary, c.texture);
        ASSERT_NE(texture, nullptr) << c.object;
        EXPECT_EQ(pixelFormat(texture), c.format) << c.object;
        bool used = false;
        const Geometry* geometry = AtomicGetGeometry(mesh->atomic);
        for (i32 m = 0; m < GeometryGetNumMaterials(geometry); ++m) used = used || GeometryGetMaterial(geometry, m)->texture == texture;
        EXPECT_TRUE(used) << c.object;
        Mesh_Destroy(mesh);
    }
    WriteFile("Data/Tracks/Test/Crate.txd", "not a dictionary");
    testing::internal::CaptureStderr();
    Mesh* crate = Mesh_Load("Tracks\\Test\\Crate.lwo", MESH_LOAD_UNCACHED);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("\"Tracks\\Test\\Crate.txd\" is damaged"), std::string::npos) << log;
    ASSERT_NE(crate, nullptr);
    const Texture* planks = GeometryGetMaterial(AtomicGetGeometry(crate->atomic), 0)->texture;
    ASSERT_NE(planks, nullptr);
    EXPECT_NE(pixelFormat(planks), RasterFormat4444);
    Mesh_Destroy(crate);
    D3D8NativeTextureSetConversion(0);
}

// The Canyon's field gate takes its planks from its dictionary in the three
// block formats: DXT1 on its face toward the road, DXT3 on its ends, DXT5 on
// its back. Each texture, decoded for the device, is its source picture (the
// crate's two browns) within the error of its format: the blocks' 5- and
// 6-bit colours (up to 4 off), and for the DXT3 and DXT5 textures, kept in a
// 4444 raster for their alpha, 4 bits a channel on top (up to 8 more).
TEST_F(MeshTest, TheGatesTexturesInEachBlockFormatAreTheirSourcePicture) {
    D3D8NativeTextureSetConversion(1);  // as the game reads them
    Image* source = ImageRead("Data/Models/Crate.png");
    ASSERT_NE(source, nullptr);
    Mesh* gate = Mesh_Load("Models\\Gate.lwo", 0);
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(gate->texDictionary, nullptr);
    struct Case {
        const char* texture;
        i32 format;
        i32 error;  // per channel
    };
    const Geometry* geometry = AtomicGetGeometry(gate->atomic);
    for (const Case& c : {Case{"Crate", RasterFormat565, 4}, Case{"GateEnd", RasterFormat4444, 12},
                          Case{"GateBack", RasterFormat4444, 12}}) {
        const Texture* texture = TexDictionaryFindNamedTexture(gate->texDictionary, c.texture);
        ASSERT_NE(texture, nullptr) << c.texture;
        EXPECT_EQ((i32{texture->raster->format} << 8) & RasterFormatPixelMask, c.format) << c.texture;
        bool used = false;
        for (i32 m = 0; m < GeometryGetNumMaterials(geometry); ++m)
            used = used || GeometryGetMaterial(geometry, m)->texture == texture;
        EXPECT_TRUE(used) << c.texture;
        ASSERT_EQ(texture->raster->width, source->width);
        ASSERT_EQ(texture->raster->height, source->height);
        Image* decoded = ImageCreate(texture->raster->width, texture->raster->height, 32);
        ASSERT_NE(ImageAllocatePixels(decoded), nullptr);
        ASSERT_NE(ImageSetFromRaster(decoded, texture->raster), nullptr);
        i32 worst = 0;
        for (i32 y = 0; y < source->height; ++y)
            for (i32 x = 0; x < source->width; ++x) {
                const u8* want = source->palette + 4 * source->pixels[y * source->stride + x];
                const u8* got = decoded->pixels + y * decoded->stride + x * 4;
                for (i32 k = 0; k < 3; ++k) worst = std::max(worst, std::abs(i32{got[k]} - i32{want[k]}));
                EXPECT_EQ(got[3], 255) << c.texture << " " << x << "," << y;
            }
        EXPECT_LE(worst, c.error) << c.texture;
        ImageDestroy(decoded);
    }
    Mesh_Destroy(gate);
    ImageDestroy(source);
    D3D8NativeTextureSetConversion(0);
}

// The module's start-up hands its line test on through a callback slot and
// hangs its drawing and environment-map frames under the root frame.
TEST_F(MeshTest, StartUpRegistersTheLineTestAndAttachesItsFrames) {
    static Frame* root = FrameCreate();
    static const EngineHost host{nullptr, nullptr, nullptr, [] { return root; }, nullptr, nullptr};
    Engine_SetHost(&host);
    Restart();
    EXPECT_EQ(Mesh_GetDrawFrame()->parent, root);
    EXPECT_EQ(Mesh_GetEnvMapFrame()->parent, root);
    Util_Function* slot = Mesh_GetLineTest();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, reinterpret_cast<Util_Function>(&Mesh_ForAllLineIntersections));
    // A second start-up keeps the slot.
    Restart();
    EXPECT_EQ(Mesh_GetLineTest(), slot);
    Mesh_Shutdown();
    Engine_SetHost(nullptr);
    EXPECT_EQ(root->child, nullptr);
    Mesh_Init();
}

// A converted mesh carries a collision tree over its triangles, kept in the
// mesh cache, and the line test handed on through the slot walks it: a line
// down through the box crosses its top face.
TEST_F(MeshTest, MeshesCarryTheCollisionTreeTheLineTestWalks) {
    for (u32 run = 0; run < 2; ++run) {
        if (run == 1) Restart();
        Mesh* box = Mesh_Load("Models\\Box.lwo", 0);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->fromCache, run);
        EXPECT_EQ(CollisionGeometryQueryData(AtomicGetGeometry(box->atomic)), 1);
        using LineTest = decltype(&Mesh_ForAllLineIntersections);
        const auto lineTest = reinterpret_cast<LineTest>(*Mesh_GetLineTest());
        const Vector3d start = {0.3f, 3.0f, -0.1f}, down = {0.0f, -1.0f, 0.0f};
        std::vector<f32> heights;
        ASSERT_EQ(lineTest(box, &start, &down, 2.5f,
                           [](Mesh*, i32, const Vector3d* point, f32, void* seen) {
                               static_cast<std::vector<f32>*>(seen)->push_back(point->y);
                               return 0;
                           },
                           &heights),
                  1u);
        ASSERT_EQ(heights.size(), 1u);  // the top face; the bottom one faces away
        EXPECT_NEAR(heights[0], 1.0f, 1e-5f);
        Mesh_Destroy(box);
    }
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A texture's copy in the data cache is renewed when the object's image is
// newer than the copy, and kept while it is not. The object may name the
// image ".psd": it is read as the ".bmp" of that name.
TEST_F(MeshTest, ATexturesCacheCopyIsRenewedWhenItsImageIsNewer) {
    const auto read = [] {
        MeshTexture_Begin("Tests", 0);
        Texture* texture = MeshTexture_Read("Tile.psd");
        MeshTexture_End();
        ASSERT_NE(texture, nullptr);
        TextureDestroy(texture);
    };
    const std::string image = "Data/Tests/Tile.bmp";
    WriteBmp("Data/Tests/Tile.bmp", 0xFF0000);
    read();
    const std::string copy = CacheFile("Tile", "bmp");
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(Bytes(copy), Bytes(image));
    WriteBmp("Data/Tests/Tile.bmp", 0x00FF00);
    fs::last_write_time(image, fs::last_write_time(copy) + std::chrono::hours(1));
    read();
    EXPECT_EQ(Bytes(copy), Bytes(image)) << "renewed";
    WriteBmp("Data/Tests/Tile.bmp", 0x0000FF);
    fs::last_write_time(image, fs::last_write_time(copy) - std::chrono::hours(1));
    const std::string kept = Bytes(copy);
    read();
    EXPECT_EQ(Bytes(copy), kept) << "an older image leaves the copy";
    EXPECT_NE(kept, Bytes(image));
}

// Reading and writing a mesh's cache file are each one trace line.
TEST_F(MeshTest, CacheFilesReadAndWrittenAreTraced) {
    setenv("ORX_TRACE", "1", 1);
    testing::internal::CaptureStderr();
    Mesh* box = Mesh_Load("Models\\Box.lwo", 0);
    const std::string said = testing::internal::GetCapturedStderr();
    unsetenv("ORX_TRACE");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(said.find("Mesh_LoadDFF - Models\\Box"), std::string::npos) << said;
    EXPECT_NE(said.find("Mesh_SaveDFF - Models\\Box"), std::string::npos) << said;
    Mesh_Destroy(box);
}

TEST_F(MeshTest, NamesGiveRenderFlags) {
    struct Case {
        const char* name;
        u16 flags;
        bool transparent;
    };
    const Case cases[] = {
        {"Models\\A_Glow.lwo", MESH_ADDITIVE, true},
        {"Models\\S_Shade.lwo", MESH_MULTIPLICATIVE, true},
        {"Models\\T_Glass_ZT.lwo", MESH_ALPHA_BLEND | MESH_NO_DEPTH_TEST, true},
        {"Models\\Plain_ZW.lwo", MESH_NO_DEPTH_WRITE, false},
        {"Models\\&AT_Both.lwo", MESH_ADDITIVE, true},  // "A" wins over "T"
        {"Models\\&RW_Deep.lwo", MESH_NO_DEPTH_TEST | MESH_NO_DEPTH_WRITE, false},
    };
    Mesh_SetLoadFlag(1);
    for (const Case& c : cases) {
        std::string file = std::string(c.name).substr(7);
        CopyModel("Models/Box.lwo", "Models/" + file);
        Mesh* mesh = Mesh_Load(c.name, 0);
        ASSERT_NE(mesh, nullptr) << c.name;
        const bool fogged = !(c.flags & (MESH_ADDITIVE | MESH_MULTIPLICATIVE));
        EXPECT_EQ(mesh->renderFlags, c.flags | (fogged ? MESH_FOG : 0)) << c.name;
        EXPECT_EQ((mesh->state & MESH_TRANSPARENT) != 0, c.transparent) << c.name;
        if (c.transparent) {
            EXPECT_EQ(GeometryGetMaterial(AtomicGetGeometry(mesh->atomic), 0)->color.alpha, 254) << c.name;
        }
    }
    Mesh_SetLoadFlag(0);
}

TEST_F(MeshTest, TheRenderListHoldsAtMost1280Meshes) {
    CopyModel("Models/Box.lwo", "Models/T_Box.lwo");
    Mesh* glass = Mesh_Load("Models\\T_Box.lwo", 0);
    ASSERT_NE(glass, nullptr);
    FrameNode_Init();
    FrameNode* root = FrameNode_Create(nullptr);
    Mesh_BeginRenderList();
    for (u32 i = 0; i < MESH_RENDER_LIST_CAPACITY + 1; ++i) {
        FrameNode* node = FrameNode_Create(root);
        EXPECT_EQ(Mesh_RenderInstance(nullptr, nullptr, glass, node), 1u);
    }
    EXPECT_EQ(Mesh_GetRenderListCount(), MESH_RENDER_LIST_CAPACITY);
    Mesh_BeginRenderList();
    EXPECT_EQ(Mesh_GetRenderListCount(), 0u);
    FrameNode_Shutdown();
}

// With material effects on, each frame's render list start puts the
// environment-map frame where the chosen node is; with them off it stays.
TEST_F(MeshTest, TheEnvironmentMapFrameFollowsItsNodeWithMaterialEffects) {
    FrameNode_Init();
    FrameNode* node = FrameNode_Create(FrameNode_Create(nullptr));
    const Vector3d first{1.0f, 2.0f, 3.0f}, second{-4.0f, 5.0f, 6.0f};
    FrameNode_SetPosition(node, &first);
    Mesh_SetEnvMapNode(node);
    EngineFlags_Set(ENGINEFLAG_MATERIALEFFECTS, 1);
    Mesh_BeginRenderList();
    const Vector3& at = Mesh_GetEnvMapFrame()->modelling.pos;
    EXPECT_EQ((std::vector<f32>{at.x, at.y, at.z}), (std::vector<f32>{1.0f, 2.0f, 3.0f}));
    EngineFlags_Set(ENGINEFLAG_MATERIALEFFECTS, 0);
    FrameNode_SetPosition(node, &second);
    Mesh_BeginRenderList();
    EXPECT_EQ((std::vector<f32>{at.x, at.y, at.z}), (std::vector<f32>{1.0f, 2.0f, 3.0f}));
    Mesh_SetEnvMapNode(nullptr);
    FrameNode_Shutdown();
}

TEST(MeshPaths, FileNamesComeAfterTheLastSeparator) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {{"a\\b\\c.lwo", "c.lwo"}, {"a/b.lwo", "b.lwo"}, {"plain", "plain"}, {"dir\\", ""}};
    for (const Case& c : cases) {
        char out[32];
        Path_GetFileName(out, sizeof out, c.path);
        EXPECT_STREQ(out, c.name) << c.path;
    }
}

}  // namespace
