#pragma once
// What the reader and the writer give libpng: the engine's memory, streams
// for input and output, and errors that return to the operation's recovery
// point without a message.
#include <png.h>

#include <cstddef>

struct Image;

png_voidp PNGAllocCallback(png_structp png, png_alloc_size_t size);
void PNGFreeCallback(png_structp png, png_voidp memory);
// Short reads and failed writes are libpng errors.
void PNGReadCallback(png_structp png, png_bytep data, size_t length);
void PNGWriteCallback(png_structp png, png_bytep data, size_t length);
void PNGFlushCallback(png_structp png);
[[noreturn]] void PNGErrorCallback(png_structp png, png_const_charp message);
void PNGWarningCallback(png_structp png, png_const_charp message);

// The engine's memory; out of memory is reported and is a libpng error.
void* PNGAllocate(png_structp png, std::size_t bytes);
// Pointers to the image's rows, in memory from PNGAllocate.
png_bytepp PNGImageRows(png_structp png, const Image* image);
