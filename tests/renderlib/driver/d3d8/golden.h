#pragma once
// Golden images: frames compared with PNG files under golden/<folder>/ (the
// tests run from tests/). ORX_UPDATE_GOLDEN=1 writes the files instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/types.h"

// pixels: 0xRRGGBB, rows from the top.
::testing::AssertionResult MatchesGolden(const std::string& name, const std::vector<u32>& pixels, u32 width,
                                         u32 height, const std::string& folder = "renderlib/driver/d3d8");
// The pixels of golden/<folder>/<name>.png (0xRRGGBB, rows from the top);
// empty when it cannot be read or has another size.
std::vector<u32> GoldenPixels(const std::string& name, u32 width, u32 height,
                              const std::string& folder = "renderlib/driver/d3d8");
