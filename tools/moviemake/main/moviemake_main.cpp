// moviemake DESCRIPTION MOVIE
// Draws the movie a description gives (see tools/moviemake/moviedesc.h) and
// writes it as an MPEG file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/moviemake/movieencode.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: moviemake DESCRIPTION MOVIE\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "moviemake: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    MovieDescription movie;
    std::string error;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path(), ignored);
    if (!MovieDesc_Parse(text.str(), &movie, &error) || !MovieEncode_Write(movie, argv[2], &error)) {
        std::fprintf(stderr, "moviemake: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
