/*
 * Checks the parser that turns an object description into surfaces, layers and maps, without
 * writing an object file. One test reads a valid text and looks at the values, defaults and
 * indices it gives. The other feeds in short faulty texts and compares both the line and the exact
 * reason.
 */
#include "tools/lwomake/description.h"

#include <gtest/gtest.h>

TEST(LwodParse, ReadsSurfacesLayersAndMaps) {
    // No layer line precedes the first points, so they open layer 0 by themselves. The surface
    // names the maps "tint" and "uv" before they exist, which is allowed because map names are
    // resolved after the whole text is read.
    const char* text =
        "# a comment line\n"
        "surface Paint   # trailing comment\n"
        "  colour 1 0.5 0\r\n"
        "  smoothing 30\n"
        "  sides 2\n"
        "  vertexcolour tint\n"
        "  image COLR Textures\\Paint.png uv\n"
        "point 0 0 0\n"
        "point 1 0 0\n"
        "point 0 1 0\n"
        "polygon Paint 0 1 2\n"
        "uv uv 1 0.5 0.25 0\n"
        "rgba tint 2 1 1 1 0.5\n"
        "layer 7 Extra\n"
        "point 0 0 0\n";
    LwodObject o;
    LwodError error;
    ASSERT_TRUE(Lwod_Parse(text, &o, &error)) << error.line << ": " << error.reason;
    ASSERT_EQ(o.surfaces.size(), 1u);
    const LwodSurface& s = o.surfaces[0];
    EXPECT_EQ(s.colour[1], 0.5f);
    // The text gives no diffuse value, so this is the default.
    EXPECT_EQ(s.diffuse, 1.0f);
    EXPECT_EQ(s.smoothingDegrees, 30.0f);
    EXPECT_TRUE(s.doubleSided);
    ASSERT_EQ(s.images.size(), 1u);
    EXPECT_EQ(s.images[0].path, "Textures\\Paint.png");
    ASSERT_EQ(o.layers.size(), 2u);
    EXPECT_EQ(o.layers[0].number, 0u);
    // The number is the one written in the text; the layer's place in the list is 1.
    EXPECT_EQ(o.layers[1].number, 7u);
    EXPECT_EQ(o.layers[1].name, "Extra");
    ASSERT_EQ(o.layers[0].maps.size(), 2u);
    EXPECT_EQ(o.layers[0].maps[0].kind, "TXUV");
    // The optional last value of a map line is a polygon. "uv uv 1 0.5 0.25 0" sets point 1 for
    // polygon 0 alone, while the rgba line stops after its four colour values and so holds for the
    // whole point, kept as -1.
    EXPECT_EQ(o.layers[0].maps[0].entries[0].polygon, 0);
    EXPECT_EQ(o.layers[0].maps[1].entries[0].polygon, -1);
    EXPECT_EQ(o.layers[0].maps[1].entries[0].values[3], 0.5f);
}

TEST(LwodParse, ReportsTheLineOfTheFirstFault) {
    // Six valid lines, so a line added after them is number 7. They hold points 0 to 2 and polygon
    // 0, which makes point 3 and polygon 1 the first indices out of range.
    const std::string prelude = "surface S\nlayer 0\npoint 0 0 0\npoint 1 0 0\npoint 0 1 0\npolygon S 0 1 2\n";
    struct Case {
        std::string text;
        u32 line;
        const char* reason;
    };
    // A missing map is reported at the surface line that names it, even when later lines follow.
    // Points before a layer line already open layer 0, hence "layer 0 defined twice". A "nan" is
    // refused although common number readers accept it. The last case concerns a whole surface, so
    // its line is 0; its map "m" exists, which leaves the old format as the fault.
    const Case cases[] = {
        {"frobnicate 1\n", 1, "unknown command 'frobnicate'"},
        {"colour 1 1 1\n", 1, "'colour' outside a surface"},
        {"surface S\nsurface S\n", 2, "surface 'S' defined twice"},
        {"surface S\ncolour 1 x 1\n", 2, "bad colour"},
        {"surface S\ncolour 1 1\n", 2, "wrong number of values for 'colour'"},
        {"surface S\nsides 3\n", 2, "sides must be 1 or 2"},
        {"surface S\nsmoothing -5\n", 2, "bad smoothing angle"},
        {"surface S\nreflection 1.5 a.png\n", 2, "bad reflection amount"},
        {"surface S\nreflection 0.5\n", 2, "wrong number of values for 'reflection'"},
        {"surface S\nimage COLOUR a.png uv\n", 2, "a channel has four characters"},
        {"surface S\nimage COLR a.png uv\n", 2, "no uv map 'uv'"},
        {"surface S\nsequence COLR Paint 0 0 2 .png uv\n", 2, "digits must be 1 to 8"},
        {"surface S\nsequence COLR Paint 9 0 2 .png uv\n", 2, "digits must be 1 to 8"},
        {"surface S\nsequence COLR Paint 1 3 2 .png uv\n", 2, "bad frame range"},
        {"surface S\nsequence COLR Paint 1 0 2 .png\n", 2, "wrong number of values for 'sequence'"},
        {"surface S\nvertexcolour tint\npoint 0 0 0\nuv tint 0 0 0\n", 2, "no rgb or rgba map 'tint'"},
        {"layer 70000\n", 1, "bad layer number"},
        {"layer 1\nlayer 1\n", 2, "layer 1 defined twice"},
        {"point 0 0 0\nlayer 0\n", 2, "layer 0 defined twice"},
        {"point 0 0 nan\n", 1, "bad coordinate"},
        {prelude + "polygon T 0 1 2\n", 7, "no surface 'T'"},
        {prelude + "polygon S 0 1 3\n", 7, "no point 3 in this layer"},
        {prelude + "polygon S\n", 7, "wrong number of values for 'polygon'"},
        {prelude + "uv m 3 0 0\n", 7, "no point 3 in this layer"},
        {prelude + "uv m 0 0 0 1\n", 7, "no polygon 1 in this layer"},
        {prelude + "point 5 5 5\nuv m 3 0 0 0\n", 8, "polygon 0 does not use point 3"},
        {prelude + "uv m 0 0 0\nweight m 0 1\n", 8, "map 'm' has another kind"},
        {prelude + "rgb m 0 1 1\n", 7, "wrong number of values for 'rgb'"},
        {prelude + "morph m 0 1 1\n", 7, "wrong number of values for 'morph'"},
        {"format older\n", 1, "format must be old or new"},
        {"format old\n" + prelude + "uv m 0 0 0\nsurface T\nimage COLR a.png m\n", 0,
         "surface 'T': images, reflections and vertex colours need the new format"},
    };
    for (const Case& c : cases) {
        LwodObject o;
        LwodError error;
        EXPECT_FALSE(Lwod_Parse(c.text, &o, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        // The reason must match as a whole, including the quoted name.
        EXPECT_EQ(error.reason, c.reason) << c.text;
    }
}
