/*
 * Checks folder searches from the first match to the end, and the wildcard matching by itself. The
 * List helper walks a whole search and returns the names in the order found, so a case compares
 * content, order and stored spelling in one step. Searches need a handle that is closed at the
 * end, and a search that matches nothing gives no handle but an error.
 */
#include "os/win32/find.h"

#include <string>
#include <vector>

#include "os/win32/errors.h"
#include "os/win32/temp_folder.h"

namespace {

using FindTest = TempFolderTest;

// Collects the names of a search, with a slash added to folders. If nothing is found, the result
// is empty and the error goes to the caller, if wanted.
std::vector<std::string> List(const char* pattern, DWORD* error = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) {
        if (error) *error = GetLastError();
        return names;
    }
    // The first match is already in data, so it is stored before the next is asked for.
    do {
        std::string name = data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) name += "/";
        names.push_back(name);
    } while (FindNextFileA(h, &data));
    // Running out of matches must be the reason the loop ended. It is read before FindClose, which
    // might set an error of its own.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
}

using Names = std::vector<std::string>;

TEST_F(FindTest, ListsMatchesInNameOrder) {
    MakeFile("SaveGame/0000ABCD-Bob/save.dat", "12345");
    MakeFile("SaveGame/00001234-Ann/save.dat", "1");
    MakeFile("SaveGame/readme.TXT", "r");
    MakeFile("SaveGame/Notes", "n");
    // The question marks in the third pattern are escaped because two of them before a minus sign
    // form a trigraph. Each stands for one character, so four cover 1234 or ABCD.
    struct Case {
        const char* pattern;
        Names names;
    } cases[] = {
        {"savegame\\*", {"./", "../", "00001234-Ann/", "0000ABCD-Bob/", "Notes", "readme.TXT"}},
        {"C:\\SAVEGAME\\*.txt", {"readme.TXT"}},
        {"SaveGame/0000\?\?\?\?-*", {"00001234-Ann/", "0000ABCD-Bob/"}},
        {"SaveGame\\*abcd*", {"0000ABCD-Bob/"}},
        {"SaveGame\\notes.*", {"Notes"}},
        {"SaveGame\\*.*", {"./", "../", "00001234-Ann/", "0000ABCD-Bob/", "Notes", "readme.TXT"}},
        {"savegame", {"SaveGame/"}},
        {"SaveGame\\0000abcd-bob\\SAVE.DAT", {"save.dat"}},
    };
    for (const Case& c : cases) EXPECT_EQ(List(c.pattern), c.names) << c.pattern;

    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA("SaveGame\\0000ABCD-Bob\\*.dat", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    FindClose(h);
}

TEST_F(FindTest, NothingFound) {
    MakeFile("SaveGame/a.dat", "");
    DWORD error = 0;
    // An existing folder without a match and a missing folder give different errors.
    EXPECT_TRUE(List("SaveGame\\*.sav", &error).empty());
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(List("Missing\\*", &error).empty());
    EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
    WIN32_FIND_DATAA data;
    EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Wildcard, MatchesWithoutCase) {
    // A star may match nothing, but a question mark needs a character. "name.*" also takes "name"
    // without its dot, yet not "names".
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*", "anything.at.all", true},   {"*.cfg", "FLAGS.CFG", true},   {"*.cfg", "flags.cfgx", false},
        {"a?c", "ABC", true},             {"a?c", "ac", false},           {"*a*b*", "xxAyyBzz", true},
        {"*a*b*", "xxByyAzz", false},     {"*.*", "noext", true},         {"name.*", "name", true},
        {"name.*", "names", false},       {"", "", true},                 {"", "x", false},
        {"**x", "x", true},               {"x*", "x", true},
    };
    for (const Case& c : cases) EXPECT_EQ(Win_MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

}  // namespace
