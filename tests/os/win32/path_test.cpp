/*
 * Checks how Windows paths become host paths: backslashes turn into slashes, a drive prefix is
 * dropped, and each component is matched with the names on disk without regard to case. Every test
 * builds its files in a temporary folder that is also the current folder, and relative input gives
 * a result relative to that folder.
 */
#include "os/win32/path.h"

#include "os/win32/temp_folder.h"

namespace {

class PathTest : public TempFolderTest {
protected:
    // Turns a refusal into "<fail>", so that one string comparison covers both outcomes.
    std::string Resolve(const char* winPath) {
        char out[512];
        if (!Os_ResolvePath(winPath, out, sizeof(out))) return "<fail>";
        return out;
    }
};

TEST_F(PathTest, ResolvesEachComponentWithoutCase) {
    MakeFile("Data/Cache/ab/x.cfb", "x");
    MakeFile("Streams/Flags.cfg", "f");
    // A ".." cancels the component before it even when that one does not exist:
    // "Missing\..\DATA\cache" comes down to DATA\cache and so to Data/Cache. Doubled and trailing
    // separators and "." vanish, and a path with nothing left gives ".".
    struct Case {
        const char* winPath;
        const char* host;
    } cases[] = {
        {"DATA\\cache\\AB\\x.cfb", "Data/Cache/ab/x.cfb"},
        {"data/CACHE/Ab/X.CFB", "Data/Cache/ab/x.cfb"},
        {"C:\\Data\\Cache\\ab\\x.cfb", "Data/Cache/ab/x.cfb"},
        {"a:Streams\\flags.cfg", "Streams/Flags.cfg"},
        {"streams\\\\FLAGS.CFG", "Streams/Flags.cfg"},
        {"Data\\Cache\\", "Data/Cache"},
        {".\\data\\.\\cache", "Data/Cache"},
        {"Missing\\..\\DATA\\cache", "Data/Cache"},
        {"C:\\", "."},
        // Missing components keep the given case, below an existing folder too.
        {"DATA\\NewFolder\\New.Txt", "Data/NewFolder/New.Txt"},
        {"DATA\\cache\\ab\\..\\..\\..\\streams", "Streams"},
    };
    for (const Case& c : cases) EXPECT_EQ(Resolve(c.winPath), c.host) << c.winPath;
}

TEST_F(PathTest, ParentOfTheCurrentFolderResolvesThere) {
    MakeFile("Streams/x.ext", "x");
    MakeFile("Game/placeholder", "");
    // Streams now lies beside the current folder, so the leading ".." has nothing to cancel and
    // must stay in the result.
    std::filesystem::current_path("Game");
    EXPECT_EQ(Resolve("..\\STREAMS\\X.EXT"), "../Streams/x.ext");
}

TEST_F(PathTest, AbsoluteHostPathsAreMatchedToo) {
    MakeFile("Data/File.bin", "x");
    std::string winPath = root_.string() + "\\data\\FILE.BIN";
    EXPECT_EQ(Resolve(winPath.c_str()), root_.string() + "/Data/File.bin");
}

TEST_F(PathTest, ExactNameWinsAndCaseOnlyTwinsChooseTheSmallest) {
    MakeFile("data/a", "");
    MakeFile("Data/b", "");
    MakeFile("dATA/c", "");
    EXPECT_EQ(Resolve("data"), "data");
    // No folder is named exactly "DATA", so byte order decides, where capitals come before small
    // letters.
    EXPECT_EQ(Resolve("DATA"), "Data");  // "Data" < "dATA" < "data"
}

TEST_F(PathTest, ConfinedPathsStayInTheCurrentFolder) {
    MakeFile("Game/Data/x.cfg", "x");
    MakeFile("secret.txt", "s");
    std::filesystem::current_path("Game");
    // This file exists, so a refusal while confined cannot be due to a missing file.
    const std::string secret = (root_ / "secret.txt").string();
    struct Case {
        const char* winPath;
        const char* confined;  // the host path while confined, or "<fail>"
    } cases[] = {
        {"Data\\x.cfg", "Data/x.cfg"},
        {"C:\\Data\\x.cfg", "Data/x.cfg"},
        {"Data\\..\\Data\\.\\x.cfg", "Data/x.cfg"},
        {"..\\secret.txt", "<fail>"},
        {"Data\\..\\..\\secret.txt", "<fail>"},
        {"C:\\..\\secret.txt", "<fail>"},
        {"/etc/passwd", "<fail>"},
        {secret.c_str(), "<fail>"},
    };
    // The setting outlasts the call, so it is turned off again below, where two of the refused
    // paths then resolve. "Data\..\..\secret.txt" fails because its second ".." climbs above the
    // start.
    Os_ConfinePaths(true);
    for (const Case& c : cases) EXPECT_EQ(Resolve(c.winPath), c.confined) << c.winPath;
    Os_ConfinePaths(false);
    EXPECT_EQ(Resolve("..\\secret.txt"), "../secret.txt");
    EXPECT_EQ(Resolve(secret.c_str()), secret);
}

TEST_F(PathTest, RefusesEmptyInputAndShortBuffers) {
    char out[8];
    EXPECT_FALSE(Os_ResolvePath(nullptr, out, sizeof(out)));
    EXPECT_FALSE(Os_ResolvePath("", out, sizeof(out)));
    EXPECT_FALSE(Os_ResolvePath("LongerThanEight", out, sizeof(out)));
    // Seven characters and the terminator fill the eight bytes exactly.
    EXPECT_TRUE(Os_ResolvePath("Seven77", out, sizeof(out)));
    EXPECT_STREQ(out, "Seven77");
}

}  // namespace
