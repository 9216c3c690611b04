#include "engine/assets/matanim.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/mesh.h"
#include "engine/assets/meshload.h"
#include "engine/assets/meshtexture.h"
#include "engine/core/engineflags.h"
#include "engine/core/config.h"
#include "mesh_fixture.h"
#include "renderlib/plugin/matfx/matfx.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"
#include "tools/cfbc/compile.h"

namespace {

// A material of the mesh "Tests\Pool.lwo" flipping through three textures
// listed in its sequence file "Tests\Water.seq": the sequence
// "Tests\Water.bmp" of the frames Water0, Water1 and Water2, with its
// settings in "Tests\Water.cfg".
class MatAnimTest : public MeshTest {
protected:
    void SetUp() override {
        MeshTest::SetUp();
        WriteBmp("Data/Tests/Water0.bmp", 0xFF0000);
        WriteBmp("Data/Tests/Water1.bmp", 0x00FF00);
        WriteBmp("Data/Tests/Water2.bmp", 0x0000FF);
        // The empty line repeats Water1.
        WriteFile("Data/Tests/Water.seq", "Water0\nWater1\n\nWater2.bmp\n");
        pool.name = poolName;
        Cfg_Init();
        material = MaterialCreate();
    }
    void TearDown() override {
        MaterialDestroy(material);
        MeshTest::TearDown();
    }
    void Settings(const std::string& text) {
        WriteFile("source.cfg", text);
        std::string error;
        ASSERT_TRUE(Cfbc_Compile("source.cfg", "Tests\\Water.cfg", ".", &error)) << error;
    }
    MatAnim* StartSequence() {
        MeshTexture_Begin("Tests", 0);
        MatAnim_SetupMaterial(&pool, material, "SEQ:Tests\\Water.seq#ENV:0.50|chrome.bmp");
        MeshTexture_End();
        return MatAnim_Find("Tests\\Water.bmp_00");
    }
    std::string Shown() const { return material->texture ? material->texture->name : "<none>"; }

    Material* material = nullptr;
    char poolName[16] = "Tests\\Pool.lwo";
    Mesh pool{};
};

TEST_F(MatAnimTest, FramesStepByTime) {
    Settings("SQT\n    TIME = 0.5\n    FRAMES = 0120\n");
    MatAnim* anim = StartSequence();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->slotCount, 4u);
    const char* expected[] = {"Water0", "Water1", "Water1", "Water0", "Water0", "Water1", "Water1", "Water0"};
    for (const char* name : expected) {
        EXPECT_EQ(Shown(), name);
        MatAnim_UpdateAll(0.25f);
        MatAnim_UpdateAll(0.25f);
    }
    // The game sets frames directly too, and reads their texture names.
    char frameName[64] = "";
    MatAnim_GetFrameName(anim, 3, frameName, sizeof frameName);
    EXPECT_STREQ(frameName, "Water2.bmp");
    EXPECT_EQ(Shown(), "Water2");
}

TEST_F(MatAnimTest, WideFramesTakeTwoDigits) {
    Settings("SQT\n    TIME = 1\n    FRAMESWIDE = 0300\n");
    MatAnim* anim = StartSequence();
    ASSERT_NE(anim, nullptr);
    // Frame 0 at the start, then "00", "03" (the end returns to the first
    // pair), "00".
    for (const char* name : {"Water0", "Water0", "Water2", "Water0"}) {
        EXPECT_EQ(Shown(), name);
        MatAnim_UpdateAll(1.0f);
    }
}

TEST_F(MatAnimTest, WithoutFramesOnlyTheGameMovesIt) {
    MatAnim* anim = StartSequence();
    ASSERT_NE(anim, nullptr);
    MatAnim_UpdateAll(10.0f);
    EXPECT_EQ(Shown(), "Water0");
    MatAnim_SetFrame(anim, 1);
    EXPECT_EQ(Shown(), "Water1");
}

// With the sequence switch off the surface text's sequence is left out.
TEST_F(MatAnimTest, TheSequenceSwitchOffLeavesSequencesOut) {
    Mesh_SetSequenceSwitch(0);
    EXPECT_EQ(StartSequence(), nullptr);
    EXPECT_EQ(Shown(), "<none>");
    Mesh_SetSequenceSwitch(1);
    EXPECT_NE(StartSequence(), nullptr);
    EXPECT_EQ(Shown(), "Water0");
}

