#pragma once
// Writes a described object as a LightWave object (IFF "FORM" "LWO2"): the
// surface tags, per layer its points, bounding box, vertex maps, polygons and
// their surfaces and per-polygon map entries, then the image clips and the
// surfaces. An object of the old format is written as an "LWOB" form: the
// surface names, per layer its points, bounding box, vertex maps and its
// polygons each with its surface number, then the surfaces.
#include <vector>

#include "base/types.h"
#include "tools/lwomake/description.h"

std::vector<u8> Lwod_Write(const LwodObject& object);
