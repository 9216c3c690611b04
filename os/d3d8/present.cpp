/*
 * Puts finished frames on screen and, when asked through the environment, into PNG files.
 * Device::Present drives it: outstanding draws finish, the first back buffer goes to the window,
 * CaptureFrame may save it through WritePng, the clock moves on one frame, and a flip chain
 * rotates its pixels. A frame that cannot be shown is neither counted nor captured.
 */
#include "os/d3d8/present.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/format.h"
#include "os/d3d8/device.h"
#include "os/d3d8/format.h"
#include "os/win32/clock.h"
#include "os/win32/window.h"

namespace d3dref {

bool ShowOnWindow(HWND window, const Surface& backBuffer) {
    OsPixelLayout layout = OS_PIXELS_XRGB8888;
    switch (backBuffer.Format()) {
        case D3DFMT_R5G6B5: layout = OS_PIXELS_RGB565; break;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: layout = OS_PIXELS_XRGB1555; break;
        default: break;
    }
    return Os_WindowPresent(window, backBuffer.Bits(), backBuffer.Pitch(), static_cast<int>(backBuffer.Width()),
                            static_cast<int>(backBuffer.Height()), layout) != FALSE;
}

bool WritePng(const char* path, const Surface& surface) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Allocated before setjmp, so that a jump back on a libpng error does not skip its destructor.
    std::vector<png_byte> row(static_cast<size_t>(surface.Width()) * 3);
    bool ok = false;
    // libpng reports an error by jumping back here with a nonzero value, which skips the writing
    // and leaves ok false.
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, surface.Width(), surface.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const UINT bytes = surface.BytesPerPixel();
        for (UINT y = 0; y < surface.Height(); ++y) {
            const u8* pixel = surface.Bits() + static_cast<size_t>(y) * surface.Pitch();
            for (UINT x = 0; x < surface.Width(); ++x, pixel += bytes) {
                const D3DCOLOR c = DecodeColor(surface.Format(), LoadPixel(pixel, bytes));
                // The colour is laid out as ARGB and alpha is dropped: 0xFF336699 gives the bytes
                // 33, 66, 99 in hex.
                row[x * 3] = static_cast<png_byte>(c >> 16);
                row[x * 3 + 1] = static_cast<png_byte>(c >> 8);
                row[x * 3 + 2] = static_cast<png_byte>(c);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose comes first so that the file is closed in either case; a failed final flush also
    // counts as failure.
    return std::fclose(file) == 0 && ok;
}

void CaptureFrame(const Surface& backBuffer, unsigned frame) {
    const char* dir = std::getenv("ORX_CAPTURE");
    if (!dir || !*dir) return;
    const char* every = std::getenv("ORX_CAPTURE_EVERY");
    // Text that is not a number parses as 0, which like 1 captures each frame; 10 captures frames
    // 10, 20 and so on.
    const long n = every ? std::strtol(every, nullptr, 10) : 1;
    if (n > 1 && frame % static_cast<unsigned long>(n) != 0) return;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    char name[32];
    Fmt_Print(name, sizeof name, "frame-%06u.png", frame);
    const std::string path = (std::filesystem::path(dir) / name).string();
    if (!WritePng(path.c_str(), backBuffer)) std::fprintf(stderr, "capture: cannot write %s\n", path.c_str());
}

HRESULT Device::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                        const RGNDATA* dirtyRegion) {
    if (m_cooperation != Cooperation::Ready) return D3DERR_DEVICELOST;
    // The whole back buffer is shown, outside a scene.
    if (sourceRect || destRect || dirtyRegion || m_inScene) return D3DERR_INVALIDCALL;
    // The pixels must be complete before they are shown or saved.
    FinishDraws();
    Surface& backBuffer = *m_backBuffers[0];
    if (!ShowOnWindow(destWindowOverride ? destWindowOverride : m_swap.window, backBuffer))
        return D3DERR_INVALIDCALL;
    CaptureFrame(backBuffer, ++m_framesPresented);
    Os_ClockAdvanceFrame();
    // A flip chain turns: the next back buffer comes first.
    if (m_swap.params.SwapEffect == D3DSWAPEFFECT_FLIP) {
        // Neighbours swap in turn, so A, B, C becomes B, C, A and the shown image goes last. Only
        // pixels move: surface pointers held by the application keep their place in the chain.
        for (size_t i = 0; i + 1 < m_backBuffers.size(); ++i) m_backBuffers[i]->SwapPixels(*m_backBuffers[i + 1]);
    }
    return D3D_OK;
}

}  // namespace d3dref
