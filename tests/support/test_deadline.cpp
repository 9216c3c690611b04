// Linked into every test program: each test ends within a bound, or the
// program stops with a line that names the test. A test whose code hangs,
// or that waits on something that never comes, so fails by name long
// before CTest's guard ends the whole program. The bound is
// ORX_TEST_DEADLINE seconds (0: none), set per program by the build, well
// above what the program's slowest test takes on a busy two-core machine.
// A program the test was waiting on (support/wait_program.h) is stopped too.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "support/wait_program.h"

namespace {

// The line the alarm writes, made when the test starts: the handler may
// only write it out.
char g_message[512];
int g_messageLength = 0;

extern "C" void OnDeadline(int) {
    if (g_programWaitedOn > 0) kill(g_programWaitedOn, SIGKILL);
    if (write(STDOUT_FILENO, g_message, static_cast<size_t>(g_messageLength)) < 0) {
        // Nothing more can be said.
    }
    _exit(1);
}

class Deadline : public testing::EmptyTestEventListener {
public:
    explicit Deadline(unsigned seconds) : seconds_(seconds) {}

    void OnTestStart(const testing::TestInfo& test) override {
        g_messageLength = std::snprintf(g_message, sizeof g_message,
                                        "\n[ TIMEOUT  ] %s.%s did not end within %u s; the test program stops\n",
                                        test.test_suite_name(), test.name(), seconds_);
        if (g_messageLength < 0) g_messageLength = 0;
        if (g_messageLength >= static_cast<int>(sizeof g_message)) g_messageLength = sizeof g_message - 1;
        std::fflush(stdout);
        alarm(seconds_);
    }
    void OnTestEnd(const testing::TestInfo&) override { alarm(0); }

private:
    unsigned seconds_;
};

const bool g_installed = [] {
    const char* text = std::getenv("ORX_TEST_DEADLINE");
    const unsigned long seconds = text ? std::strtoul(text, nullptr, 10) : 0;
    if (seconds == 0 || seconds > 86400) return false;
    struct sigaction action {};
    action.sa_handler = OnDeadline;
    sigaction(SIGALRM, &action, nullptr);
    testing::UnitTest::GetInstance()->listeners().Append(new Deadline(static_cast<unsigned>(seconds)));
    return true;
}();

}  // namespace
