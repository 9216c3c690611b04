#pragma once
// The mesh module on the Direct3D 8 driver over the reference device, with
// the world library and material effects attached, in a temporary game
// folder holding the sample models of the built game folder.
#include <filesystem>
#include <string>

#include "renderlib/driver/d3d8/driverfixture.h"

struct Mesh;

class MeshTest : public DriverTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file of the temporary game folder (path with '/').
    static void WriteFile(const std::string& path, const std::string& bytes);
    // The built sample object copied to another name of the data tree.
    static void CopyModel(const std::string& from, const std::string& to);
    // A size x size BMP of one colour at a path of the data tree.
    static void WriteBmp(const std::string& path, u32 colour, i32 size = 8);
    // The host path of a name's mesh-cache file.
    static std::string CacheFile(const std::string& name, const char* extension);
    // Mesh module and file system started again, as in a new run.
    void Restart();

    std::filesystem::path root;
    std::filesystem::path previous;
};

u32 Mesh_PoolCount();
