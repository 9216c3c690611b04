#include "renderlib/tool/png/pngio.h"

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/stream.h"

png_voidp PNGAllocCallback(png_structp /*png*/, png_alloc_size_t size) {
    return engineInstance->memoryFuncs.alloc(size);
}

void PNGFreeCallback(png_structp /*png*/, png_voidp memory) { engineInstance->memoryFuncs.free(memory); }

void PNGReadCallback(png_structp png, png_bytep data, size_t length) {
    auto* stream = static_cast<Stream*>(png_get_io_ptr(png));
    if (!stream || StreamRead(stream, data, length) != length) png_error(png, nullptr);
}

void PNGWriteCallback(png_structp png, png_bytep data, size_t length) {
    auto* stream = static_cast<Stream*>(png_get_io_ptr(png));
    if (!stream || !StreamWrite(stream, data, length)) png_error(png, nullptr);
}

void PNGFlushCallback(png_structp /*png*/) {}

void PNGErrorCallback(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }

void PNGWarningCallback(png_structp /*png*/, png_const_charp /*message*/) {}
