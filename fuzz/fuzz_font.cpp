// .met fonts from arbitrary bytes (METRICS1, METRICS2 and METRICS3 forms,
// with page images beside them): reading refuses them or gives a font whose
// glyphs and widths stay in bounds.
#include <cstdint>

#include "fuzz_folder.h"
#include "renderlib/tool/2d/font2d.h"
#include "renderlib/src/camera.h"
#include "renderlib/tool/2d/toolkit2d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Fuzz_Start()) return 0;
    static const bool open = Toolkit2dOpen(CameraCreate()) != 0;
    if (!open) return 0;
    Fuzz_WriteFile("fonts/fuzz.met", data, size);  // the toolkit looks in "fonts\\"
    if (Font2d* font = Font2dRead("fuzz")) {
        // Ended by two zero bytes: a font with codes of 128 and above reads
        // its strings two bytes a character.
        (void)Font2dGetStringWidth(font, "Kart 2D!\0", 10.0f);
        Font2dDestroy(font);
    }
    return 0;
}
