/*
 * Checks OsPathIsAbsolute against a table of names: a leading slash of either kind or a letter
 * followed by a colon gives 1, the other names, empty and null among them, give 0.
 */
#include <gtest/gtest.h>

#include "renderlib/os/win/path.h"

namespace {

TEST(OsPath, AbsolutePathsStartAtARootOrADrive) {
    struct Case {
        const char* name;
        i32 absolute;
    };
    const Case cases[] = {
        {"\\textures\\a.png", 1}, {"/tmp/a.png", 1},     {"C:\\game\\a.png", 1}, {"c:a.png", 1},
        {"z:", 1},                {"textures\\a.png", 0}, {"a.png", 0},          {"1:\\a", 0},
        {":a", 0},                {"C", 0},               {"", 0},               {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(OsPathIsAbsolute(c.name), c.absolute) << (c.name ? c.name : "null");
}

}  // namespace
