#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "renderlib/world/material.h"
#include "renderlib/world/mesh.h"
#include "renderlib/world/tristrip.h"
#include "renderlib/world/tristripgroup.h"
#include "worldfixture.h"

namespace {

using Triangle = std::array<u16, 3>;

// The triangle as its rotation that starts with its smallest index, so that
// equal triangles of equal winding compare equal.
Triangle Canonical(Triangle t) {
    while (t[0] > t[1] || t[0] > t[2]) t = Triangle{t[1], t[2], t[0]};
    return t;
}

bool Degenerate(const Triangle& t) { return t[0] == t[1] || t[1] == t[2] || t[2] == t[0]; }

// The triangles a strip draws, with their winding, degenerate ones left out.
std::vector<Triangle> StripTriangles(const u16* strip, std::size_t count) {
    std::vector<Triangle> triangles;
    for (std::size_t i = 0; i + 2 < count; ++i) {
        const Triangle t = i % 2 == 0 ? Triangle{strip[i], strip[i + 1], strip[i + 2]}
                                      : Triangle{strip[i + 1], strip[i], strip[i + 2]};
        if (!Degenerate(t)) triangles.push_back(Canonical(t));
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

class MeshBuilding : public WorldEngine {
protected:
    void TearDown() override {
        for (Material* material : materials_) MaterialDestroy(material);
        WorldEngine::TearDown();
    }
    Material* NewMaterial(u8 alpha = 255) {
        Material* material = MaterialCreate();
        material->color.alpha = alpha;
        materials_.push_back(material);
        return material;
    }
    // A build mesh of the triangles, material i for triangle i's material index.
    BuildMesh* Build(const std::vector<Triangle>& triangles, const std::vector<u16>& materialOf) {
        BuildMesh* mesh = BuildMeshCreate(0);
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            const u16 m = materialOf[i];
            EXPECT_TRUE(BuildMeshAddTriangle(mesh, materials_[m], triangles[i][0], triangles[i][1], triangles[i][2],
                                             m, 0, 0, 0));
        }
        return mesh;
    }
    std::vector<Material*> materials_;
};

TEST_F(MeshBuilding, QuadBecomesAStripOfFour) {
    NewMaterial();
    MeshHeader* header = MeshBuildConvert(Build({{0, 1, 2}, {2, 1, 3}}, {0, 0}), 1);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->flags, MeshHeaderTriStrip);
    ASSERT_EQ(header->numMeshes, 1);
    const MeshEntry& mesh = MeshHeaderGetMeshes(header)[0];
    ASSERT_EQ(mesh.numIndices, 4u);
    EXPECT_EQ(header->totalIndicesInMesh, 4u);
    EXPECT_EQ(StripTriangles(mesh.indices, 4), (std::vector<Triangle>{{0, 1, 2}, {1, 3, 2}}));
    MeshHeaderDestroy(header);
}

TEST_F(MeshBuilding, NoTrianglesGiveTheSharedEmptyHeader) {
    BuildMesh* mesh = BuildMeshCreate(5);
    EXPECT_EQ(MeshBuildConvert(mesh, 1), MeshHeaderGetEmpty());
    EXPECT_EQ(MeshHeaderGetEmpty()->numMeshes, 0);
}

TEST_F(MeshBuilding, TransparentMaterialsComeAfterOpaqueOnes) {
    NewMaterial(100);
    NewMaterial();
    NewMaterial(254);
    NewMaterial();
    const std::vector<Triangle> triangles = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}, {1, 2, 12}};
    for (i32 strips : {0, 1}) {
        MeshHeader* header = MeshBuildConvert(Build(triangles, {0, 1, 2, 3, 1}), strips);
        ASSERT_NE(header, nullptr);
        ASSERT_EQ(header->numMeshes, 4);
        const MeshEntry* meshes = MeshHeaderGetMeshes(header);
        EXPECT_EQ(meshes[0].material, materials_[1]);
        EXPECT_EQ(meshes[1].material, materials_[3]);
        EXPECT_EQ(meshes[2].material, materials_[0]);
        EXPECT_EQ(meshes[3].material, materials_[2]);
        if (!strips) {
            EXPECT_EQ(meshes[0].numIndices, 6u);
        }
        // The index runs follow each other in mesh order.
        EXPECT_EQ(meshes[1].indices, meshes[0].indices + meshes[0].numIndices);
        MeshHeaderDestroy(header);
    }
}

TEST_F(MeshBuilding, ListMeshesSpreadTheirVertices) {
    NewMaterial();
    // A fan around vertex 0 and two triangles apart from it.
    const std::vector<Triangle> triangles = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {5, 6, 7}, {8, 9, 10}};
    MeshHeader* header = MeshBuildConvert(Build(triangles, std::vector<u16>(5, 0)), 0);
    ASSERT_NE(header, nullptr);
    const MeshEntry& mesh = MeshHeaderGetMeshes(header)[0];
    ASSERT_EQ(mesh.numIndices, 15u);
    const std::vector<u16> expected = {0, 1, 2, 5, 6, 7, 8, 9, 10, 0, 2, 3, 0, 3, 4};
    EXPECT_EQ(std::vector<u16>(mesh.indices, mesh.indices + 15), expected);
    MeshHeaderDestroy(header);
}

