#include <csetjmp>
#include <cstdint>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/tool/png/png.h"
#include "renderlib/tool/png/pngbound.h"
#include "renderlib/tool/png/pngio.h"

namespace {

// Everything a read makes, reached through a pointer so that it is current
// in memory when a libpng error jumps back.
struct ReadState {
    png_structp png;
    png_infop info;
    Image* image;
    png_bytepp rows;
};

// The image depth for the file's colour type and bit depth, with the
// transformations that give rows of that depth: one byte a pixel (4 and 8)
// or R, G, B, A (32). A colour key (tRNS of a grey or RGB file) gives alpha 0
// to the pixels of exactly that colour, compared before samples lose bits.
i32 SetTransformations(png_structp png, png_infop info, int colourType, int bitDepth) {
    png_set_strip_16(png);
    const bool keyed = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        // An 8-bit grey ramp cannot tell 16-bit greys apart: such a file
        // becomes RGBA.
        if (keyed && bitDepth == 16) {
            png_set_tRNS_to_alpha(png);
            png_set_gray_to_rgb(png);
            return 32;
        }
        // Not png_set_expand: it would also turn a transparent grey into an
        // alpha channel, two bytes a pixel.
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
        return 8;
    case PNG_COLOR_TYPE_RGB:
        if (keyed)
            png_set_tRNS_to_alpha(png);
        else
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        return 32;
    case PNG_COLOR_TYPE_PALETTE:
        if (bitDepth >= 8) return 8;
        png_set_packing(png);
        return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(png);
        return 32;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 32;
    default:
        png_error(png, nullptr);
    }
}

// A grey ramp, then the file's palette colours and transparency.
void FillPalette(const ReadState* state, int colourType, int bitDepth) {
    Image* image = state->image;
    const i32 entries = image->depth == 4 ? 16 : 256;
    for (i32 i = 0; i < entries; ++i) {
        u8* entry = image->palette + i * 4;
        entry[0] = entry[1] = entry[2] = static_cast<u8>(i);
        entry[3] = 255;
    }
    png_colorp colours = nullptr;
    int numColours = 0;
    if (png_get_valid(state->png, state->info, PNG_INFO_PLTE) &&
        png_get_PLTE(state->png, state->info, &colours, &numColours)) {
        for (i32 i = 0; i < numColours && i < entries; ++i) {
            image->palette[i * 4] = colours[i].red;
            image->palette[i * 4 + 1] = colours[i].green;
            image->palette[i * 4 + 2] = colours[i].blue;
        }
    }
    png_bytep alphas = nullptr;
    int numAlphas = 0;
    png_color_16p transparent = nullptr;
    if (!png_get_valid(state->png, state->info, PNG_INFO_tRNS) ||
        !png_get_tRNS(state->png, state->info, &alphas, &numAlphas, &transparent))
        return;
    if (colourType == PNG_COLOR_TYPE_PALETTE && alphas) {
        for (i32 i = 0; i < numAlphas && i < entries; ++i) image->palette[i * 4 + 3] = alphas[i];
    } else if (colourType == PNG_COLOR_TYPE_GRAY && transparent) {
        // The transparent grey, at the 8 bits the samples were brought to.
        const i32 grey = bitDepth < 8 ? (transparent->gray & ((1 << bitDepth) - 1)) * (255 / ((1 << bitDepth) - 1))
                                      : transparent->gray & 0xFF;
        image->palette[grey * 4 + 3] = 0;
    }
}

void ReadImage(ReadState* state, Stream* stream) {
    png_structp png = state->png;
    png_infop info = state->info;
    png_set_read_fn(png, stream, PNGReadCallback);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (width > INT32_MAX || height > INT32_MAX) png_error(png, nullptr);
    const i32 depth = SetTransformations(png, info, colourType, bitDepth);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Rows must be exactly what the image holds.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * (depth == 32 ? 4 : 1)) png_error(png, nullptr);

    state->image = ImageCreate(static_cast<i32>(width), static_cast<i32>(height), depth);
    if (!state->image || !ImageAllocatePixels(state->image)) png_error(png, nullptr);
    state->rows = PNGImageRows(png, state->image);
    if (depth != 32) FillPalette(state, colourType, bitDepth);
    png_read_image(png, state->rows);
    png_read_end(png, nullptr);
}

// 0 when libpng reported an error.
bool RecoverableRead(ReadState* state, Stream* stream) {
    if (setjmp(png_jmpbuf(state->png))) return false;
    ReadImage(state, stream);
    return true;
}

}  // namespace

Image* PNGImageRead(const char* fileName) {
    if (!fileName) {
        ErrorReport(PNGModuleId, ErrNullArgument);
        return nullptr;
    }
    switch (PNGCheckBounds(fileName)) {
    case PNGBound::TooLarge:
        ErrorReport(PNGModuleId, ErrImageSizes);
        return nullptr;
    case PNGBound::TooMuchData:
        ErrorReport(PNGModuleId, ErrRead);
        return nullptr;
    case PNGBound::Within: break;
    }
    Stream* stream = StreamOpen(StreamTypeFileName, StreamAccessRead, fileName);
    if (!stream) return nullptr;
    ReadState state{};
    state.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PNGErrorCallback, PNGWarningCallback,
                                         nullptr, PNGAllocCallback, PNGFreeCallback);
    if (state.png) state.info = png_create_info_struct(state.png);
    const bool read = state.info && RecoverableRead(&state, stream);
    // A refusal of libpng's own (a corrupt or cut file) leaves the read error
    // unless something more precise was recorded first.
    if (!read) ErrorReport(PNGModuleId, state.info ? ErrRead : ErrOutOfMemory);
    if (state.png) png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    if (state.rows) engineInstance->memoryFuncs.free(state.rows);
    StreamClose(stream, nullptr);
    if (read) return state.image;
    if (state.image) ImageDestroy(state.image);
    return nullptr;
}
