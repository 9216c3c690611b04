/*
 * Gives each test a running engine and mesh module inside a temporary folder of its own. SetUp
 * starts the engine, copies the built models into the folder, makes it the working directory and
 * then starts the file system, cache and mesh module. The file helpers take paths relative to that
 * directory, so they belong between SetUp and TearDown. Restart keeps the folder, which lets a
 * later load find the cache files of an earlier one.
 */
#include "mesh_fixture.h"

#include <stdlib.h>

#include <fstream>

#include "engine/assets/lwobject.h"
#include "engine/assets/mesh.h"
#include "engine/core/blockpool.h"
#include "engine/core/datacache.h"
#include "engine/core/filesys.h"
#include "renderlib/plugin/anisot/anisot.h"
#include "renderlib/plugin/collis/collis.h"
#include "renderlib/plugin/hanim/hanim.h"
#include "renderlib/plugin/matfx/matfx.h"
#include "renderlib/plugin/skin2/skin.h"
#include "renderlib/src/image.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/tool/bmp/bmp.h"
#include "renderlib/tool/png/png.h"
#include "renderlib/world/world.h"

namespace fs = std::filesystem;

void MeshTest::SetUp() {
    DriverTest::SetUp();
    window = MakeWindow(64, 64);
    ASSERT_EQ(EngineInit(nullptr, 0, 0x300000), 1);
    // The plugins attach after EngineInit and before EngineOpen, because they extend the engine's
    // objects and the sizes are fixed once it opens.
    ASSERT_EQ(WorldLibraryAttach(), 1);
    ASSERT_EQ(MatFXPluginAttach(), 1);
    ASSERT_EQ(AnisotPluginAttach(), 1);
    ASSERT_EQ(CollisionPluginAttach(), 1);  // line tests against meshes
    ASSERT_EQ(SkinPluginAttach(), 1);       // skinned meshes
    ASSERT_EQ(HAnimPluginAttach(), 1);
    const EngineOpenParams params{window};
    ASSERT_EQ(EngineOpen(&params), 1);
    ASSERT_EQ(EngineStart(), 1);
    ImageRegisterFormat("bmp", BMPImageRead, BMPImageWrite);
    ImageRegisterFormat("png", PNGImageRead, PNGImageWrite);

    // mkdtemp writes the folder's name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/orx-mesh-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    previous = fs::current_path();
    fs::create_directories(root / "Data/Models");
    fs::copy(fs::path(ORX_BINARY_DIR) / "game/Data/Models", root / "Data/Models", fs::copy_options::recursive);
    fs::current_path(root);
    Fs_Init();
    Cache_Init(6);
    LwoObject_Init();
    Mesh_Init();
}

void MeshTest::TearDown() {
    Mesh_Shutdown();
    Fs_Shutdown();
    // The working directory moves back before the folder it pointed to is deleted.
    fs::current_path(previous);
    fs::remove_all(root);
    DriverTest::TearDown();
}

void MeshTest::Restart() {
    Mesh_Shutdown();
    Mesh_Init();
}

void MeshTest::WriteFile(const std::string& path, const std::string& bytes) {
    fs::path p(path);
    // A bare name such as "source.cfg" has no parent folder to create.
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

void MeshTest::CopyModel(const std::string& from, const std::string& to) {
    fs::path target = fs::path("Data") / to;
    fs::create_directories(target.parent_path());
    fs::copy_file(fs::path("Data") / from, target, fs::copy_options::overwrite_existing);
}

void MeshTest::WriteBmp(const std::string& path, u32 colour, i32 size) {
    fs::create_directories(fs::path(path).parent_path());
    Image* image = ImageCreate(size, size, 32);
    ASSERT_NE(ImageAllocatePixels(image), nullptr);
    for (i32 y = 0; y < size; ++y) {
        for (i32 x = 0; x < size; ++x) {
            // Rows are stepped by stride, which may be more than size * 4. The colour is 0xRRGGBB,
            // so 0xD0A020 is stored as 0xD0, 0xA0, 0x20 and an opaque alpha.
            u8* p = image->pixels + y * image->stride + x * 4;
            p[0] = static_cast<u8>(colour >> 16);
            p[1] = static_cast<u8>(colour >> 8);
            p[2] = static_cast<u8>(colour);
            p[3] = 255;
        }
    }
    EXPECT_NE(BMPImageWrite(image, path.c_str()), nullptr);
    ImageDestroy(image);
}

std::string MeshTest::CacheFile(const std::string& name, const char* extension) {
    char path[260];
    Cache_MakePath(path, sizeof path, name.c_str(), 1, "%s", extension);
    std::string host = path;
    // The engine's names use backslashes, which the host would take as part of a file name.
    for (char& c : host)
        if (c == '\\') c = '/';
    return host;
}

u32 Mesh_PoolCount() { return BlockPool_Count(Mesh_GetInstancePool()); }
