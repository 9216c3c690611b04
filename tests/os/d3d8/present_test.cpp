/*
 * Checks what Present does besides showing a picture: it writes captured frames as PNG files,
 * steps the fixed clock, counts frames towards a limit and rotates the buffers of a flip chain.
 * Capture and the frame limit are switched on through environment variables, which the fixture
 * removes after each test. Captured files are read back with libpng and compared pixel by pixel.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "os/win32/clock.h"

namespace {

// Pixels are packed as three bytes each, in red, green, blue order, with no padding between rows.
struct Image {
    UINT width = 0, height = 0;
    std::vector<u8> rgb;
};

// Reads an 8-bit RGB PNG file; false when it is not one.
bool ReadPng(const std::string& path, Image* image) {
    // The file and the libpng structures are released at the end on success and on a decoding
    // error alike.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    // libpng reports an error by jumping back to this point with a non-zero value. The block is
    // then skipped, ok is still false, and the cleanup below runs.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        if (png_get_bit_depth(png, info) == 8 && png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB) {
            image->width = png_get_image_width(png, info);
            image->height = png_get_image_height(png, info);
            image->rgb.resize(static_cast<size_t>(image->width) * image->height * 3);
            // Row y starts at y * width * 3, so in an image 160 pixels wide row 2 starts at byte
            // 960.
            for (UINT y = 0; y < image->height; ++y) png_read_row(png, &image->rgb[y * image->width * 3], nullptr);
            ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

// Gives each test a capture directory named after it, so that tests do not find each other's
// frames. It is emptied before the test and removed after it, and the variables are unset because
// they belong to the whole process and would otherwise reach later tests.
class PresentTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        m_dir = std::filesystem::temp_directory_path() /
                ("orx-capture-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(m_dir);
    }
    void TearDown() override {
        unsetenv("ORX_CAPTURE");
        unsetenv("ORX_CAPTURE_EVERY");
        unsetenv("ORX_MAX_FRAMES");
        std::filesystem::remove_all(m_dir);
        DeviceTest::TearDown();
    }
    std::string Frame(int n) const {
        char name[32];
        // Pads the number to six digits, so frame 4 is frame-000004.png: 16 characters, well
        // within the buffer.
        std::snprintf(name, sizeof name, "frame-%06d.png", n);
        return (m_dir / name).string();
    }
    std::filesystem::path m_dir;
};

}  // namespace

TEST_F(PresentTest, CapturedFramesHaveTheExactClearColour) {
    struct Case {
        D3DFORMAT desktop;
        D3DCOLOR color;
    } cases[] = {
        {D3DFMT_X8R8G8B8, 0x80123456},
        {D3DFMT_R5G6B5, 0xFFFF00FF},  // exactly representable in 16 bits
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(m_dir);
        setenv("ORX_CAPTURE", m_dir.c_str(), 1);
        setenv("ORX_CAPTURE_EVERY", "2", 1);
        // The desktop format and the capture variables are in place before the device is created,
        // and each case creates its own.
        D3DRef_Profile().desktopFormat = c.desktop;
        ASSERT_EQ(Create(Windowed(D3DFMT_UNKNOWN)), D3D_OK);
        for (int frame = 1; frame <= 4; ++frame) {
            // Only the fourth frame has the tested colour. The earlier ones are cleared to 0, so a
            // file written from the wrong frame would not match.
            ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, frame == 4 ? c.color : 0, 1.0f, 0), D3D_OK);
            ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        }
        EXPECT_FALSE(std::filesystem::exists(Frame(1)));
        EXPECT_TRUE(std::filesystem::exists(Frame(2)));
        EXPECT_FALSE(std::filesystem::exists(Frame(3)));
        Image image;
        ASSERT_TRUE(ReadPng(Frame(4), &image));
        EXPECT_EQ(image.width, 160u);
        EXPECT_EQ(image.height, 120u);
        size_t wrong = 0;
        for (size_t i = 0; i < image.rgb.size(); i += 3) {
            // Adds at most one per pixel, however many channels differ. For 0x80123456 the file
            // must hold 0x12, 0x34 and 0x56; the alpha 0x80 is left out of the comparison.
            wrong += image.rgb[i] != ((c.color >> 16) & 0xFF) || image.rgb[i + 1] != ((c.color >> 8) & 0xFF) ||
                     image.rgb[i + 2] != (c.color & 0xFF);
        }
        EXPECT_EQ(wrong, 0u) << c.desktop;
        EXPECT_EQ(m_device->Release(), 0u);
        m_device = nullptr;
    }
}

TEST_F(PresentTest, EachPresentAdvancesTheFixedClockOnce) {
    CreateWindowed();
    Os_ClockSetFixedStep(0.25);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Two presents of 0.25 seconds each make 0.5 seconds, or 500000000 nanoseconds. The failed
    // Present below must not add a third step.
    EXPECT_EQ(Os_ClockNanoseconds(), 500000000u);
    D3DRef_LoseDevice(m_device);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(Os_ClockNanoseconds(), 500000000u);
    Os_ClockReadEnvironment();
}

TEST_F(PresentTest, MaxFramesClosesTheDeviceWindow) {
    CreateWindowed();
    // Set when the device already exists, and the limit still applies. The first Present must
    // leave the window's queue empty and the second must post the close message.
    setenv("ORX_MAX_FRAMES", "2", 1);
    MSG msg;
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_FALSE(PeekMessageA(&msg, m_window, 0, 0, PM_REMOVE));
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_TRUE(PeekMessageA(&msg, m_window, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
}

TEST_F(PresentTest, AFlipChainShowsItsBackBuffersInTurn) {
    D3DPRESENT_PARAMETERS pp = Windowed();
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.BackBufferCount = 2;
    ASSERT_EQ(Create(pp), D3D_OK);
    IDirect3DSurface8* second = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &second), D3D_OK);
    // The failing call gets the same variable, which the lines below go on using as buffer 1, so
    // it must leave the pointer alone.
    EXPECT_EQ(m_device->GetBackBuffer(2, D3DBACKBUFFER_TYPE_MONO, &second), D3DERR_INVALIDCALL);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    IDirect3DSurface8* first = BackBuffer();
    m_device->SetRenderTarget(second, nullptr);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    // Makes buffer 0 the target again before the present, after buffer 1 was cleared to blue
    // through it.
    m_device->SetRenderTarget(first, nullptr);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The surface pointers stay the same while their contents move: buffer 0 now holds the blue
    // from buffer 1, and buffer 1 holds the red that was just presented.
    EXPECT_EQ(ReadBack(first)[0], 0xFF0000FFu);
    EXPECT_EQ(ReadBack(second)[0], 0xFFFF0000u);
    second->Release();
}

TEST_F(PresentTest, AnotherWindowPresentsThroughItsSwapChain) {
    CreateWindowed();
    D3DPRESENT_PARAMETERS pp = Windowed(D3DFMT_UNKNOWN);
    pp.hDeviceWindow = MakeWindow(48, 40);
    IDirect3DSwapChain8* chain = nullptr;
    ASSERT_EQ(m_device->CreateAdditionalSwapChain(&pp, &chain), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    // The size is that of the new window, not the 160 x 120 of the device's own back buffer.
    EXPECT_EQ(desc.Width, 48u);
    EXPECT_EQ(desc.Height, 40u);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    back->Release();
    EXPECT_EQ(chain->Release(), 0u);
}
