#pragma once
// Image files: the formats registered by extension and the path they are
// searched along.
#include "renderlib/src/image.h"

// The path: directories each ending in their separator, separated by ';'.
const char* ImageSetPath(const char* path);
const char* ImageGetPath();

// Reads the file with the reader registered for its extension (matched in
// all lower or all upper case), along the path.
Image* ImageRead(const char* fileName);
// Reads the image and, with a non-empty mask name, makes that image a mask
// and applies it.
Image* ImageReadMasked(const char* fileName, const char* maskName);
// The extension (with '.') of the first format for which name + extension
// exists along the path, or null.
const char* ImageFindFileType(const char* name);
// The extension is cut to 18 characters; registering it again replaces the
// functions.
i32 ImageRegisterFormat(const char* extension, ImageReadFunction read, ImageWriteFunction write);
