/*
 * Ties a temporary file and a process-wide variable to one object's scope, so only one instance
 * should be alive at a time.
 */
#pragma once
// Writes an input script and points ORX_INPUT at it for the test's lifetime.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

class ScriptedInput {
public:
    explicit ScriptedInput(const std::string& text) {
        // The process id and test name keep test processes running in parallel from overwriting
        // each other's script.
        path_ = testing::TempDir() + "orx_input_" + std::to_string(getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        std::FILE* f = std::fopen(path_.c_str(), "w");
        if (f) {
            std::fputs(text.c_str(), f);
            std::fclose(f);
        }
        setenv("ORX_INPUT", path_.c_str(), 1);
    }
    ~ScriptedInput() {
        unsetenv("ORX_INPUT");
        std::remove(path_.c_str());
    }
    // A copy would delete the file while the original still needs it.
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

private:
    std::string path_;
};
