/*
 * Feeds short texts to the track and theme parsers and checks the fields that come out, then feeds
 * them faulty texts and checks that each is refused with the expected line number. Good texts
 * parse into a description of their own, so values from one cannot pass for another's. One error
 * object serves both parsers throughout, and its reason is printed when a good text is refused.
 */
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
    EXPECT_EQ(track.pace, 1.0f);
    // The count must hold before the indexing below, so a wrong one ends the test here.
    ASSERT_EQ(track.points.size(), 4u);
    // A point reads x, z, width, elevation, banking: "50 0 12 2 -5" is 12 wide, raised 2 and
    // banked -5. The word "bridge" can stand where the banking would.
    EXPECT_EQ(track.points[1].elevation, 2.0f);
    EXPECT_EQ(track.points[1].banking, -5.0f);
    EXPECT_TRUE(track.points[2].bridge);
    EXPECT_EQ(track.points[2].elevation, 4.0f);
    EXPECT_EQ(track.points[3].width, 14.0f);
    EXPECT_TRUE(track.missionSettings.empty());

    // Taxi missions: the settings and screens, and the places of their
    // passengers and drop-offs.
    TrackDescription taxi;
    ASSERT_TRUE(Track_Parse("theme Meadow\nmissions Missions\\Town.cfg Menus\\Screens.cfg\n"
                            "place Gent 0.25 right\nplace GentDrop 1 left\npoint 0 0 12\npoint 50 0 12\n"
                            "point 50 50 12\npoint 0 50 12\n",
                            &taxi, &error))
        << error.reason;
    EXPECT_EQ(taxi.missionSettings, "Missions\\Town.cfg");
    EXPECT_EQ(taxi.missionScreens, "Menus\\Screens.cfg");
    ASSERT_EQ(taxi.places.size(), 2u);
    EXPECT_EQ(taxi.places[0].name, "Gent");
    EXPECT_EQ(taxi.places[0].share, 0.25f);
    EXPECT_TRUE(taxi.places[0].right);
    EXPECT_FALSE(taxi.places[1].right);
    EXPECT_FALSE(taxi.places[0].behindWall);

    TrackDescription ads;
    ASSERT_TRUE(Track_Parse("theme Meadow\nads MeadowZone\nplace AdBoard 0.5 left wall\npoint 0 0 12\n"
                            "point 50 0 12\npoint 50 50 12\npoint 0 50 12\n",
                            &ads, &error))
        << error.reason;
    EXPECT_EQ(ads.adZone, "MeadowZone");
    ASSERT_EQ(ads.places.size(), 1u);
    // Only the trailing word "wall" sets this; the places above, without it, stay in front.
    EXPECT_TRUE(ads.places[0].behindWall);

    TrackDescription paced;
    ASSERT_TRUE(Track_Parse("theme Meadow\npace 0.85\nbends 1.1\npoint 0 0 12\npoint 50 0 12\npoint 50 50 12\n"
                            "point 0 50 12\n",
                            &paced, &error))
        << error.reason;
    EXPECT_EQ(paced.pace, 0.85f);
    EXPECT_EQ(paced.bends, 1.1f);

    const std::string square = "point 0 0 12\npoint 50 0 12\npoint 50 50 12\npoint 0 50 12\n";
    struct Case {
        std::string text;
        u32 line;
    };
    for (const Case& c : {Case{"theme A\npoint 0 0\n", 2}, Case{"theme A\npoint 0 0 2\n", 2},
                          Case{"theme A\npoint 0 0 12 1 2 3\n", 2}, Case{"theme A\npoint 0 0 12 high\n", 2},
                          Case{"theme A\npoint 0 0 12 0 45\n", 2}, Case{"theme A\ntime -3\n", 2},
                          Case{"theme A\nlaps 3\n", 2}, Case{square, 0}, Case{"theme A\npoint 0 0 12\n", 0},
                          Case{"theme A\nmissions M.cfg\n", 2}, Case{"theme A\nplace Gent 0.5\n", 2},
                          Case{"theme A\nplace Gent 1.5 left\n", 2}, Case{"theme A\nplace Gent 0.5 up\n", 2},
                          Case{"theme A\nplace Gent 0.5 left 20\n", 2}, Case{"theme A\nplace Gent 0.5 left 2 40\n", 2},
                          Case{"theme A\nchild Arm 0 0 0\n", 2}, Case{"theme A\nplace G 0 left\nchild Arm 0 0\n", 3},
                          Case{"theme A\nplace G 0 left\nchild Arm 0 0 0 0 0 2 2\n", 3},
                          Case{"theme A\nplace G 0 left\nchild Arm 0 0 0 0 0 2 0 2\n", 3},
                          Case{"theme A\nfarclip 5 100\n", 2}, Case{"theme A\nfarclip 2 0\n", 2},
                          Case{"theme A\nweather\n", 2}, Case{"theme A\nplace Gent 0.5 left roof\n", 2},
                          Case{"theme A\nads\n", 2}, Case{"theme A\npace 0.4\n", 2},
                          Case{"theme A\npace 1.2\n", 2}, Case{"theme A\nbends 0.5\n", 2},
                          Case{"theme A\nbends 1.4\n", 2}, Case{"theme A\nroad Respawn\n", 2},
                          Case{"theme A\nroad Respawn 1.5\n", 2}}) {
        TrackDescription refused;
        EXPECT_FALSE(Track_Parse(c.text, &refused, &error)) << c.text;
        // The error still holds the previous case's line, so a whole-text fault must set it to 0:
        // the bare square follows a case that left 2.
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
