#pragma once
// Movie descriptions: the text from which moviemake draws a movie. One
// setting or shape a line, "Key = values"; '#' starts a comment.
//   Size = 320 240            frame size (even numbers)
//   Rate = 25                 frames a second (24, 25, 30, 50 or 60)
//   Frames = 50               length in frames
//   Sky = 0x10204A 0xF08040   vertical gradient, top and bottom colours
//   Disc = x0 y0 x1 y1 radius 0xRRGGBB
//   Box = x0 y0 x1 y1 width height 0xRRGGBB
//   Tone = 440 0.25           a sine of that frequency and gain under the movie
//   Pictures = 0              sound only: no video stream (1, the default, has one)
// A shape moves in a straight line from its first to its second position
// over the movie; shapes are drawn in the order given.
#include <string>
#include <vector>

#include "base/types.h"

struct MovieShape {
    bool disc = false;
    f32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    f32 width = 0, height = 0;  // a disc's radius is its width
    u32 colour = 0;
};

struct MovieDescription {
    int width = 320;
    int height = 240;
    int rate = 25;
    int frames = 50;
    u32 skyTop = 0;
    u32 skyBottom = 0;
    std::vector<MovieShape> shapes;
    f32 toneHz = 0;
    f32 toneGain = 0;
    bool pictures = true;
};

// False with a message naming the line on a bad line.
bool MovieDesc_Parse(const std::string& text, MovieDescription* out, std::string* error);

// Draws frame (from 0) as 0xRRGGBB pixels, width x height.
void MovieDesc_DrawFrame(const MovieDescription& movie, int frame, std::vector<u32>* pixels);
