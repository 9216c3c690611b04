#pragma once
// A picture of a track from above, drawn from its own mesh with the theme's
// textures: the higher surface wins where roads cross; the racing line is
// drawn in yellow dots, the start places in white and the fixed cameras in
// blue.
#include <vector>

#include "base/types.h"
#include "tools/lwomake/description.h"
#include "tools/trackmake/markers.h"

struct TrackImage {
    i32 width = 0, height = 0;
    std::vector<u8> rgba;  // rows from the top
};

// `textures` holds one image per surface of the object. The picture is at
// most `size` pixels wide and high, with +z at the top and +x to the right.
TrackImage Track_Picture(const LwodObject& object, const std::vector<TrackImage>& textures,
                         const TrackMarkers& markers, i32 size);
