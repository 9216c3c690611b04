#pragma once
// Writes a described object as a LightWave object (IFF "FORM" "LWO2"): the
// surface tags, per layer its points, bounding box, vertex maps, polygons and
// their surfaces and per-polygon map entries, then the image clips and the
// surfaces.
#include <vector>

#include "base/types.h"
#include "tools/lwomake/description.h"

std::vector<u8> Lwod_Write(const LwodObject& object);
