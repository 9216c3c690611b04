/*
 * Resizes 32-bit images with a box filter: each destination pixel becomes the mean of the source
 * area it covers. The area is averaged along each source row it touches, and those row means are
 * then averaged by how much of each row is covered. ImageResampleInto works on images that already
 * have pixels, while ImageResample allocates the result and first expands a source of another
 * depth.
 */
#include "renderlib/src/resample.h"

#include "renderlib/src/plcore/error.h"

namespace {

// Source positions are 16.16 fixed point.
constexpr i64 One = 65536;

struct Colour {
    // The four bytes of a pixel in memory order, scaled to 0..1; running sums may go above 1.
    f32 c[4];
};

void AddWeighted(Colour* sum, const Colour& value, f32 weight) {
    for (i32 i = 0; i < 4; ++i) sum->c[i] += value.c[i] * weight;
}

Colour Scaled(const Colour& sum, f32 divisor) {
    Colour result;
    for (i32 i = 0; i < 4; ++i) result.c[i] = sum.c[i] / divisor;
    return result;
}

Colour Pixel(const u8* row, i64 x) {
    const u8* pixel = row + x * 4;
    return Colour{{pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, pixel[3] / 255.0f}};
}

// The mean of one source row over [x0, x1].
Colour RowAverage(const u8* row, i64 x0, i64 x1) {
    const i64 first = x0 / One;
    const i64 last = x1 / One;
    // A span inside one pixel needs no weights. This also covers x0 == x1, which would otherwise
    // divide by zero below.
    if (first == last) return Pixel(row, first);
    Colour sum{};
    // The first and last pixels count by their covered part, those between in full, so the weights
    // add up to the divisor. Shrinking 3 pixels to 2, the first span is 0 to 98303, with weights 1
    // and about 0.5 and divisor about 1.5.
    AddWeighted(&sum, Pixel(row, first), static_cast<f32>((first + 1) * One - x0) / One);
    for (i64 x = first + 1; x < last; ++x) AddWeighted(&sum, Pixel(row, x), 1.0f);
    AddWeighted(&sum, Pixel(row, last), static_cast<f32>(x1 - last * One) / One);
    return Scaled(sum, static_cast<f32>(x1 - x0) / One);
}

// The mean of the source area [x0, x1] x [y0, y1].
Colour AreaAverage(const Image* source, i64 x0, i64 x1, i64 y0, i64 y1) {
    auto row = [source](i64 y) { return source->pixels + y * source->stride; };
    const i64 first = y0 / One;
    const i64 last = y1 / One;
    if (first == last) return RowAverage(row(first), x0, x1);
    Colour sum{};
    AddWeighted(&sum, RowAverage(row(first), x0, x1), static_cast<f32>((first + 1) * One - y0) / One);
    for (i64 y = first + 1; y < last; ++y) AddWeighted(&sum, RowAverage(row(y), x0, x1), 1.0f);
    AddWeighted(&sum, RowAverage(row(last), x0, x1), static_cast<f32>(y1 - last * One) / One);
    return Scaled(sum, static_cast<f32>(y1 - y0) / One);
}

u8 ChannelByte(f32 value) {
    const f32 scaled = value * 255.0f + 0.5f;
    // The negated test sends NaN to 0 as well as negative values. The added half rounds to
    // nearest, so 0.5 becomes 128.
    if (!(scaled >= 0.0f)) return 0;
    return scaled >= 255.0f ? u8{255} : static_cast<u8>(static_cast<i32>(scaled));
}

}  // namespace

Image* ImageResampleInto(Image* destination, const Image* source) {
    if (destination->depth != 32 || source->depth != 32) {
        ErrorReport(CoreModuleId, ErrImageDepth);
        return nullptr;
    }
    if (!destination->pixels || !source->pixels) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return nullptr;
    }
    // Set before the size checks, so an empty destination gets the flag too. A flag the
    // destination already has is not cleared.
    destination->flags |= source->flags & ImageFlagGammaCorrected;
    if (destination->width <= 0 || destination->height <= 0) return destination;
    if (source->width <= 0 || source->height <= 0) {
        ErrorReport(CoreModuleId, ErrImageSizes);
        return nullptr;
    }
    // One is 64 bits wide, so the product cannot overflow 32 bits. The division rounds down, which
    // keeps the last footprint inside the source; 3 pixels to 2 gives 98304, or 1.5 pixels.
    const i64 stepX = source->width * One / destination->width;
    const i64 stepY = source->height * One / destination->height;
    // A footprint under 1/65536 of a source pixel cannot be placed.
    if (stepX == 0 || stepY == 0) {
        ErrorReport(CoreModuleId, ErrImageSizes);
        return nullptr;
    }
    for (i64 j = 0; j < destination->height; ++j) {
        const i64 y0 = j * stepY;
        u8* out = destination->pixels + j * destination->stride;
        for (i64 i = 0; i < destination->width; ++i) {
            const i64 x0 = i * stepX;
            // The end is inclusive, hence the - 1: going from 4 pixels to 2, the first span ends
            // at 131071, still in pixel 1 and not touching pixel 2.
            const Colour mean = AreaAverage(source, x0, x0 + stepX - 1, y0, y0 + stepY - 1);
            for (i32 c = 0; c < 4; ++c) out[i * 4 + c] = ChannelByte(mean.c[c]);
        }
    }
    return destination;
}

Image* ImageResample(const Image* image, i32 width, i32 height) {
    Image* result = ImageCreate(width, height, 32);
    if (!result) return nullptr;
    Image* expanded = nullptr;
    bool done = ImageAllocatePixels(result) != nullptr;
    // The filter reads four bytes per pixel, so other depths go through a temporary 32-bit copy
    // and the caller's image stays as it is.
    if (done && image->depth != 32) {
        expanded = ImageCreate(image->width, image->height, 32);
        done = expanded && ImageAllocatePixels(expanded) && ImageCopy(expanded, image);
    }
    done = done && ImageResampleInto(result, expanded ? expanded : image);
    // The temporary is destroyed on success and failure alike; the result goes to the caller only
    // when every step worked.
    if (expanded) ImageDestroy(expanded);
    if (done) return result;
    ImageDestroy(result);
    return nullptr;
}
