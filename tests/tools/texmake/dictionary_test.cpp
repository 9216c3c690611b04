#include "tools/texmake/dictionary.h"

#include <gtest/gtest.h>

#include "base/endian.h"

namespace {

TEST(TexmakeDictionary, DescriptionsAreReadOrRefusedWithTheirLine) {
    std::vector<DictionaryEntry> entries;
    TexError error;
    ASSERT_TRUE(Dictionary_Parse("# road and glass\ntexture Road Road.png.texd dxt1\n\ntexture Glass G.texd dxt5 # tint\n",
                                 &entries, &error));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Road");
    EXPECT_EQ(entries[0].source, "Road.png.texd");
    EXPECT_EQ(entries[0].kind, Dxt::Dxt1);
    EXPECT_EQ(entries[1].kind, Dxt::Dxt5);
    struct Case {
        const char* text;
        u32 line;
    };
    for (const Case& c : {Case{"picture Road Road.texd dxt1\n", 1}, Case{"texture Road Road.texd\n", 1},
                          Case{"texture Road Road.texd dxt2\n", 1}, Case{"texture Road Road.texd dxt1 more\n", 1},
                          Case{"texture A a.texd dxt1\ntexture A b.texd dxt3\n", 2},
                          Case{"texture ThisNameIsThirtyTwoCharactersLong a.texd dxt1\n", 1}, Case{"# nothing\n", 0}}) {
        EXPECT_FALSE(Dictionary_Parse(c.text, &entries, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
    }
}

// A 4 x 4 picture of two colours, the left half one and the right half the
// other: its block has the two colours as end points (the larger first, for
// four colours) and each texel the index of its own.
TEST(TexmakeDictionary, ABlockOfTwoColoursKeepsBothExactly) {
    std::vector<u8> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool left = x < 2;
            rgba.insert(rgba.end(), {u8(left ? 248 : 0), u8(left ? 0 : 252), u8(left ? 0 : 248), u8(y * 80)});
        }
    const u16 red = 0xF800, cyan = 0x07FF;
    const std::vector<u8> dxt1 = Dxt_Compress(rgba, 4, 4, Dxt::Dxt1);
    ASSERT_EQ(dxt1.size(), 8u);
    // Rows 0 and 1 are of alpha below 128: the block takes the three-colour
    // mode (colour 0 not above colour 1) and cuts those rows out (index 3).
    EXPECT_EQ(LE_ReadU16(&dxt1[0]), cyan);
    EXPECT_EQ(LE_ReadU16(&dxt1[2]), red);
    const u8 dxt1Rows[4] = {0xFF, 0xFF, 0x05, 0x05};  // red is index 1, cyan 0
    for (int row = 0; row < 4; ++row) EXPECT_EQ(dxt1[4 + row], dxt1Rows[row]) << row;
    const std::vector<u8> dxt5 = Dxt_Compress(rgba, 4, 4, Dxt::Dxt5);
    ASSERT_EQ(dxt5.size(), 16u);
    EXPECT_EQ(dxt5[0], 240);  // the highest alpha
    EXPECT_EQ(dxt5[1], 0);    // the lowest
    EXPECT_EQ(LE_ReadU16(&dxt5[8]), red);
    EXPECT_EQ(LE_ReadU16(&dxt5[10]), cyan);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(dxt5[12 + row], 0x50) << row;  // indices 0, 0, 1, 1
    const std::vector<u8> dxt3 = Dxt_Compress(rgba, 4, 4, Dxt::Dxt3);
    EXPECT_EQ(LE_ReadU16(&dxt3[2]), 0x5555);  // row 1: alpha 80 is 5 of 15 in every texel
}

// The file: a dictionary chunk holding the count, then each texture's
// native chunk with its record, then an empty extension chunk.
TEST(TexmakeDictionary, TheDictionaryHoldsEachTexturesNativeRecord) {
    DictionaryTexture road{"Road", 8, 4, std::vector<u8>(8 * 4 * 4, 200), Dxt::Dxt1};
    DictionaryTexture glass{"Glass", 4, 4, std::vector<u8>(4 * 4 * 4, 100), Dxt::Dxt5};
    const std::vector<u8> file = Dictionary_Build({road, glass});
    ASSERT_GE(file.size(), 12u);
    EXPECT_EQ(LE_ReadU32(&file[0]), 0x16u);
    EXPECT_EQ(LE_ReadU32(&file[4]), file.size() - 12);
    EXPECT_EQ(LE_ReadU32(&file[12]), 1u);  // struct
    EXPECT_EQ(LE_ReadU16(&file[24]), 2u);  // textures
    std::size_t at = 28;
    for (const DictionaryTexture* t : {&road, &glass}) {
        ASSERT_LT(at + 24 + 104, file.size());
        EXPECT_EQ(LE_ReadU32(&file[at]), 0x15u);
        const u8* record = &file[at + 24];
        EXPECT_EQ(LE_ReadU32(record), 8u);  // platform
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 8)), t->name);
        EXPECT_EQ(LE_ReadU16(record + 80), t->width);
        EXPECT_EQ(LE_ReadU16(record + 82), t->height);
        EXPECT_EQ(record[85], 1);  // one level
        EXPECT_EQ(record[87], static_cast<u8>(t->kind));
        const u32 blocks = (t->width / 4) * (t->height / 4) * (t->kind == Dxt::Dxt1 ? 8 : 16);
        EXPECT_EQ(LE_ReadU32(record + 88), blocks);
        at += 12 + LE_ReadU32(&file[at + 4]);
    }
    EXPECT_EQ(LE_ReadU32(&file[at]), 0x3u);
    EXPECT_EQ(at + 12, file.size());
}

}  // namespace
