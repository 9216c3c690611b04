/*
 * Checks the option readers, which take pairs of a name and a variable ended by nullptr, and the
 * split of a whole line into tokens. An option is a dash and its name in either case, and a
 * variable keeps its value when its option is absent. Readers told to remove set the used token
 * slots to null and later readers skip those, so several can share one array in turn. The first
 * tests build such arrays by hand with Tokens, while the last goes through CmdLine_Set and
 * CmdLine_GetTokens.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/cmdline.h"

namespace {

// Tokens as the command line holds them: pointers into one writable buffer.
struct Tokens {
    std::vector<std::string> text;
    std::vector<char*> ptr;
    // The pointers are taken only once text is in place, since a short string may keep its
    // characters inside itself. Copying or growing text afterwards would leave ptr pointing at the
    // old strings.
    explicit Tokens(std::vector<std::string> words) : text(std::move(words)) {
        for (std::string& w : text) ptr.push_back(w.data());
    }
    u32 count() const { return static_cast<u32>(ptr.size()); }
    std::vector<bool> present() const {
        std::vector<bool> p;
        for (char* t : ptr) p.push_back(t != nullptr);
        return p;
    }
};

}  // namespace

TEST(CmdLine, Flags) {
    struct Case {
        std::vector<std::string> tokens;
        u32 remove, before, after;
        std::vector<bool> kept;
    };
    // Starting from 7 tells an untouched variable from one set to 0 or 1. An unknown word such as
    // "maybe" leaves the variable alone, yet both tokens are removed. A following token with a
    // dash is not a value, so "-quiet" alone means 1 and "-fullscreen" stays.
    const Case cases[] = {
        {{"-quiet", "FALSE"}, 1, 7, 0, {false, false}},
        {{"-quiet", "maybe"}, 1, 7, 7, {false, false}},
        {{"-quiet", "yes"}, 1, 7, 1, {false, false}},
        {{"-quiet", "-fullscreen"}, 1, 7, 1, {false, true}},
        {{"-PAL", "-QUIET"}, 1, 7, 1, {true, false}},
        {{"-quiet", "off"}, 0, 7, 0, {true, true}},
        {{"quiet", "on"}, 1, 7, 7, {true, true}},
        {{"-quietly"}, 1, 7, 7, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tokens[0] + (c.tokens.size() > 1 ? " " + c.tokens[1] : ""));
        Tokens t(c.tokens);
        u32 quiet = c.before;
        CmdLine_GetFlags(t.count(), t.ptr.data(), c.remove, "quiet", &quiet, nullptr);
        EXPECT_EQ(quiet, c.after);
        EXPECT_EQ(t.present(), c.kept);
    }

    // The option left behind by one reader is found by the next.
    Tokens t({"-quiet", "-fullscreen"});
    u32 quiet = 0, fullscreen = 0, forcewindow = 5;
    CmdLine_GetFlags(t.count(), t.ptr.data(), 1, "quiet", &quiet, "forcewindow", &forcewindow, nullptr);
    // The slot of "-quiet" is null by now, so this call has to step over it and leave quiet at 1.
    CmdLine_GetFlags(t.count(), t.ptr.data(), 1, "quiet", &quiet, "fullscreen", &fullscreen, nullptr);
    EXPECT_EQ(quiet, 1u);
    EXPECT_EQ(fullscreen, 1u);
    EXPECT_EQ(forcewindow, 5u);
    EXPECT_EQ(t.present(), (std::vector<bool>{false, false}));

    // Only the first count tokens are examined.
    Tokens beyond({"-PAL", "-quiet"});
    quiet = 0;
    CmdLine_GetFlags(1, beyond.ptr.data(), 1, "quiet", &quiet, nullptr);
    EXPECT_EQ(quiet, 0u);

    // A flag that is the last token has no value: it alone is removed, and
    // the slot after the last token is neither read nor cleared.
    Tokens last({"-quiet", "no"});
    quiet = 0;
    CmdLine_GetFlags(1, last.ptr.data(), 1, "quiet", &quiet, nullptr);
    EXPECT_EQ(quiet, 1u);
    EXPECT_EQ(last.present(), (std::vector<bool>{false, true}));
}

TEST(CmdLine, IntsAndStrings) {
    // Numbers are read up to the first character that doesn't fit: "768x" gives 768 and "abc"
    // gives 0. A value too large is held at INT_MAX. Unlike a flag, a number may start with a
    // dash, so "-5" is a value here.
    Tokens t({"-Width", "1024", "-height", "768x", "-Depth", "abc", "-Big", "99999999999", "-Neg", "-5", "-Last"});
    i32 width = 1, height = 2, depth = 3, big = 4, neg = 5, last = 6;
    CmdLine_GetInts(t.count(), t.ptr.data(), 0, "Width", &width, "Height", &height, "Depth", &depth, "Big", &big,
                    "Neg", &neg, "Last", &last, nullptr);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(big, INT_MAX);
    EXPECT_EQ(neg, -5);
    EXPECT_EQ(last, 6);  // no value follows
    for (char* p : t.ptr) EXPECT_NE(p, nullptr);

    Tokens s({"-Language", "italian", "-Launch", "Race", "-PAL"});
    char* language = nullptr;
    char* launch = nullptr;
    CmdLine_GetStrings(s.count(), s.ptr.data(), 1, "Language", &language, "Launch", &launch, nullptr);
    // Removal clears only the slots; the text they pointed to can still be read.
    EXPECT_STREQ(language, "italian");
    EXPECT_STREQ(launch, "Race");
    EXPECT_EQ(s.present(), (std::vector<bool>{false, false, false, false, true}));
}

TEST(CmdLine, HoldsAtMostTenTokensOfTheCopiedLine) {
    CmdLine_Set("-Launch \"Race Mode\" -PAL -Language German");
    u32 count = 0;
    char** tokens = CmdLine_GetTokens(&count);
    // The quoted words make one token, and the quotes are not part of it.
    ASSERT_EQ(count, 5u);
    char* launch = nullptr;
    char* language = nullptr;
    u32 pal = 0;
    CmdLine_GetStrings(count, tokens, 1, "Launch", &launch, "Language", &language, nullptr);
    CmdLine_GetFlags(count, tokens, 1, "PAL", &pal, nullptr);
    EXPECT_STREQ(launch, "Race Mode");
    EXPECT_STREQ(language, "German");
    EXPECT_EQ(pal, 1u);
    for (u32 i = 0; i < count; ++i) EXPECT_EQ(tokens[i], nullptr) << i;

    CmdLine_Set("w0 w1 w2 w3 w4 w5 w6 w7 w8 w9 -Width 800");
    tokens = CmdLine_GetTokens(&count);
    ASSERT_EQ(count, CMDLINE_MAX_TOKENS);
    EXPECT_STREQ(tokens[9], "w9");
    i32 width = 640;
    CmdLine_GetInts(count, tokens, 1, "Width", &width, nullptr);
    // The line has twelve words and only the first ten are kept, so "-Width" is never seen and the
    // default stands.
    EXPECT_EQ(width, 640);

    // A line longer than the buffer is cut, not overrun.
    std::string longLine(3000, 'x');
    longLine += " -PAL";
    CmdLine_Set(longLine.c_str());
    tokens = CmdLine_GetTokens(&count);
    ASSERT_EQ(count, 1u);
    // One character of the buffer goes to the terminator. The cut falls inside the run of x, so
    // "-PAL" is lost with the rest.
    EXPECT_EQ(std::strlen(tokens[0]), CMDLINE_MAX_CHARS - 1);
    // The count may be left out, and the same token array is returned each time.
    EXPECT_EQ(CmdLine_GetTokens(nullptr), tokens);

    CmdLine_Set("");
    CmdLine_GetTokens(&count);
    EXPECT_EQ(count, 0u);
}
