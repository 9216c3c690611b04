// Material effects on materials, atomics and their streams, on the driver's
// reference device (bumped textures are made from real rasters).
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "base/endian.h"
#include "renderlib/plugin/matfx/matfx.h"
#include "renderlib/plugin/matfx/matfxplugin.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/pipe/p2/pipeline.h"
#include "renderlib/src/plcore/memorybytes.h"
#include "renderlib/world/worldids.h"
#include "support/d3d8_engine.h"
#include "renderlib/world/worldfixture.h"
#include "support/world_scene.h"

namespace {

// Each test starts with a drawable scene and four named textures in the current dictionary, then
// builds materials on them. Materials made by NewMaterial or returned by Read go into materials
// and are destroyed in BeforeStop, so a test does not destroy them itself; one it creates directly
// must be pushed there.
class MatFX : public D3D8Engine {
protected:
    void AttachPlugins() override {
        ASSERT_EQ(WorldLibraryAttach(), 1);
        ASSERT_EQ(MatFXPluginAttach(), 1);
    }
    void SetUp() override {
        D3D8Engine::SetUp();
        ASSERT_TRUE(scene.Begin(window, 64, 48));
        dictionary = TexDictionaryCreate();
        TexDictionarySetCurrent(dictionary);
        // The names "ab" and "xyz" differ in length so that weaving them shows what happens to the
        // letters left over.
        base = Named(scene.Checker(0xFF2040C0, 0xFFE0E0E0), "ab");
        bump = Named(scene.Checker(0xFF000000, 0xFFFFFFFF), "xyz");
        env = Named(scene.Checker(0xFF808080, 0xFFFFFF00), "sky");
        dual = Named(scene.Checker(0xFF00FF00, 0xFF0000FF), "dirt");
    }
    // Materials hold references to the textures, so they go before the dictionary and the scene.
    // The dictionary stops being current before it is destroyed, and it is still null if SetUp
    // ended at a failed scene.Begin.
    void BeforeStop() override {
        for (Material* material : materials) MaterialDestroy(material);
        TexDictionarySetCurrent(nullptr);
        if (dictionary) TexDictionaryDestroy(dictionary);
        scene.Finish();
    }

    // The texture named and in the dictionary, so that streams find it.
    Texture* Named(Texture* texture, const char* name) {
        TextureSetName(texture, name);
        ++texture->refCount;  // the dictionary's
        TexDictionaryAddTexture(dictionary, texture);
        return texture;
    }

    // The texture may be null, which gives a material with neither texture nor effects.
    Material* NewMaterial(Texture* texture) {
        Material* material = MaterialCreate();
        MaterialSetTexture(material, texture);
        materials.push_back(material);
        return material;
    }

    // A material of the type with every field of its slots set.
    Material* Dressed(i32 type) {
        Material* material = NewMaterial(base);
        EXPECT_TRUE(MatFXMaterialSetEffects(material, type));
        // The slots are looked up instead of listed by type, so a combined type such as
        // MatFXEffectBumpEnvMap gets both its bump and its environment fields. The base texture is
        // already on the material here, which matters because the bumped texture is made from base
        // and bump together.
        if (MatFXFindSlot(material, MatFXSlotBump)) {
            EXPECT_TRUE(MatFXMaterialSetBumpTexture(material, bump));
            MatFXMaterialSetBumpCoefficient(material, 0.75f);
        }
        if (MatFXFindSlot(material, MatFXSlotEnv)) MatFXMaterialSetupEnvMap(material, env, nullptr, 1, 0.5f);
        if (MatFXFindSlot(material, MatFXSlotDual)) {
            MatFXMaterialSetDualTexture(material, dual);
            MatFXMaterialSetDualBlendModes(material, 9, 1);
        }
        return material;
    }

    static std::vector<u8> Bytes(const Material* material) {
        // A failed ASSERT leaves only the lambda: the test is marked as failed, but the caller
        // still gets the bytes written so far.
        return MemoryStreamBytes([&](Stream* s) { ASSERT_TRUE(MaterialStreamWrite(material, s)); });
    }
    Material* Read(const std::vector<u8>& bytes) {
        ByteStream in(bytes);
        // StreamFindChunk consumes the chunk's header, and MaterialStreamRead carries on from
        // there. A missing chunk and a refused read both come back as null, and a null is not
        // added to materials.
        Material* material = StreamFindChunk(in.get(), ChunkMaterial, nullptr, nullptr) ? MaterialStreamRead(in.get())
                                                                                         : nullptr;
        if (material) materials.push_back(material);
        return material;
    }

