#pragma once
// Small movies for the movie tests, drawn and encoded by moviemake's library:
// ten frames at 25 a second (0.4 s) of a red box crossing a blue sky, over a
// tone.
#include <filesystem>
#include <string>

#include "tools/moviemake/movieencode.h"

inline constexpr const char* kSampleMovie =
    "Size = 96 64\n"
    "Rate = 25\n"
    "Frames = 10\n"
    "Tone = 440 0.5\n"
    "Sky = 0x2040A0 0x80C0F0\n"
    "Box = 8 32 88 32 16 16 0xE02020\n";
inline constexpr int kSampleMovieFrames = 10;

// Writes the movie a description gives at a host path; false with the reason
// in error when it cannot.
inline bool WriteSampleMovie(const std::string& path, const char* description = kSampleMovie,
                             std::string* error = nullptr) {
    std::string ignored;
    if (!error) error = &ignored;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    MovieDescription movie;
    return MovieDesc_Parse(description, &movie, error) && MovieEncode_Write(movie, path.c_str(), error);
}
