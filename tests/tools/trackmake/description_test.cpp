#include <gtest/gtest.h>

#include "tools/trackmake/description.h"

TEST(TrackDescription, PointsThemesAndTheirFaults) {
    TrackDescription track;
    TrackError error;
    ASSERT_TRUE(Track_Parse("# a square\ntheme Meadow\ntime 90\npoint 0 0 12\npoint 50 0 12 2 -5\n"
                            "point 50 50 12 4 bridge\npoint 0 50 14\n",
                            &track, &error))
        << error.reason;
    EXPECT_EQ(track.theme, "Meadow");
    EXPECT_EQ(track.time, 90.0f);
    ASSERT_EQ(track.points.size(), 4u);
    EXPECT_EQ(track.points[1].elevation, 2.0f);
    EXPECT_EQ(track.points[1].banking, -5.0f);
    EXPECT_TRUE(track.points[2].bridge);
    EXPECT_EQ(track.points[2].elevation, 4.0f);
    EXPECT_EQ(track.points[3].width, 14.0f);

    const std::string square = "point 0 0 12\npoint 50 0 12\npoint 50 50 12\npoint 0 50 12\n";
    struct Case {
        std::string text;
        u32 line;
    };
    for (const Case& c : {Case{"theme A\npoint 0 0\n", 2}, Case{"theme A\npoint 0 0 2\n", 2},
                          Case{"theme A\npoint 0 0 12 1 2 3\n", 2}, Case{"theme A\npoint 0 0 12 high\n", 2},
                          Case{"theme A\npoint 0 0 12 0 45\n", 2}, Case{"theme A\ntime -3\n", 2},
                          Case{"theme A\nlaps 3\n", 2}, Case{square, 0}, Case{"theme A\npoint 0 0 12\n", 0}}) {
        TrackDescription refused;
        EXPECT_FALSE(Track_Parse(c.text, &refused, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
    }

    ThemeDescription theme;
    ASSERT_TRUE(Theme_Parse("sky Models\\Sky\\A.lwo\nfog 10 20 30\nfogstart 50\nfarclip 800\nprop Cone\n", &theme,
                            &error));
    EXPECT_EQ(theme.sky, "Models\\Sky\\A.lwo");
    EXPECT_EQ(theme.fog[2], 30);
    EXPECT_EQ(theme.prop, "Cone");
    for (const Case& c : {Case{"sky S\nfog 1 2 300\n", 2}, Case{"sky S\nsun 1 2\n", 2}, Case{"sky S\nambient 2\n", 2},
                          Case{"sky S\nfarclip 0\n", 2}, Case{"fog 1 2 3\n", 0},
                          Case{"sky S\nrain 3\n", 2}}) {
        ThemeDescription refused;
        EXPECT_FALSE(Theme_Parse(c.text, &refused, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
    }
}
