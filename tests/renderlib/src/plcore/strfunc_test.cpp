/*
 * Checks case-insensitive comparison, in-place case changes and character searches on C strings,
 * driven by tables of cases. Each test loops over its table, and the last two then pass null on
 * its own. Only the 26 unaccented letters change case, and a null string is tolerated throughout.
 */
#include <gtest/gtest.h>

#include <string>

#include "renderlib/src/plcore/strfunc.h"

namespace {

TEST(Strings, CompareIgnoringTheCaseOfLatinLetters) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // A non-zero result is the difference of the first unequal characters after folding to lower
    // case: "ABC" against "ab" gives 'c' - 0. The pair "a[" and "A{" keeps its difference of -32,
    // so folding must not touch punctuation. Null on either side counts as equal.
    const Case cases[] = {
        {"Hello", "HELLO", 0},     {"texture.PNG", "Texture.png", 0}, {"abc", "abd", 'c' - 'd'},
        {"ABC", "ab", 'c'},        {"", "", 0},                       {"a", "", 'a'},
        {"a[", "A{", '[' - '{'},   {"\xC9t", "\xE9t", 0xC9 - 0xE9},   {nullptr, "x", 0},
        {"x", nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringCompareNoCase(c.a, c.b), c.expected) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
}

TEST(Strings, ChangeTheCaseOfLatinLettersInPlace) {
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        {"Kart 42_x!", "KART 42_X!", "kart 42_x!"},
        {"", "", ""},
        {"\xE9t\xC9", "\xE9T\xC9", "\xE9t\xC9"},
        {"@[`{", "@[`{", "@[`{"},
    };
    for (const Case& c : cases) {
        std::string upper = c.text;
        std::string lower = c.text;
        EXPECT_EQ(StringToUpper(upper.data()), upper.data());
        EXPECT_EQ(upper, c.upper);
        EXPECT_EQ(StringToLower(lower.data()), lower.data());
        EXPECT_EQ(lower, c.lower);
    }
    EXPECT_EQ(StringToUpper(nullptr), nullptr);
    EXPECT_EQ(StringToLower(nullptr), nullptr);
}

TEST(Strings, FindTheFirstAndLastCharacter) {
    struct Case {
        const char* text;
        int c;
        int first;  // -1: not found
        int last;
    };
    // A search for 0 finds the terminator, so "abc" gives 3 and the empty string gives 0.
    const Case cases[] = {
        {"fonts\\game\\small.met", '\\', 5, 10},
        {"small.met", '.', 5, 5},
        {"small.met", 'x', -1, -1},
        {"abc", 0, 3, 3},
        {"", 'a', -1, -1},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const char* first = StringFindChar(c.text, c.c);
        const char* last = StringFindLastChar(c.text, c.c);
        EXPECT_EQ(first ? first - c.text : -1, c.first) << c.text << " " << c.c;
        EXPECT_EQ(last ? last - c.text : -1, c.last) << c.text << " " << c.c;
    }
    EXPECT_EQ(StringFindChar(nullptr, 'a'), nullptr);
    EXPECT_EQ(StringFindLastChar(nullptr, 'a'), nullptr);
}

}  // namespace
