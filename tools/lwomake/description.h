#pragma once
// Object descriptions: the text from which lwomake writes LightWave objects.
//
// One command per line, words separated by blanks; '#' starts a comment;
// indentation is only for the reader. Names and paths contain no blanks.
// Point and polygon numbers count from 0 within their layer, in the order of
// their lines.
//
//   format old                   the object is written in the old form
//                                ("LWOB"), as older modelling programs
//                                saved it: surfaces of colour, diffuse,
//                                smoothing and sides only (no images,
//                                sequences, reflections or vertex colours)
//   surface NAME                 a surface; the lines below up to the next
//                                "surface" or "layer" describe it:
//     colour R G B               0..1 each (default 0.8 0.8 0.8)
//     diffuse D                  default 1
//     smoothing DEGREES          smoothing angle (default: no smoothing)
//     sides 1|2                  2: double sided (default 1)
//     vertexcolour MAP           colours from the rgb or rgba map MAP
//     image CHANNEL PATH MAP     a texture block: channel (COLR, DIFF, ...),
//                                the image file, the uv map that places it
//     sequence CHANNEL PREFIX DIGITS FIRST LAST SUFFIX MAP
//                                a texture block whose image flips through
//                                a numbered sequence: PREFIX, the frame
//                                number FIRST..LAST written with DIGITS
//                                digits (1..8, leading zeros), SUFFIX
//                                (".png": Paint0.png, Paint1.png ...); the
//                                engine turns it into a material animation
//     reflection AMOUNT PATH     an environment map: the image reflected by
//                                the surface and how strongly (0..1)
//   layer NUMBER [NAME]          a layer; the lines below up to the next
//                                "layer" add to it (without any, layer 0):
//     point X Y Z
//     polygon SURFACE P0 P1 P2 ...     corners clockwise seen from the front
//     uv MAP POINT U V [POLYGON]       texture coordinates, v up
//     rgb MAP POINT R G B [POLYGON]    vertex colour
//     rgba MAP POINT R G B A [POLYGON]
//     weight MAP POINT W [POLYGON]
//     morph MAP POINT DX DY DZ         a morph target: the point's offset
//
// A map entry with a POLYGON belongs to that polygon's corner only (it must
// use the point); without, to every corner of the point. A map name has one
// kind.
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"

struct LwodImage {
    std::string channel;  // four characters
    std::string path;     // a sequence's prefix
    std::string uvMap;
    u32 digits = 0;  // 0: a still image; else a sequence's frame number digits
    u32 first = 0;
    u32 last = 0;
    std::string suffix;
};

struct LwodSurface {
    std::string name;
    f32 colour[3] = {0.8f, 0.8f, 0.8f};
    f32 diffuse = 1.0f;
    f32 smoothingDegrees = -1.0f;  // negative: none
    bool doubleSided = false;
    std::string vertexColourMap;
    std::vector<LwodImage> images;
    f32 reflection = 0.0f;
    std::string reflectionImage;  // empty: none
};

struct LwodPolygon {
    u32 surface;  // index in the surface list
    std::vector<u32> points;
};

struct LwodMapEntry {
    u32 point;
    i32 polygon;  // -1: every corner of the point
    f32 values[4];
};

struct LwodMap {
    std::string kind;  // "TXUV", "RGB ", "RGBA", "WGHT" or "MORF"
    std::string name;
    std::vector<LwodMapEntry> entries;
};

struct LwodLayer {
    u32 number;
    std::string name;
    std::vector<f32> points;  // 3 per point
    std::vector<LwodPolygon> polygons;
    std::vector<LwodMap> maps;
};

struct LwodObject {
    bool oldFormat = false;
    std::vector<LwodSurface> surfaces;
    std::vector<LwodLayer> layers;
};

struct LwodError {
    u32 line;  // 1-based; 0 for a fault found after the last line
    std::string reason;
};

// The object, or false with the first error.
bool Lwod_Parse(std::string_view text, LwodObject* object, LwodError* error);
// The number of values of a map kind (2 for "TXUV", ...).
u32 Lwod_MapDimension(const std::string& kind);
