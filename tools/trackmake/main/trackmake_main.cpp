// trackmake SOURCE THEMES DATA CONFIGS [PICTURE]
// Builds the track that the description SOURCE gives, in the theme it names
// below the folder THEMES: writes its object, scene and theme images into
// DATA/Tracks/NAME, its track configuration and its object description as
// configuration text below CONFIGS (Tracks/NAME/NAME.cfg and
// Tracks/Objects/NAME.cfg), and, when asked, its picture from above as the
// PNG file PICTURE.
#include <cstdio>

#include "tools/texmake/texture.h"
#include "tools/trackmake/track.h"

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: trackmake SOURCE THEMES DATA CONFIGS [PICTURE]\n");
        return 2;
    }
    BuiltTrack built;
    std::string error;
    if (!Track_Build(argv[1], argv[2], &built, &error) || !Track_Write(built, argv[3], argv[4], &error)) {
        std::fprintf(stderr, "trackmake: %s\n", error.c_str());
        return 1;
    }
    if (argc == 6) {
        // The picture shows the whole ground, its patches included.
        LwodObject whole = built.mesh;
        for (const BuiltTrack::Patch& patch : built.patches)
            for (std::size_t i = 0; i < whole.layers.size() && i < patch.object.layers.size(); ++i)
                for (const LwodPolygon& polygon : patch.object.layers[i].polygons)
                    whole.layers[i].polygons.push_back(polygon);
        const TrackImage picture = Track_Picture(whole, built.textures, built.markers, 512);
        if (!Tex_Write(argv[5], picture.rgba, picture.width, picture.height)) {
            std::fprintf(stderr, "trackmake: cannot write %s\n", argv[5]);
            return 1;
        }
    }
    return 0;
}
