// soundmake DESCRIPTION WAVE
// Writes the sound a description gives (see tools/soundmake/synth.h) as a
// 16-bit mono wave file.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/soundmake/synth.h"
#include "tools/soundmake/wavefile.h"

// Returns 2 for a wrong number of arguments, 1 when reading, parsing or writing fails, and 0 on
// success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundmake DESCRIPTION WAVE\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "soundmake: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    SynthDescription description;
    std::string error;
    // Parsing comes before the output is opened, so a bad description leaves an existing wave file
    // alone.
    if (!Synth_Parse(text.str(), &description, &error)) {
        std::fprintf(stderr, "soundmake: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The header must carry the rate used for rendering, or pitch and length would change.
    if (!WaveFile_Write(argv[2], Synth_Render(description), description.rate, 1)) {
        std::fprintf(stderr, "soundmake: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
