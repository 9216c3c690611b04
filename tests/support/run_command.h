#pragma once
// Runs a shell command, adding what it prints (standard output and error) to
// *output; the status as pclose gives it, -1 when it cannot be started. The
// commands are the project's tools on small inputs: one still running after
// four minutes has hung, and is stopped (with all it started) by timeout(1);
// a last line of the output says so.
#include <stdio.h>
#include <sys/wait.h>

#include <string>

inline int RunCommand(const std::string& command, std::string* output) {
    constexpr int kBoundSeconds = 240;
    std::string quoted = "'";
    for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    const std::string bounded = "timeout -k 10 " + std::to_string(kBoundSeconds) + " sh -c " + quoted + " 2>&1";
    FILE* pipe = popen(bounded.c_str(), "r");
    if (!pipe) return -1;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe)) *output += buffer;
    const int status = pclose(pipe);
    // timeout's own statuses for a command it stopped.
    if (WIFEXITED(status) && (WEXITSTATUS(status) == 124 || WEXITSTATUS(status) == 128 + 9))
        *output += "\nthe command did not end within " + std::to_string(kBoundSeconds) + " s: " + command + "\n";
    return status;
}
