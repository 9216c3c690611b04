/*
 * Covers the small string parsers for booleans, hex numbers and case-blind search, then the fixed
 * table of callback slots.
 */
#include <gtest/gtest.h>

#include "engine/core/strparse.h"
#include "engine/core/util.h"

TEST(StrParse, Booleans) {
    for (const char* yes : {"yes", "YES", "On", "1", "true", "TrUe"}) EXPECT_EQ(Str_ParseBool(yes), 1u) << yes;
    // The whole text must match: "yess" and " on" fail, and a nonzero number other than 1 is not
    // true.
    for (const char* no : {"2", "", "no", "yess", "0", "off", " on"}) EXPECT_EQ(Str_ParseBool(no), 0u) << no;
    EXPECT_EQ(Str_ParseBool(nullptr), 0u);
}

TEST(StrParse, Hex) {
    struct Case {
        const char* text;
        u32 value;
        // Number of characters consumed, so the returned end pointer equals text + used, or text
        // itself when no digit was read.
        int used;
    };
    // Parsing stops before a digit that would overflow 32 bits: the 9 in "123456789" is left
    // unread.
    const Case cases[] = {
        {"1fZ", 0x1F, 2}, {"", 0, 0}, {"xyz", 0, 0}, {"123456789", 0x12345678, 8}, {"FFFFFFFF", 0xFFFFFFFF, 8},
        {"0ffffffffA", 0xFFFFFFFF, 9},  // a leading zero keeps the value small for one more digit
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(Str_ParseHex(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end, c.text + c.used) << c.text;
    }
    EXPECT_EQ(Str_ParseHex("a", nullptr), 10u);
}

TEST(StrParse, FindWithoutCase) {
    const char* text = "aWEAPON_Sphere";
    EXPECT_EQ(Str_FindNoCase(text, "weapon"), text + 1);
    EXPECT_EQ(Str_FindNoCase(text, "sphere"), text + 8);
    EXPECT_EQ(Str_FindNoCase(text, ""), text);
    EXPECT_EQ(Str_FindNoCase(text, "spheres"), nullptr);
    EXPECT_EQ(Str_FindNoCase("", "a"), nullptr);
    EXPECT_EQ(Str_FindNoCase(nullptr, "a"), nullptr);
}

namespace {
void First() {}
void Second() {}
}  // namespace

// Takes each slot and gives none back, so the table must be empty when this test starts. Slots are
// handed out in order from one contiguous array, which is why first can be indexed.
TEST(CallbackSlots, TwentySlotsThenRefused) {
    Util_Function* first = Util_AddCallbackSlot(First);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, First);
    for (u32 i = 1; i < UTIL_CALLBACK_SLOTS; ++i) {
        Util_Function* slot = Util_AddCallbackSlot(Second);
        ASSERT_EQ(slot, first + i);
    }
    EXPECT_EQ(Util_AddCallbackSlot(First), nullptr);
    EXPECT_EQ(*first, First);
    EXPECT_EQ(first[UTIL_CALLBACK_SLOTS - 1], Second);
}
