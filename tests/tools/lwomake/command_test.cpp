// The lwomake program: a description file in, an object file out.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "os/win32/temp_folder.h"
#include "support/run_command.h"

namespace {

class LwomakeCommand : public TempFolderTest {
protected:
    // RunCommand gives a wait status, not an exit code, so the code is unpacked here for
    // comparison with 1 and 2. A program ended by a signal gives -1, which matches no expected
    // value.
    static int Run(const std::string& arguments, std::string* output) {
        const int status = RunCommand(std::string(ORX_LWOMAKE) + " " + arguments, output);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

}  // namespace

// The folders out/Models are not made beforehand; the program has to create them.
TEST_F(LwomakeCommand, WritesTheObjectAndItsFolders) {
    MakeFile("Tri.lwod", "surface S\npoint 0 0 0\npoint 1 0 0\npoint 0 1 0\npolygon S 0 1 2\n");
    std::string output;
    EXPECT_EQ(Run("Tri.lwod out/Models/Tri.lwo", &output), 0) << output;
    const std::string bytes = HostContents("out/Models/Tri.lwo");
    // An IFF file opens with "FORM", a 4-byte size and the form type, 12 bytes in all, so the type
    // stands at offset 8.
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 4), "FORM");
    EXPECT_EQ(bytes.substr(8, 4), "LWO2");
}

TEST_F(LwomakeCommand, ReportsFaultsWithTheirLine) {
    MakeFile("Bad.lwod", "surface S\npolygon S 0 1 2\n");
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    // Status 1 means a fault in the input, 2 a wrong command line.
    const Case cases[] = {
        {"Bad.lwod Bad.lwo", 1, "Bad.lwod:2: no point 0 in this layer\n"},
        {"Missing.lwod Missing.lwo", 1, "lwomake: cannot read Missing.lwod\n"},
        {"Bad.lwod", 2, "usage: lwomake SOURCE OUTPUT\n"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(Run(c.arguments, &output), c.status) << c.arguments;
        EXPECT_EQ(output, c.message);
    }
    EXPECT_FALSE(std::filesystem::exists("Bad.lwo"));
}