    WorldScene scene;
    TexDictionary* dictionary = nullptr;
    Texture* base = nullptr;
    Texture* bump = nullptr;
    Texture* env = nullptr;
    Texture* dual = nullptr;
    std::vector<Material*> materials;
};

TEST_F(MatFX, TheSameTypeKeepsItsSlotsAndAnotherReleasesThem) {
    Material* material = NewMaterial(base);
    // The count is compared with this starting value because the dictionary's reference is already
    // in it.
    const i32 references = env->refCount;
    ASSERT_TRUE(MatFXMaterialSetEffects(material, MatFXEffectEnvMap));
    ASSERT_TRUE(MatFXMaterialSetupEnvMap(material, env, nullptr, 1, 0.5f));
    EXPECT_EQ(env->refCount, references + 1);
    // Setting the type the material already has must not rebuild its slots, or the texture set
    // above would be lost.
    ASSERT_TRUE(MatFXMaterialSetEffects(material, MatFXEffectEnvMap));
    EXPECT_EQ(MatFXMaterialGetEnvMapTexture(material), env);
    // Changing the type drops the environment slot and its texture reference, so the count returns
    // to where it began.
    ASSERT_TRUE(MatFXMaterialSetEffects(material, MatFXEffectBumpMap));
    EXPECT_EQ(MatFXMaterialGetEffects(material), MatFXEffectBumpMap);
    EXPECT_EQ(MatFXMaterialGetEnvMapTexture(material), nullptr);
    EXPECT_EQ(env->refCount, references);
    // A field of a slot the type does not have is refused.
    EXPECT_EQ(MatFXMaterialSetEnvMapCoefficient(material, 1.0f), nullptr);
    EXPECT_EQ(MatFXMaterialSetDualBlendModes(material, 1, 2), nullptr);
    EXPECT_EQ(MatFXMaterialGetEffects(NewMaterial(nullptr)), MatFXEffectNull);
}

TEST_F(MatFX, EveryEffectTypeStreamsBackByteForByte) {
    // The loop relies on the effect types being consecutive numbers from the first to the last.
    for (i32 type = MatFXEffectBumpMap; type <= MatFXEffectDualUvTransform; ++type) {
        SCOPED_TRACE(type);
        const std::vector<u8> written = Bytes(Dressed(type));
        Material* read = Read(written);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(MatFXMaterialGetEffects(read), type);
        // Writing the read material again catches a field lost or changed on the way, which
        // comparing the type alone would miss.
        EXPECT_EQ(Bytes(read), written);
    }
    // A copy holds the same effects with references of its own.
    Material* material = Dressed(MatFXEffectBumpEnvMap);
    const i32 references = env->refCount;
    Material* copy = MaterialCreate();
    materials.push_back(copy);
    // This copies the registered plugin data only. The copy needs its own reference to env,
    // because both materials are destroyed later and each gives one back.
    ASSERT_TRUE(PluginRegistryCopyObject(MaterialRegistry(), copy, material));
    EXPECT_EQ(MatFXMaterialGetEnvMapTexture(copy), env);
    EXPECT_EQ(env->refCount, references + 1);
}

TEST_F(MatFX, ABumpCoefficientIsStoredNegated) {
    Material* material = Dressed(MatFXEffectBumpMap);
    // The plugin's writer is called directly, so no chunk headers come first and the effect type
    // is at offset 0.
    const std::vector<u8> bytes = MemoryStreamBytes(
        [&](Stream* s) { ASSERT_TRUE(MatFXMaterialStreamWrite(s, 0, material, MatFXMaterialOffset(), 0)); });
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(LE_ReadU32(bytes.data()), 1u);      // type
    EXPECT_EQ(LE_ReadU32(bytes.data() + 4), 1u);  // slot kind: bump
    EXPECT_EQ(LE_ReadF32(bytes.data() + 8), -0.75f);
    // The reported size has to match what is written; a chunk length taken from a wrong size would
    // put a reader out of step.
    EXPECT_EQ(static_cast<i32>(bytes.size()), MatFXMaterialStreamGetSize(material, MatFXMaterialOffset(), 0));
}

TEST_F(MatFX, TheBumpedTextureIsNamedByWeavingTheTwoNames) {
    Material* material = NewMaterial(base);
    MatFXMaterialSetEffects(material, MatFXEffectBumpMap);
    ASSERT_TRUE(MatFXMaterialSetBumpTexture(material, bump));
    const Texture* bumped = MatFXMaterialGetBumpedTexture(material);
    ASSERT_NE(bumped, nullptr);
    // Letters are taken in turn, a, x, b, y; "ab" is then used up and the z left in "xyz" follows.
    EXPECT_STREQ(bumped->name, "axbyz");
    EXPECT_EQ(TexDictionaryFindNamedTexture(dictionary, "axbyz"), bumped);
    // The bump texture's brightness is the alpha of the base's colours.
    Raster* raster = bumped->raster;
    ASSERT_EQ(raster->width, 8);
    u8* pixels = RasterLock(raster, 0, RasterLockRead);
    ASSERT_NE(pixels, nullptr);
    u32 dark, light;
    // Texel 0 lies in a square of the checkers' second colour: white in the bump texture, hence
    // alpha 0xFF, and 0xE0E0E0 in the base. Texel 2, eight bytes on at four bytes a texel, lies in
    // a square that is black in the bump texture, hence alpha 0.
    std::memcpy(&dark, pixels, 4);
    std::memcpy(&light, pixels + 8, 4);
    RasterUnlock(raster);
    EXPECT_EQ(dark >> 24, 0xFFu) << "white bump texel";
    EXPECT_EQ(light >> 24, 0x00u) << "black bump texel";
    EXPECT_EQ(dark & 0xFFFFFF, 0xE0E0E0u);
    // A second material finds the same bumped texture.
    Material* other = NewMaterial(base);
    MatFXMaterialSetEffects(other, MatFXEffectBumpMap);
    ASSERT_TRUE(MatFXMaterialSetBumpTexture(other, bump));
    // The same pointer shows that the texture was found by its woven name and not made a second
    // time.
    EXPECT_EQ(MatFXMaterialGetBumpedTexture(other), bumped);

    // Long names are cut at 30 characters.
    TextureSetName(base, "abcdefghijklmnopqrstuvwxyz");
    TextureSetName(bump, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Setting the bump texture again weaves the names as they are now. Thirty characters hold 15
    // letters of each name, so the result ends with "oO".
    ASSERT_TRUE(MatFXMaterialSetBumpTexture(other, bump));
    EXPECT_STREQ(MatFXMaterialGetBumpedTexture(other)->name, "aAbBcCdDeEfFgGhHiIjJkKlLmMnNoO");
}

// Three kinds of trouble: a texture that cannot be found is tolerated, while a wrong slot kind and
// a shortened stream each make the read return null. The cuts leave off 40, 33, 26, 19, 12 and 5
// bytes.
TEST_F(MatFX, DamagedOrMissingDataInAMaterialStream) {
    const std::vector<u8> written = Bytes(Dressed(MatFXEffectEnvMap));
    // The environment texture's name no longer found: the field stays empty
    // and the material reads.
    TextureSetName(env, "gone");
    Material* read = Read(written);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(MatFXMaterialGetEffects(read), MatFXEffectEnvMap);
    EXPECT_EQ(MatFXMaterialGetEnvMapTexture(read), nullptr);
    ErrorRecord error;
    ErrorGet(&error);
    // A slot kind that is not the one the type lays out fails the read.
    std::vector<u8> damaged = written;
    // Both words are little-endian: 2 is 02 00 00 00 and 0.5f, which is 0x3F000000, is 00 00 00
    // 3F. Searching for the pair finds the slot without depending on the size of what precedes it.
    const std::vector<u8> envKind{2, 0, 0, 0, 0, 0, 0, 0x3F};  // kind 2, coefficient 0.5
    auto at = std::search(damaged.begin(), damaged.end(), envKind.begin(), envKind.end());
    ASSERT_NE(at, damaged.end());
    *at = 4;
    EXPECT_EQ(Read(damaged), nullptr);
    // Cut short anywhere in the extension: no material, no crash.
    for (std::size_t cut = written.size() - 40; cut < written.size(); cut += 7)
        EXPECT_EQ(Read(std::vector<u8>(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(cut))), nullptr);
}

TEST_F(MatFX, AtomicsKeepTheirPipelineUnlessTheirStreamWordIsSet) {
    Geometry* cube = scene.Cube(base, {255, 255, 255, 255}, false);
    Atomic* plain = scene.Add(cube, scene.NewFrame());
    Atomic* shiny = scene.Add(cube, scene.NewFrame());
    ASSERT_EQ(MatFXAtomicQueryEffects(shiny), 0);
    ASSERT_EQ(MatFXAtomicEnableEffects(shiny), shiny);
    EXPECT_EQ(MatFXAtomicQueryEffects(shiny), 1);
    // Kept to compare with the atomic read back, which must get this very pipeline and not one of
    // its own.
    Pipeline* effects = shiny->pipeline;
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->pluginId, MatFXPluginId);
    for (Atomic* atomic : {plain, shiny}) {
        const std::vector<u8> bytes =
            MemoryStreamBytes([&](Stream* s) { ASSERT_TRUE(AtomicStreamWrite(atomic, s)); });
        ByteStream in(bytes);
        ASSERT_TRUE(StreamFindChunk(in.get(), ChunkAtomic, nullptr, nullptr));
        Atomic* read = AtomicStreamRead(in.get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(MatFXAtomicQueryEffects(read), MatFXAtomicQueryEffects(atomic));
        EXPECT_EQ(read->pipeline, atomic == shiny ? effects : nullptr);
        // The atomic read back was never added to the scene, so the test destroys it.
        AtomicDestroy(read);
    }
}

}  // namespace
