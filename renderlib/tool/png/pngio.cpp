/*
 * Connects libpng to the engine's allocator and streams. A failed transfer or a failed PNGAllocate
 * goes through png_error to PNGErrorCallback, which jumps to the recovery point set by the reader
 * or writer, so callers have no result to test.
 */
#include "renderlib/tool/png/pngio.h"

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/tool/png/png.h"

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

// libpng requires that this never returns. The jump skips the rest of the functions in between, so
// what they allocated must already be stored where the cleanup finds it.
void PNGErrorCallback(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }

void PNGWarningCallback(png_structp /*png*/, png_const_charp /*message*/) {}

void* PNGAllocate(png_structp png, std::size_t bytes) {
    void* memory = engineInstance->memoryFuncs.alloc(bytes);
    if (!memory) {
        ErrorReport(PNGModuleId, ErrOutOfMemory, bytes);
        png_error(png, nullptr);
    }
    return memory;
}

png_bytepp PNGImageRows(png_structp png, const Image* image) {
    auto* rows = static_cast<png_bytepp>(PNGAllocate(png, sizeof(png_bytep) * static_cast<std::size_t>(image->height)));
    // The rows point into the image's own pixels; nothing is copied.
    for (i32 i = 0; i < image->height; ++i) rows[i] = image->pixels + static_cast<std::size_t>(i) * image->stride;
    return rows;
}
