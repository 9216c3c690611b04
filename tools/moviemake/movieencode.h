#pragma once
// Encodes a described movie as an MPEG program stream: MPEG-1 video, and
// MPEG-1 layer II stereo sound at 44,100 Hz when it has a tone.
#include <string>

#include "tools/moviemake/moviedesc.h"

bool MovieEncode_Write(const MovieDescription& movie, const char* path, std::string* error);
