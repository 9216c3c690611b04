/*
 * Checks materials and material lists: default values, reference counts, chunk layout, reading
 * back and refusal of damaged chunks. Dressed supplies a material with a texture and a pipeline
 * owned by a test plug-in, whose rights callback puts the pipeline back when the material is read.
 * The Bytes overloads write a chunk, and ReadMaterial and ReadList take one in. The callback
 * records its data in a list at namespace scope, which SetUp empties before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/endian.h"
#include "renderlib/src/pipe/p2/pipeline.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/memorybytes.h"
#include "renderlib/world/material.h"
#include "worldfixture.h"

namespace {

constexpr u32 OwnerPluginId = 0x116;

// A plug-in that claims materials through the rights extension: it puts its
// pipeline back on the material, as the plug-in that wrote it had it.
Pipeline ownerPipeline{};
std::vector<u32> rightsSeen;
i32 ClaimMaterial(void* object, i32, i32, u32 data) {
    rightsSeen.push_back(data);
    static_cast<Material*>(object)->pipeline = &ownerPipeline;
    return 1;
}

class Materials : public WorldEngine {
protected:
    // The plug-in is registered before the callback is attached, because the callback is looked up
    // by the plug-in's id.
    void RegisterPlugins() override {
        ASSERT_GE(MaterialRegisterPlugin(0, OwnerPluginId, nullptr, nullptr, nullptr), 0);
        ASSERT_GE(MaterialSetStreamRightsCallBack(OwnerPluginId, ClaimMaterial), 0);
    }
    void SetUp() override {
        WorldEngine::SetUp();
        // The pipeline and the record of calls outlive a single test, so both are set afresh;
        // otherwise an earlier test's calls would still be in the list.
        ownerPipeline = Pipeline{};
        ownerPipeline.pluginId = OwnerPluginId;
        ownerPipeline.pluginData = 7;
        rightsSeen.clear();
    }

    // A material with a texture, a colour, factors and the owner's pipeline.
    static Material* Dressed() {
        Material* material = MaterialCreate();
        Texture* texture = TextureRead("kart", "kartmask");
        MaterialSetTexture(material, texture);
        // The material took its own reference in MaterialSetTexture, so this gives up only the one
        // from TextureRead.
        TextureDestroy(texture);
        material->color = RGBA{10, 20, 30, 40};
        material->surfaceProps = SurfaceProperties{0.5f, 0.25f, 0.75f};
        material->pipeline = &ownerPipeline;
        return material;
    }
    static std::vector<u8> Bytes(const Material* material) {
        // The assertion needs a function returning void, which the lambda is and this method is
        // not.
        return MemoryStreamBytes([&](Stream* s) { ASSERT_TRUE(MaterialStreamWrite(material, s)); });
    }
    static std::vector<u8> Bytes(const MaterialList* list) {
        return MemoryStreamBytes([&](Stream* s) { ASSERT_TRUE(MaterialListStreamWrite(list, s)); });
    }
    // Reads a chunk's body after its header.
    static Material* ReadMaterial(const std::vector<u8>& bytes) {
        ByteStream in(bytes);
        return StreamFindChunk(in.get(), ChunkMaterial, nullptr, nullptr) ? MaterialStreamRead(in.get()) : nullptr;
    }
    // The caller supplies the list and must deinitialize it after a successful read. If no list
    // header is found, the list is not passed to the reader at all.
    static MaterialList* ReadList(const std::vector<u8>& bytes, MaterialList* list) {
        ByteStream in(bytes);
        if (!StreamFindChunk(in.get(), ChunkMaterialList, nullptr, nullptr)) return nullptr;
        return MaterialListStreamRead(in.get(), list);
    }
};

TEST_F(Materials, NewMaterialsTakeTheDefaultsAndCountReferences) {
    // The fields are in the order ambient, specular, diffuse, so 0.25 here is the diffuse factor.
    const SurfaceProperties dull{0.5f, 0.0f, 0.25f};
    MaterialSetDefaultSurfaceProperties(&dull);
    Material* material = MaterialCreate();
    // Null restores the built-in factors of 1.0. The material made before keeps its values,
    // because the defaults are taken at creation.
    MaterialSetDefaultSurfaceProperties(nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->texture, nullptr);
    EXPECT_EQ(material->pipeline, nullptr);
    EXPECT_EQ(std::memcmp(&material->color, "\xFF\xFF\xFF\xFF", 4), 0);
    EXPECT_EQ(material->surfaceProps.ambient, 0.5f);
    EXPECT_EQ(material->surfaceProps.diffuse, 0.25f);
    EXPECT_EQ(MaterialCreate()->surfaceProps.specular, 1.0f);
    EXPECT_EQ(material->refCount, 1);

    // A second reference is added by hand, so the first destroy only lowers the count to 1 and the
    // material stays usable.
    ++material->refCount;
    EXPECT_EQ(MaterialDestroy(material), 1);
    EXPECT_EQ(material->refCount, 1);
    // The count is 2 because the specular check above created a material as well; it is still
    // alive after this one is gone.
    EXPECT_EQ(LiveMaterials(), 2);
    MaterialDestroy(material);
    EXPECT_EQ(LiveMaterials(), 1);
}

TEST_F(Materials, TextureReferencesFollowTheMaterial) {
    Material* material = MaterialCreate();
    Texture* first = TextureRead("kart", nullptr);
    Texture* second = TextureRead("wheel", nullptr);
    MaterialSetTexture(material, first);
    // One reference belongs to the test and one to the material. Replacing the texture must
    // release the old one and hold the new one.
    EXPECT_EQ(first->refCount, 2);
    MaterialSetTexture(material, first);  // the same texture again: no change
    EXPECT_EQ(first->refCount, 2);
    MaterialSetTexture(material, second);
    EXPECT_EQ(first->refCount, 1);
    EXPECT_EQ(second->refCount, 2);
    MaterialDestroy(material);
    EXPECT_EQ(second->refCount, 1);
    TextureDestroy(first);
    TextureDestroy(second);
}

TEST_F(Materials, ChunkLayoutOfAnUntexturedMaterial) {
    Material* material = MaterialCreate();
    material->color = RGBA{10, 20, 30, 40};
    material->surfaceProps = SurfaceProperties{0.5f, 0.25f, 0.75f};
    const std::vector<u8> bytes = Bytes(material);
    // The chunk header, struct header, 28-byte struct and empty extension header make 12 + 12 + 28
    // + 12 = 64. The chunk's length field leaves out its own header, hence 52.
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(LE_ReadU32(&bytes[0]), ChunkMaterial);
    EXPECT_EQ(LE_ReadU32(&bytes[4]), 52u);
    EXPECT_EQ(LE_ReadU32(&bytes[8]), ChunkLibraryId(LibraryVersion, LibraryBuild));
    EXPECT_EQ(LE_ReadU32(&bytes[12]), ChunkStruct);
    EXPECT_EQ(LE_ReadU32(&bytes[16]), 28u);
    const u8* body = &bytes[24];
    EXPECT_EQ(LE_ReadU32(body), 0u);
    // The bytes are 10, 20, 30 and 40 in hex, in the order red, green, blue, alpha.
    EXPECT_EQ(std::memcmp(body + 4, "\x0A\x14\x1E\x28", 4), 0);
    EXPECT_EQ(LE_ReadU32(body + 8), 0u);
    EXPECT_EQ(LE_ReadU32(body + 12), 0u);  // no texture chunk follows
    EXPECT_EQ(LE_ReadF32(body + 16), 0.5f);
    EXPECT_EQ(LE_ReadF32(body + 20), 0.25f);
    EXPECT_EQ(LE_ReadF32(body + 24), 0.75f);
    EXPECT_EQ(LE_ReadU32(&bytes[52]), ChunkExtension);
    EXPECT_EQ(LE_ReadU32(&bytes[56]), 0u);

    // A pipeline of no plug-in writes no rights.
    Pipeline anonymous{};
    material->pipeline = &anonymous;
    EXPECT_EQ(Bytes(material).size(), 64u);
    MaterialDestroy(material);
}

TEST_F(Materials, TexturedMaterialWithRightsReadsBackByteExactly) {
    Material* material = Dressed();
    const std::vector<u8> bytes = Bytes(material);
    EXPECT_EQ(LE_ReadU32(&bytes[4]), MaterialStreamGetSize(material));
    EXPECT_EQ(bytes.size(), 12 + MaterialStreamGetSize(material));

    Material* read = ReadMaterial(bytes);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->texture, nullptr);
    EXPECT_STREQ(read->texture->name, "kart");
    EXPECT_STREQ(read->texture->mask, "kartmask");
    EXPECT_EQ(read->texture, material->texture);  // found again in the dictionary
    // Exactly one call is expected, carrying the pluginData that SetUp gave the pipeline.
    EXPECT_EQ(rightsSeen, std::vector<u32>{7});
    EXPECT_EQ(read->pipeline, &ownerPipeline);
    // Equal bytes on a second write show that nothing written was lost in reading, rights
    // included.
    EXPECT_EQ(Bytes(read), bytes);
    MaterialDestroy(read);
    MaterialDestroy(material);
    EXPECT_EQ(LiveMaterials(), 0);
}

TEST_F(Materials, ListWritesRepeatsAsEarlierIndices) {
    MaterialList list;
    MaterialListInitialize(&list);
    Material* material = Dressed();
    Material* other = MaterialCreate();
    for (Material* m : {material, material, other, material}) MaterialListAppendMaterial(&list, m);
    // The list holds one reference for each entry, so both materials live on and can still be used
    // below.
    MaterialDestroy(material);
    MaterialDestroy(other);
    // The material stands at 0, 1 and 3, and the search gives the last of them.
    EXPECT_EQ(MaterialListFindMaterial(&list, material), 3);

    const std::vector<u8> bytes = Bytes(&list);
    EXPECT_EQ(LE_ReadU32(&bytes[4]), MaterialListStreamGetSize(&list));
    EXPECT_EQ(LE_ReadU32(&bytes[16]), 20u);  // struct: count and four index words
    // The count comes first, then -1 for an entry whose material chunk follows, or else the index
    // of the nearest earlier entry with the same material. Entry 3 therefore names 1 and not 0.
    const i32 expected[] = {4, -1, 0, -1, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(LE_ReadI32(&bytes[24 + 4 * i]), expected[i]) << i;
    EXPECT_EQ(LE_ReadU32(&bytes[44]), ChunkMaterial);
    // The list's headers and struct take 12 + 12 + 20 = 44 bytes. Only the two entries marked -1
    // add a material chunk, each with its own 12-byte header.
    EXPECT_EQ(bytes.size(), 44 + 12 + MaterialStreamGetSize(material) + 12 + MaterialStreamGetSize(other));

    MaterialList read;
    ASSERT_EQ(ReadList(bytes, &read), &read);
    ASSERT_EQ(read.numMaterials, 4);
    EXPECT_EQ(read.materials[0], read.materials[1]);
    EXPECT_EQ(read.materials[1], read.materials[3]);
    EXPECT_NE(read.materials[0], read.materials[2]);
    // Entries 0, 1 and 3 share one material with one reference each. No extra reference is left
    // from reading, so deinitializing the list frees it.
    EXPECT_EQ(read.materials[0]->refCount, 3);
    EXPECT_EQ(read.materials[2]->refCount, 1);
    EXPECT_EQ(Bytes(&read), bytes);
    MaterialListDeinitialize(&read);
    MaterialListDeinitialize(&list);
    EXPECT_EQ(LiveMaterials(), 0);
}

TEST_F(Materials, ListGrowsByTwentyAndCopiesTakeReferences) {
    MaterialList list;
    MaterialListInitialize(&list);
    Material* material = MaterialCreate();
    for (int i = 0; i < 20; ++i) MaterialListAppendMaterial(&list, material);
    EXPECT_EQ(list.space, 20);
    // The first twenty entries fill the space exactly; the next one forces another step of twenty
    // and gets index 20.
    EXPECT_EQ(MaterialListAppendMaterial(&list, material), 20);
    EXPECT_EQ(list.space, 40);

    MaterialList copy;
    ASSERT_EQ(MaterialListCopy(&copy, &list), &copy);
    EXPECT_EQ(copy.numMaterials, 21);
    // The copy takes over the spare space too, and its slots past the last entry are null.
    EXPECT_EQ(copy.space, 40);
    EXPECT_EQ(copy.materials[30], nullptr);
    // One reference is the test's own, and each list adds 21, one for each entry even though they
    // are the same material.
    EXPECT_EQ(material->refCount, 1 + 21 + 21);
    MaterialListDeinitialize(&copy);
    MaterialListDeinitialize(&list);
    EXPECT_EQ(list.materials, nullptr);
    EXPECT_EQ(material->refCount, 1);
    MaterialDestroy(material);
}

TEST_F(Materials, DamagedChunksAreRefusedWithoutLeaks) {
    MaterialList list;
    MaterialListInitialize(&list);
    Material* material = Dressed();
    MaterialListAppendMaterial(&list, material);
    MaterialListAppendMaterial(&list, material);
    MaterialDestroy(material);
    const std::vector<u8> good = Bytes(&list);
    MaterialListDeinitialize(&list);
    ASSERT_EQ(LiveMaterials(), 0);

    struct Damage {
        const char* what;
        std::size_t offset;  // of a 32-bit word
        u32 value;
    };
    // The list struct starts at 24 with the count, then the index words at 28 and 32, so the
    // material chunk begins at 36 and its struct header at 48. A count of 3 would need 16 bytes
    // where the struct holds 12. An index may only name an earlier entry, which rules out 1 at
    // entries 0 and 1; 0xFFFFFFFE is -2.
    const Damage damages[] = {
        {"negative count", 24, 0xFFFFFFFFu},
        {"huge count", 24, 0x10000000u},
        {"count beyond the struct", 24, 3},
        {"a later entry named", 28, 1},
        {"the entry itself named", 32, 1},
        {"an index below -1", 32, 0xFFFFFFFEu},
        {"a material struct longer than its record", 52, 32},
        {"a material struct of old version", 56, 0x300},
    };
    for (const Damage& damage : damages) {
        std::vector<u8> bytes = good;
        LE_WriteU32(&bytes[damage.offset], damage.value);
        MaterialList read;
        EXPECT_EQ(ReadList(bytes, &read), nullptr) << damage.what;
        EXPECT_NE(TakeError().errorCode, ErrNoError) << damage.what;
        // A refused read has to leave the list empty, since the caller does not deinitialize it
        // after a null result.
        EXPECT_EQ(read.numMaterials, 0) << damage.what;
        EXPECT_EQ(read.materials, nullptr) << damage.what;
        EXPECT_EQ(LiveMaterials(), 0) << damage.what;
    }
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        const std::vector<u8> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        MaterialList read;
        // Only the result is checked here, not the list's fields: the shortest cuts hold no full
        // header, and then the reader never touches the list.
        EXPECT_EQ(ReadList(bytes, &read), nullptr) << cut;
        EXPECT_EQ(LiveMaterials(), 0) << cut;
    }
}

}  // namespace
