// Movie descriptions: what they set, what they refuse, and the pictures drawn.
#include "tools/moviemake/moviedesc.h"

#include <gtest/gtest.h>

namespace {

TEST(MovieDescTest, ReadsEverySetting) {
    MovieDescription movie;
    std::string error;
    ASSERT_TRUE(MovieDesc_Parse("# a comment\n"
                                "Size = 64 32\nRate = 30\nFrames = 12   # trailing comment\n"
                                "Sky = 0x000000 0xFFFFFF\nTone = 220 0.5\nPictures = 0\n"
                                "Box = 0 0 10 20 4 6 0xFF0000\nDisc = 5 5 5 5 3 0x00FF00\n",
                                &movie, &error))
        << error;
    EXPECT_EQ(movie.width, 64);
    EXPECT_EQ(movie.height, 32);
    EXPECT_EQ(movie.rate, 30);
    EXPECT_EQ(movie.frames, 12);
    // Sky takes two colours, and the second is the bottom one.
    EXPECT_EQ(movie.skyBottom, 0xFFFFFFu);
    EXPECT_FLOAT_EQ(movie.toneHz, 220.0f);
    EXPECT_FALSE(movie.pictures);
    // The shapes keep the order of their lines, box before disc; the count must hold before they
    // are indexed.
    ASSERT_EQ(movie.shapes.size(), 2u);
    EXPECT_FALSE(movie.shapes[0].disc);
    EXPECT_FLOAT_EQ(movie.shapes[0].height, 6.0f);
    EXPECT_TRUE(movie.shapes[1].disc);
}

TEST(MovieDescTest, RefusesBadLinesNamingThem) {
    // The lines cover values out of range, words in place of numbers, too few or too many values,
    // a missing '=' and an unknown key. 0x1000000 is one more than the largest 24-bit colour.
    const char* bad[] = {
        "Size = 63 32",        "Size = 8 8",        "Size = 64",          "Rate = 29",
        "Frames = 0",          "Frames = many",     "Sky = 0x1000000 0",  "Sky = red blue",
        "Box = 1 2 3 4 5 0xFF", "Disc = 1 2 3 4 5", "Tone = 0 0.5",       "Tone = 440 2",
        "Pictures = 2",        "Size 64 32",        "Colour = 0xFFFFFF",  "Frames = 10 20",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        MovieDescription movie;
        std::string error;
        EXPECT_FALSE(MovieDesc_Parse(std::string("Rate = 25\n") + line + "\n", &movie, &error));
        // rfind from position 0 can match only at the start, so this tests the prefix and leaves
        // the rest of the message free.
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    }
}

TEST(MovieDescTest, ShapesMoveFromTheirFirstToTheirLastPlace) {
    MovieDescription movie;
    std::string error;
    // Both sky colours are the same, so a background pixel has one value whatever its row.
    ASSERT_TRUE(MovieDesc_Parse("Size = 16 16\nFrames = 3\nSky = 0x000010 0x000010\n"
                                "Box = 2 8 14 8 2 2 0xFF0000\n",
                                &movie, &error));
    std::vector<u32> pixels;
    for (int frame : {0, 1, 2}) {
        MovieDesc_DrawFrame(movie, frame, &pixels);
        // The centre goes from 2 to 14 in two steps over three frames: 2, 8, 14. The last frame
        // lands on the end place itself.
        const int x = 2 + 6 * frame;  // the box's centre
        SCOPED_TRACE(frame);
        // A box two pixels wide centred on 8 spans 7 to 9 and so fills columns 7 and 8; column 9
        // is sky again. Rows are 16 pixels long, hence y * 16 + x.
        EXPECT_EQ(pixels[8 * 16 + x], 0xFF0000u);
        EXPECT_EQ(pixels[7 * 16 + x - 1], 0xFF0000u);
        EXPECT_EQ(pixels[8 * 16 + x + 1], 0x000010u);
        EXPECT_EQ(pixels[0], 0x000010u);
    }
}

}  // namespace
