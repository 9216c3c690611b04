#pragma once
// Runs a shell command, adding what it prints (standard output and error) to
// *output; the status as pclose gives it, -1 when it cannot be started.
#include <stdio.h>

#include <string>

inline int RunCommand(const std::string& command, std::string* output) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe)) *output += buffer;
    return pclose(pipe);
}
