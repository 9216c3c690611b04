// The shell's "open" for web addresses: the opener gets the address as its
// one argument, and nothing else is opened.
#include "os/win32/shell.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "temp_folder.h"

namespace {

// An opener of the test's own, first on the search path, that writes its
// arguments one a line.
class ShellTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        const std::string folder = std::filesystem::current_path().string();
        MakeFile("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + folder + "/opened'\n");
        chmod("bin/xdg-open", 0755);
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        setenv("PATH", (folder + "/bin:" + savedPath_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        TempFolderTest::TearDown();
    }
    static std::uintptr_t Open(const char* verb, const char* file) {
        return reinterpret_cast<std::uintptr_t>(ShellExecuteA(nullptr, verb, file, "", "", SW_SHOWNORMAL));
    }
    // The opener's exit status once it has run; -1 when none was started.
    static int WaitForOpener() {
        int status = 0;
        return waitpid(-1, &status, 0) == -1 ? -1 : WEXITSTATUS(status);
    }
    std::string savedPath_;
};

TEST_F(ShellTest, AWebAddressGoesToTheOpenerAsItsOneArgument) {
    for (const char* address : {"https://example.org/orx?a=1&b=$(touch${IFS}x);`id`", "HTTP://example.org/"}) {
        EXPECT_GT(Open("open", address), 32u) << address;
        EXPECT_EQ(WaitForOpener(), 0) << address;
        EXPECT_EQ(HostContents("opened"), std::string(address) + "\n");
        EXPECT_FALSE(std::filesystem::exists("x"));
    }
}

TEST_F(ShellTest, AnythingButAPlainWebAddressIsRefused) {
    const struct {
        const char* verb;
        const char* file;
    } cases[] = {
        {"open", "file:///etc/passwd"},     {"open", "/usr/bin/xterm"},
        {"open", "--help"},                 {"open", "https://"},
        {"open", "https://a b"},            {"open", "https://a\nb"},
        {"open", "https://caf\xc3\xa9.org"}, {"edit", "https://example.org"},
        {"open", "!!!TRANSLATION MISSING!!!"}, {"open", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(Open(c.verb, c.file), static_cast<std::uintptr_t>(SE_ERR_NOASSOC)) << c.file;
    EXPECT_EQ(WaitForOpener(), -1);
}

TEST_F(ShellTest, AMissingOpenerIsReported) {
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(Open("open", "https://example.org"), static_cast<std::uintptr_t>(SE_ERR_ACCESSDENIED));
}

}  // namespace
