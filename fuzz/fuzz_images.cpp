// BMP and PNG files from arbitrary bytes: the first byte picks the reader.
// Each refuses the file or gives an image within its own pixels.
#include <cstdint>

#include "fuzz_folder.h"
#include "renderlib/src/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || !Fuzz_Start()) return 0;
    const bool png = data[0] & 1;
    const char* name = png ? "image.png" : "image.bmp";
    Fuzz_WriteFile(name, data + 1, size - 1);
    if (Image* image = png ? PNGImageRead(name) : BMPImageRead(name)) ImageDestroy(image);
    return 0;
}
