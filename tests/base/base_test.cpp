/*
 * Checks the base helpers for random numbers, byte order and bounded text against exact values,
 * since callers depend on their precise results.
 */
#include <gtest/gtest.h>

#include "base/crand.h"
#include "base/endian.h"
#include "base/format.h"

TEST(CrtRand, RepeatsTheRuntimeSequence) {
    Crt_Srand(1);
    // Seed 1 must give these ten numbers in this order, and seeding with 1 again must restart at
    // 41.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int e : expected) EXPECT_EQ(Crt_Rand(), e);
    Crt_Srand(1);
    EXPECT_EQ(Crt_Rand(), 41);
}

TEST(CrtRand, StaysInRange) {
    Crt_Srand(0xDEADBEEF);
    for (int i = 0; i < 10000; ++i) {
        int r = Crt_Rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, CRT_RAND_MAX);
    }
}

TEST(Endian, LittleAndBigEndianLayouts) {
    u8 b[8] = {};
    // Little-endian order puts the lowest byte first, so the bytes are 44 33 22 11; the big-endian
    // write below reverses them.
    LE_WriteU32(b, 0x11223344u);
    EXPECT_EQ(b[0], 0x44);
    EXPECT_EQ(b[3], 0x11);
    EXPECT_EQ(LE_ReadU32(b), 0x11223344u);
    BE_WriteU32(b, 0x11223344u);
    EXPECT_EQ(b[0], 0x11);
    EXPECT_EQ(BE_ReadU32(b), 0x11223344u);
    LE_WriteF32(b, 1.0f);
    // 0x3F800000 is the IEEE single-precision pattern of 1.0.
    EXPECT_EQ(LE_ReadU32(b), 0x3F800000u);
    EXPECT_EQ(LE_ReadF32(b), 1.0f);
    LE_WriteU64(b, 0x0102030405060708ull);
    EXPECT_EQ(b[0], 0x08);
    EXPECT_EQ(LE_ReadU64(b), 0x0102030405060708ull);
    LE_WriteI16(b, -2);
    EXPECT_EQ(LE_ReadI16(b), -2);
}

TEST(Format, CutsToTheBuffer) {
    char buf[8];
    // Eight bytes hold seven characters and the terminator, so "12-abcdefgh" is cut to "12-abcd".
    // The result counts the characters stored, not the length wanted.
    EXPECT_EQ(Fmt_Print(buf, sizeof buf, "%d-%s", 12, "abcdefgh"), 7u);
    EXPECT_STREQ(buf, "12-abcd");
    EXPECT_EQ(Fmt_Copy(buf, "0123456789"), 7u);
    EXPECT_STREQ(buf, "0123456");
    Fmt_Copy(buf, "ab");
    EXPECT_EQ(Fmt_Append(buf, sizeof buf, "cdefghij"), 7u);
    EXPECT_STREQ(buf, "abcdefg");
    // With no room even for a terminator, nothing is counted.
    EXPECT_EQ(Fmt_Print(buf, 0, "x"), 0u);
}
