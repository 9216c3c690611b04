#pragma once
// The side-by-side scenes drawn by the fixed-function rules in double
// precision, one pixel at a time: the picture both real renderers are
// measured against. Slow and plain on purpose.
#include <vector>

#include "bench/side_scenes.h"

namespace side {

// The scene over the clear colour, as A8R8G8B8 words, rows from the top.
std::vector<u32> ExactPicture(const Scene& scene);

}  // namespace side
