#pragma once
// Waits for a child process, at most for a bound: one that runs past it has
// hung, and is killed so that the test goes on and says so.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>

// What WaitForProgram gives when the program ran past the bound.
constexpr int kProgramHung = -2;

// The program being waited on: the test's deadline (support/test_deadline.cpp)
// stops it too when it comes first.
inline volatile sig_atomic_t g_programWaitedOn = 0;

// The program's exit status; -1 when it ended by a signal (or pid is -1);
// kProgramHung when it was still running after bound, and was killed. With
// progress (a count that grows while the program works, read each second),
// bound runs from the last time the count changed: a long run goes on as
// long as it moves.
inline int WaitForProgram(pid_t pid, std::chrono::seconds bound, const std::function<size_t()>& progress = {}) {
    if (pid == -1) return -1;
    using Clock = std::chrono::steady_clock;
    auto end = Clock::now() + bound, nextLook = Clock::now();
    size_t seen = 0;
    g_programWaitedOn = pid;
    int status = 0;
    pid_t done;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0) {
        const auto now = Clock::now();
        if (progress && now >= nextLook) {
            nextLook = now + std::chrono::seconds(1);
            const size_t count = progress();
            if (count != seen) end = now + bound;
            seen = count;
        }
        if (now > end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    g_programWaitedOn = 0;
    if (done == 0) return kProgramHung;
    return done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
