#pragma once
// The library started for a test, its banner not shown, and stopped after.
#include <gtest/gtest.h>

#include "phbase/system/basesystem.h"

inline void StartLibraryQuietly() {
    testing::internal::CaptureStdout();
    BaseSystem::init();
    testing::internal::GetCapturedStdout();
}

class LibraryTest : public testing::Test {
protected:
    void SetUp() override { StartLibraryQuietly(); }
    void TearDown() override { BaseSystem::quit(); }
};
