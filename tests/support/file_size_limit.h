#pragma once
// Runs a step in a child process that may write no file beyond a size, the
// way a full disk stops a write part way. The step's own result comes back.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// True when the step ran to its end and returned true; false when it returned
// false or the child crashed.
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
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
