/*
 * Writes an image as a PNG under a libpng recovery point. PNGImageWrite checks the image, opens
 * the stream and creates libpng's structures; RecoverableWrite sets the jump target, and
 * WriteImage then sends header, palette, rows and end in that order. Each array made on the way is
 * stored in WriteState at once, so success and failure share one cleanup.
 */
#include <csetjmp>
#include <initializer_list>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/tool/png/png.h"
#include "renderlib/tool/png/pngio.h"

namespace {

// Everything a write makes, reached through a pointer so that it is current
// in memory when a libpng error jumps back.
struct WriteState {
    png_structp png;
    png_infop info;
    png_colorp colours;
    png_bytep alphas;
    png_bytepp rows;
};

// The image palette as the file's palette and transparency.
void SetPalette(WriteState* state, const Image* image) {
    // 16 entries for depth 4, 256 for depth 8; the image's palette must hold that many, at four
    // bytes each.
    const i32 entries = 1 << image->depth;
    state->colours = static_cast<png_colorp>(PNGAllocate(state->png, sizeof(png_color) * entries));
    state->alphas = static_cast<png_bytep>(PNGAllocate(state->png, static_cast<std::size_t>(entries)));
    for (i32 i = 0; i < entries; ++i) {
        const u8* entry = image->palette + i * 4;
        state->colours[i] = png_color{entry[0], entry[1], entry[2]};
        state->alphas[i] = entry[3];
    }
    png_set_PLTE(state->png, state->info, state->colours, entries);
    png_set_tRNS(state->png, state->info, state->alphas, entries, nullptr);
}

void WriteImage(WriteState* state, Stream* stream, const Image* image) {
    png_structp png = state->png;
    png_set_write_fn(png, stream, PNGWriteCallback, PNGFlushCallback);
    const bool palettised = image->depth != 32;
    png_set_IHDR(png, state->info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height),
                 palettised ? image->depth : 8, palettised ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Has to come before png_write_info, which writes the palette and transparency out of the info
    // structure.
    if (palettised) SetPalette(state, image);
    png_write_info(png, state->info);
    // 4-bit images hold one index a byte.
    png_set_packing(png);
    state->rows = PNGImageRows(png, image);
    png_write_image(png, state->rows);
    png_write_end(png, state->info);
}

// 0 when libpng reported an error.
bool RecoverableWrite(WriteState* state, Stream* stream, const Image* image) {
    // setjmp gives 0 on the first pass and 1 when PNGErrorCallback jumps back. The call must stay
    // in a function that is still running during WriteImage, as a jump into one that has returned
    // is undefined.
    if (setjmp(png_jmpbuf(state->png))) return false;
    WriteImage(state, stream, image);
    return true;
}

}  // namespace

Image* PNGImageWrite(Image* image, const char* fileName) {
    // Nothing to write, or nowhere to: the image argument comes back as it is.
    if (!image || !fileName) {
        ErrorReport(PNGModuleId, ErrNullArgument);
        return image;
    }
    const bool palettised = image->depth == 4 || image->depth == 8;
    if (!palettised && image->depth != 32) {
        ErrorReport(PNGModuleId, ErrImageDepth);
        return nullptr;
    }
    if (!image->pixels || (palettised && !image->palette)) {
        ErrorReport(PNGModuleId, ErrNullArgument);
        return nullptr;
    }
    // Opened only after the checks, so a refused image does not touch the file.
    Stream* stream = StreamOpen(StreamTypeFileName, StreamAccessWrite, fileName);
    if (!stream) return nullptr;
    // Starts with null members, which is how the cleanup knows what an interrupted write had not
    // yet made.
    WriteState state{};
    state.png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PNGErrorCallback, PNGWarningCallback,
                                          nullptr, PNGAllocCallback, PNGFreeCallback);
    if (state.png) state.info = png_create_info_struct(state.png);
    const bool written = state.info && RecoverableWrite(&state, stream, image);
    // Without an info structure the setup itself failed and no writing was tried, hence the
    // different error.
    if (!written) ErrorReport(PNGModuleId, state.info ? ErrWrite : ErrOutOfMemory);
    if (state.png) png_destroy_write_struct(&state.png, state.info ? &state.info : nullptr);
    // These arrays came from PNGAllocate and do not belong to libpng, so destroying its structures
    // does not free them.
    for (void* memory : {static_cast<void*>(state.colours), static_cast<void*>(state.alphas),
                         static_cast<void*>(state.rows)})
        if (memory) engineInstance->memoryFuncs.free(memory);
    StreamClose(stream, nullptr);
    return written ? image : nullptr;
}
