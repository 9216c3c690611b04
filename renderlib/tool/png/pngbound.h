#pragma once
// The bounds a PNG file's header sets, checked before libpng decodes it.
#include "base/types.h"

enum class PNGBound {
    Within,        // within both bounds, or not a file this check can follow
    TooLarge,      // the header's picture is beyond the image file limit
    TooMuchData,   // the image data inflates to more than the header promises
};

// Reads the file's chunks on its own stream: the header's sizes against the
// image file limit, then the image data inflated into a scratch buffer, one
// piece at a time, stopping as soon as it passes what the header promises.
// So a file of a few hundred kilobytes that would inflate to hundreds of
// megabytes costs no more than the picture it claims to hold. A file it
// cannot follow (cut short, corrupt) is left to libpng, which refuses it.
PNGBound PNGCheckBounds(const char* fileName);
