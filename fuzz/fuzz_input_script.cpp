// Scripted input files (ORX_INPUT) from arbitrary bytes: loading refuses the
// file or gives a script whose devices read within their channels as its
// clock runs.
#include <cstdint>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "os/dinput/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/orx-fuzz-input-" + std::to_string(getpid()) + ".txt";
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    if (Script_Load(path.c_str())) {
        u8 keys[256];
        i32 x, y, wheel;
        u8 buttons[8];
        for (int frame = 0; frame < 8; ++frame) {
            Script_ReadKeyboard(keys);
            Script_ReadMouse(&x, &y, &wheel, buttons);
            for (u32 pad = 0; pad < Script_GetPadCount() && pad < 8; ++pad) {
                JoystickState state;
                Script_ReadPad(pad, &state);
            }
            Script_AdvanceFrame();
        }
        Script_Unload();
    }
    return 0;
}
