#pragma once
// What the reader and the writer give libpng: the engine's memory, streams
// for input and output, and errors that return to the operation's recovery
// point without a message.
#include <png.h>

png_voidp PNGAllocCallback(png_structp png, png_alloc_size_t size);
void PNGFreeCallback(png_structp png, png_voidp memory);
// Short reads and failed writes are libpng errors.
void PNGReadCallback(png_structp png, png_bytep data, size_t length);
void PNGWriteCallback(png_structp png, png_bytep data, size_t length);
void PNGFlushCallback(png_structp png);
[[noreturn]] void PNGErrorCallback(png_structp png, png_const_charp message);
void PNGWarningCallback(png_structp png, png_const_charp message);
