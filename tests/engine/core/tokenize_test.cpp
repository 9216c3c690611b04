/*
 * Checks Str_Tokenize, which cuts a writable text in place and stores pointers into it, and
 * Str_SplitWhite, which gives the same result for words.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/tokenize.h"

TEST(Tokenize, SplitsInPlace) {
    struct Case {
        const char* text;
        const char* separator;
        // max limits what is stored, not what is counted: "a b c d e" with max 3 stores three
        // tokens and returns 5.
        u32 quotes, max, count;
        std::vector<std::string> stored;
    };
    // A null or empty separator splits on runs of blanks, though leading blanks still give one
    // empty token. With a given separator, each empty field counts.
    const Case cases[] = {
        {"a::b", "::", 0, 8, 2, {"a", "b"}},
        {"a,,b", ",", 0, 8, 3, {"a", "", "b"}},
        {"a,", ",", 0, 8, 2, {"a", ""}},
        {"  a \t b", nullptr, 0, 8, 3, {"", "a", "b"}},
        {"-Launch \"two words\" -PAL", nullptr, 1, 10, 3, {"-Launch", "two words", "-PAL"}},
        {"-Launch \"two words\"", nullptr, 0, 10, 3, {"-Launch", "\"two", "words\""}},
        {"x\"a,b\",c", ",", 1, 8, 2, {"a,b", "c"}},  // an opening quote moves the token's start
        {"a b c d e", nullptr, 0, 3, 5, {"a", "b", "c"}},
        {"a b", "", 0, 8, 2, {"a", "b"}},
        {"", ",", 0, 8, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The copy must outlive the checks, as the tokens point into it.
        std::string buffer = c.text;
        char* tokens[12];
        char sentinel[] = "untouched";
        for (char*& t : tokens) t = sentinel;
        EXPECT_EQ(Str_Tokenize(buffer.data(), tokens, c.max, c.separator, c.quotes), c.count);
        for (size_t i = 0; i < c.stored.size(); ++i) EXPECT_EQ(tokens[i], c.stored[i]) << i;
        // Compares pointers, so slots beyond the stored tokens must not have been written at all.
        for (size_t i = c.stored.size(); i < 12; ++i) EXPECT_EQ(tokens[i], sentinel) << i;
    }
}

TEST(Tokenize, CountsWithoutStoring) {
    char text[] = "a,b,c";
    EXPECT_EQ(Str_Tokenize(text, nullptr, 0, ",", 0), 3u);
    char words[] = "-Launch \"two words\"";
    char* tokens[4];
    EXPECT_EQ(Str_SplitWhite(words, tokens, 4, 1), 2u);
    EXPECT_STREQ(tokens[1], "two words");
    EXPECT_EQ(Str_Tokenize(nullptr, tokens, 4, nullptr, 0), 0u);
}