TEST_F(MatAnimTest, RecordsAreFoundByNameOrPrefix) {
    ASSERT_NE(StartSequence(), nullptr);
    EXPECT_NE(MatAnim_Find("tests\\WATER.BMP_00"), nullptr);
    EXPECT_NE(MatAnim_Find("tests\\water*"), nullptr);
    EXPECT_EQ(MatAnim_Find("tests\\water"), nullptr);
    // A second sequence of the same file gets the next number.
    Material* other = MaterialCreate();
    MeshTexture_Begin("Tests", 0);
    MatAnim_SetupMaterial(&pool, other, "SEQ:Tests\\Water.seq");
    MeshTexture_End();
    EXPECT_NE(MatAnim_Find("Tests\\Water.bmp_01"), nullptr);
    MatAnim_Release(other);
    EXPECT_EQ(MatAnim_Find("Tests\\Water.bmp_01"), nullptr);
    // Frames numbered after an underscore: the name keeps its own digits.
    WriteBmp("Data/Tests/Char01_0.bmp", 0xFF0000);
    WriteBmp("Data/Tests/Char01_1.bmp", 0x00FF00);
    WriteFile("Data/Tests/Char.seq", "Char01_0\nChar01_1\n");
    MeshTexture_Begin("Tests", 0);
    MatAnim_SetupMaterial(&pool, other, "SEQ:Tests\\Char.seq");
    MeshTexture_End();
    EXPECT_NE(MatAnim_Find("Tests\\Char01.bmp_00"), nullptr);
    MatAnim_Release(other);
    MaterialDestroy(other);
}

// "ENV:" gives a converted mesh's material an environment map with its
// coefficient; the game can swap the map's texture later.
TEST_F(MatAnimTest, EnvironmentMapsGoOnConvertedMaterials) {
    EngineFlags_Set(ENGINEFLAG_MATERIALEFFECTS, 1);
    WriteBmp("Data/Tests/chrome.bmp", 0xC0C0D0);
    WriteBmp("Data/Tests/gold.bmp", 0xD0A020);
    Mesh* box = Mesh_Load("Models\\Box.lwo", 0);
    ASSERT_NE(box, nullptr);
    Material* boxMaterial = GeometryGetMaterial(AtomicGetGeometry(box->atomic), 0);
    MeshTexture_Begin("Tests", 0);
    MatAnim_SetupMaterial(box, boxMaterial, "ENV:0.75|chrome.bmp");
    Texture* gold = MeshTexture_Read("gold.bmp");
    MeshTexture_End();
    EXPECT_EQ(MatFXMaterialGetEffects(boxMaterial), MatFXEffectEnvMap);
    ASSERT_NE(MatFXMaterialGetEnvMapTexture(boxMaterial), nullptr);
    EXPECT_STREQ(MatFXMaterialGetEnvMapTexture(boxMaterial)->name, "chrome");
    EXPECT_EQ(box->matAnim->envTextureCount, 1u);
    Mesh_SetEnvMapTexture(box, gold);
    EXPECT_STREQ(MatFXMaterialGetEnvMapTexture(boxMaterial)->name, "gold");
    TextureDestroy(gold);
    // Without material effects the text asks for nothing.
    EngineFlags_Set(ENGINEFLAG_MATERIALEFFECTS, 0);
    MatAnim_SetupMaterial(box, material, "ENV:0.75|chrome.bmp");
    EXPECT_EQ(MatFXMaterialGetEffects(material), MatFXEffectNull);
    Mesh_Destroy(box);
}

TEST(TextureSwaps, AtMost64AreKept) {
    Mesh_ClearTextureSwaps();
    for (u32 i = 0; i < MATANIM_MAX_SWAPS + 1; ++i) {
        Mesh_AddTextureSwap(("from" + std::to_string(i)).c_str(), ("to" + std::to_string(i)).c_str());
    }
    EXPECT_STREQ(Mesh_SwapTextureName("FROM63"), "to63");
    EXPECT_STREQ(Mesh_SwapTextureName("from64"), "from64");  // the 65th was not stored
    Mesh_AddTextureSwap("From1", "again");  // the same name is replaced
    EXPECT_STREQ(Mesh_SwapTextureName("from1"), "again");
    Mesh_ClearTextureSwaps();
    EXPECT_STREQ(Mesh_SwapTextureName("from1"), "from1");
    // A swap of a sequence's frames, given by their file names, applies to
    // the texture names meshes read.
    Mesh_AddTextureSwap("Karts\\Paint0.png", "Paint2.png");
    EXPECT_STREQ(Mesh_SwapTextureName("Paint0"), "Paint2");
    Mesh_ClearTextureSwaps();
}

}  // namespace
