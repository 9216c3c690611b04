#pragma once
// Runs a step in a child process that may write no file beyond a size, the
// way a full disk stops a write part way. The step's own result comes back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "support/wait_program.h"

// True when the step ran to its end and returned true; false when it returned
// false, the child crashed, or it hung (a failure of the test).
template <typename Step>
bool SucceedsUnderFileSizeLimit(rlim_t bytes, Step step) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // an over-long write then fails with EFBIG
        rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(step() ? 0 : 1);
    }
    // The step writes a few small files: a child still running after two
    // minutes has hung.
    const int status = WaitForProgram(child, std::chrono::seconds(120));
    if (status == kProgramHung) ADD_FAILURE() << "the step under a file size limit did not end within 120 s";
    return status == 0;
}
