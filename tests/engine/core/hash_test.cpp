/*
 * Pins Hash_String and Hash_Bytes to fixed 32-bit results, so a change to either hash fails here
 * even if the code still agrees with itself. Null and empty input must give 0.
 */
#include <gtest/gtest.h>

#include "engine/core/hash.h"

TEST(Hash, StringTable) {
    struct Case {
        const char* text;
        // The two flags stand in the order Hash_String takes them.
        u32 skipBlanks, upperCase, expected;
    };
    const Case cases[] = {
        {"", 1, 1, 0},
        {"A", 0, 0, 65u * 0x600937u},
        {"AB", 0, 0, 0x892ae6bbu},
        {"a b", 1, 1, 0x892ae6bbu},  // blanks skipped, case folded: same as "AB"
        {"ab", 0, 1, 0x892ae6bbu},
        {"a b", 0, 0, 0xec8cf361u},
        {" x\t", 1, 0, 0x2d0451c8u},  // blanks are not counted
        {"x", 0, 0, 0x2d0451c8u},
        {"\xe9", 0, 0, 0xf75f2c0fu},  // bytes above 0x7F count as negative
        {"\xe9", 0, 1, 0xf75f2c0fu},  // only 'a'..'z' fold
        {"\xc3\xa9t\xc3\xa9", 1, 1, 0xb97a6e32u},
        {"Kart_Constructor", 0, 1, 0x57dc7302u},
        {"VHRaycastVehicle::General::Name", 1, 1, 0x72e0ebb3u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hash_String(c.text, c.skipBlanks, c.upperCase), c.expected)
            << '"' << c.text << "\" " << c.skipBlanks << c.upperCase;
    EXPECT_EQ(Hash_String(nullptr, 1, 1), 0u);
    // In Latin-1 these bytes are one accented letter in two cases; they must hash apart because
    // folding covers ASCII letters alone.
    EXPECT_NE(Hash_String("\xe9", 0, 1), Hash_String("\xc9", 0, 1));
    EXPECT_NE(Hash_String("ab", 0, 0), Hash_String("AB", 0, 0));
}

TEST(Hash, Bytes) {
    EXPECT_EQ(Hash_Bytes("abc", 3), 0xca66dd68u);
    // The length is passed explicitly, so a zero byte can be part of the input.
    const u8 highAndZero[] = {0xFF, 0x00};
    EXPECT_EQ(Hash_Bytes(highAndZero, 2), 0x33330aa2u);
    EXPECT_EQ(Hash_Bytes(nullptr, 0), 0u);
}