TEST_F(MeshBuilding, JoiningKeepsTheWinding) {
    // Even length ending in 7, then a strip starting with 7: appended whole.
    EXPECT_EQ(StripJoin({{5, 6, 4, 7}, {7, 8, 9}}, true), (std::vector<u16>{5, 6, 4, 7, 7, 8, 9}));
    // Odd length: the first index once more keeps the next strip on an even place.
    EXPECT_EQ(StripJoin({{4, 6, 7}, {7, 8, 9}}, true), (std::vector<u16>{4, 6, 7, 7, 7, 8, 9}));
    EXPECT_EQ(StripJoin({{4, 6, 7}, {7, 8, 9}}, false), (std::vector<u16>{4, 6, 7, 7, 8, 9}));
    // Starting at the second-last index.
    EXPECT_EQ(StripJoin({{4, 6, 7}, {6, 8, 9}}, true), (std::vector<u16>{4, 6, 7, 6, 6, 8, 9}));
    EXPECT_EQ(StripJoin({{4, 5, 6, 7}, {6, 8, 9}}, true), (std::vector<u16>{4, 5, 6, 7, 6, 6, 6, 8, 9}));
    // Unrelated strips bridge through the last and first indices.
    EXPECT_EQ(StripJoin({{1, 2, 3, 4}, {7, 8, 9}}, true), (std::vector<u16>{1, 2, 3, 4, 4, 7, 7, 8, 9}));
    EXPECT_EQ(StripJoin({{1, 2, 3}, {7, 8, 9}}, true), (std::vector<u16>{1, 2, 3, 3, 7, 7, 7, 8, 9}));
}

TEST_F(MeshBuilding, DegenerateTrianglesStayAsStripsOfTheirOwn) {
    // Each of the first three shares edges with itself: none is linked to a
    // neighbour, and each is kept whole, as the list builder keeps it.
    const std::vector<StripTriangle> triangles = {{{1, 1, 2}}, {{2, 1, 1}}, {{3, 3, 3}}, {{0, 1, 2}}};
    auto strips = StripBuildGroup(triangles, 0);
    std::sort(strips.begin(), strips.end());
    EXPECT_EQ(strips, (std::vector<std::vector<u16>>{{0, 1, 2}, {1, 1, 2}, {2, 1, 1}, {3, 3, 3}}));

    // A material whose only triangle is degenerate still has its mesh.
    NewMaterial();
    NewMaterial();
    BuildMesh* build = Build({{0, 1, 2}, {5, 5, 6}}, {0, 1});
    MeshHeader* header = MeshBuildStrips(build, 0, 1);
    BuildMeshDestroy(build);
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->numMeshes, 2u);
    const MeshEntry* meshes = MeshHeaderGetMeshes(header);
    const MeshEntry& second = meshes[0].material == materials_[1] ? meshes[0] : meshes[1];
    EXPECT_EQ(std::vector<u16>(second.indices, second.indices + second.numIndices), (std::vector<u16>{5, 5, 6}));
    MeshHeaderDestroy(header);
}

// Random meshes: a grid with holes, flipped and degenerate triangles, and
// triangles over a small pool of vertices (edges shared by many triangles).
std::vector<Triangle> RandomMesh(std::mt19937& random) {
    std::vector<Triangle> triangles;
    const int size = 2 + static_cast<int>(random() % 8);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const u16 a = static_cast<u16>(y * (size + 1) + x), b = static_cast<u16>(a + 1);
            const u16 c = static_cast<u16>(a + size + 1), d = static_cast<u16>(c + 1);
            if (percent(random) < 85) triangles.push_back({a, b, c});
            if (percent(random) < 85) triangles.push_back(percent(random) < 10 ? Triangle{c, d, b} : Triangle{c, b, d});
        }
    std::uniform_int_distribution<int> pool(200, 206);
    for (int i = static_cast<int>(random() % 12); i > 0; --i)
        triangles.push_back({static_cast<u16>(pool(random)), static_cast<u16>(pool(random)),
                             static_cast<u16>(pool(random))});
    std::shuffle(triangles.begin(), triangles.end(), random);
    return triangles;
}

TEST_F(MeshBuilding, StripsCoverExactlyTheInputTriangles) {
    for (int m = 0; m < 3; ++m) NewMaterial();
    std::mt19937 random(20261212);
    for (int round = 0; round < 300; ++round) {
        const std::vector<Triangle> triangles = RandomMesh(random);
        std::vector<u16> materialOf(triangles.size());
        for (u16& m : materialOf) m = static_cast<u16>(random() % 3);
        const i32 mode = round % 4 == 3 ? 1 : 0;
        BuildMesh* build = Build(triangles, materialOf);
        MeshHeader* header = MeshBuildStrips(build, mode, 1);
        BuildMeshDestroy(build);
        ASSERT_NE(header, nullptr);
        for (u16 m = 0; m < 3; ++m) {
            std::vector<Triangle> expected;
            for (std::size_t i = 0; i < triangles.size(); ++i)
                if (materialOf[i] == m && !Degenerate(triangles[i])) expected.push_back(Canonical(triangles[i]));
            std::sort(expected.begin(), expected.end());
            std::vector<Triangle> drawn;
            const MeshEntry* meshes = MeshHeaderGetMeshes(header);
            for (u32 i = 0; i < header->numMeshes; ++i)
                if (meshes[i].material == materials_[m])
                    drawn = StripTriangles(meshes[i].indices, meshes[i].numIndices);
            ASSERT_EQ(drawn, expected) << "round " << round << " material " << m;
        }
        MeshHeaderDestroy(header);
    }
}

}  // namespace
