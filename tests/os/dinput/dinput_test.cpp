/*
 * Drives the DirectInput 7 interfaces with small text scripts and checks device state, enumeration
 * and error codes. A ScriptedInput must exist before the DI object, because DirectInputCreateEx is
 * where the script named by ORX_INPUT is needed. Frame 0 applies from the start, and
 * DInput_ScriptAdvanceFrame moves on to the next frame's lines. Values persist until a later line
 * changes them, while mouse motion is reported as the difference between frames. The last test
 * runs without a script.
 */
#include "os/dinput/dinput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "os/dinput/dik.h"
#include "os/dinput/script_fixture.h"
#include "os/win32/cursor.h"

namespace {

// A made-up handle that stands for the application's window. It must not be null, since a
// foreground cooperative level is refused without a window.
HWND const kWindow = reinterpret_cast<HWND>(1);

// Owns the DirectInput interface for one test. The destructor releases it, but devices opened
// through it belong to the test, which releases them itself.
struct DI {
    LPDIRECTINPUT7 di = nullptr;
    DI() {
        EXPECT_EQ(DI_OK, DirectInputCreateEx(nullptr, 0x0700, IID_IDirectInput7, reinterpret_cast<LPVOID*>(&di),
                                             nullptr));
    }
    ~DI() {
        if (di) di->Release();
    }
    // Creates a device and takes it through the steps needed before reading: data format,
    // cooperative level, acquire. Acquire is refused while no format is set. Returns null if
    // creation fails; otherwise the caller must release the device.
    LPDIRECTINPUTDEVICE7 Open(const GUID& guid, LPCDIDATAFORMAT format) {
        LPDIRECTINPUTDEVICE7 d = nullptr;
        EXPECT_EQ(DI_OK, di->CreateDeviceEx(guid, IID_IDirectInputDevice7, reinterpret_cast<LPVOID*>(&d), nullptr));
        if (!d) return nullptr;
        EXPECT_EQ(DI_OK, d->SetDataFormat(format));
        EXPECT_EQ(DI_OK, d->SetCooperativeLevel(kWindow, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE));
        EXPECT_EQ(DI_OK, d->Acquire());
        return d;
    }
};

// The context is the vector that Joysticks passes in. Returning DIENUM_CONTINUE lets the
// enumeration reach the next device.
BOOL CALLBACK Collect(LPCDIDEVICEINSTANCEA info, LPVOID context) {
    static_cast<std::vector<GUID>*>(context)->push_back(info->guidInstance);
    return DIENUM_CONTINUE;
}

std::vector<GUID> Joysticks(LPDIRECTINPUT7 di, DWORD flags) {
    std::vector<GUID> found;
    EXPECT_EQ(DI_OK, di->EnumDevices(DIDEVTYPE_JOYSTICK, Collect, &found, flags));
    return found;
}

// ASSERT_EQ returns from the enclosing function, so this helper has to be void, and a failure ends
// only the helper, not the test that called it.
void SetRange(LPDIRECTINPUTDEVICE7 d, DWORD offset, LONG min, LONG max) {
    DIPROPRANGE r{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), offset, DIPH_BYOFFSET}, min, max};
    ASSERT_EQ(DI_OK, d->SetProperty(DIPROP_RANGE, &r.diph));
}

// The zone is in hundredths of a percent of the axis travel, so 2500 is 25 % and 10000 is the
// maximum.
void SetDeadZone(LPDIRECTINPUTDEVICE7 d, DWORD offset, DWORD zone) {
    DIPROPDWORD p{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), offset, DIPH_BYOFFSET}, zone};
    ASSERT_EQ(DI_OK, d->SetProperty(DIPROP_DEADZONE, &p.diph));
}

TEST(DirectInput, KeyboardFollowsTheScriptFrameByFrame) {
    // Lines may be out of frame order, key names ignore case, and a key may be given by its code,
    // as 0x01 is for escape. Return is down in frames 0 and 1, escape in frames 1 and 2.
    ScriptedInput script(
        "# frame device channel value\n"
        "0 keyboard RETURN 1\n"
        "2 keyboard return 0\n"
        "1 keyboard 0x01 1\n"
        "1 keyboard up 1\n"
        "1 keyboard up 0   # the later line of a frame wins\n"
        "3 keyboard escape 0\n");
    DI input;
    LPDIRECTINPUTDEVICE7 kb = input.Open(GUID_SysKeyboard, &c_dfDIKeyboard);
    ASSERT_NE(nullptr, kb);
    struct Frame {
        BYTE enter, escape, up;
    } const expected[] = {{0x80, 0, 0}, {0x80, 0x80, 0}, {0, 0x80, 0}, {0, 0, 0}};
    // The state is read before advancing, so the first row belongs to frame 0.
    for (const Frame& f : expected) {
        BYTE keys[256];
        ASSERT_EQ(DI_OK, kb->GetDeviceState(sizeof keys, keys));
        EXPECT_EQ(f.enter, keys[DIK_RETURN]);
        EXPECT_EQ(f.escape, keys[DIK_ESCAPE]);
        EXPECT_EQ(f.up, keys[DIK_UP]);
        DInput_ScriptAdvanceFrame();
    }
    kb->Release();
}

TEST(DirectInput, MouseReportsMotionWheelAndButtons) {
    // Script positions are absolute, but the device reports motion: x going from 100 to 110 gives
    // 10, and y from 50 to 40 gives -10. The first read counts from 0,0. A wheel value of 2
    // becomes 240, at 120 per notch.
    ScriptedInput script(
        "0 mouse x 100\n0 mouse y 50\n"
        "1 mouse x 110\n1 mouse y 40\n1 mouse left 1\n1 mouse wheel 2\n"
        "2 mouse left 0\n2 mouse button2 1\n");
    DI input;
    LPDIRECTINPUTDEVICE7 mouse = input.Open(GUID_SysMouse, &c_dfDIMouse2);
    ASSERT_NE(nullptr, mouse);
    struct Frame {
        LONG dx, dy, wheel;
        BYTE left, right;
        LONG cursorX, cursorY;
    } const expected[] = {
        {100, 50, 0, 0, 0, 100, 50}, {10, -10, 240, 0x80, 0, 110, 40}, {0, 0, 0, 0, 0x80, 110, 40}};
    for (const Frame& f : expected) {
        DIMOUSESTATE2 m;
        ASSERT_EQ(DI_OK, mouse->GetDeviceState(sizeof m, &m));
        EXPECT_EQ(f.dx, m.lX);
        EXPECT_EQ(f.dy, m.lY);
        EXPECT_EQ(f.wheel, m.lZ);
        EXPECT_EQ(f.left, m.rgbButtons[0]);
        EXPECT_EQ(f.right, m.rgbButtons[1]);
        // The cursor follows the scripted position, not the deltas, so it stays at 110,40 in the
        // last frame although no motion is reported.
        POINT p;
        ASSERT_TRUE(GetCursorPos(&p));
        ASSERT_TRUE(ScreenToClient(kWindow, &p));
        EXPECT_EQ(f.cursorX, p.x);
        EXPECT_EQ(f.cursorY, p.y);
        DInput_ScriptAdvanceFrame();
    }
    mouse->Release();
}

TEST(DirectInput, AxesFollowRangeAndDeadZone) {
    // Each side of the centre scales on its own. For x, 0.625 lies halfway between the dead zone's
    // edge at 0.25 and full travel, so it gives half of 127, rounded to 64, and -0.625 gives -64.
    // For z the centre is 32768, and 0.2 adds a fifth of 32767, giving 39321. The value 5 is
    // clamped to 1.
    struct Case {
        const char* value;
        LONG x;      // range -128..127, dead zone 25 %
        LONG z;      // default range
    } const cases[] = {
        {"0", 0, 32768},       {"0.2", 0, 39321},      {"0.25", 0, 40960},   {"-1", -128, 0},
        {"1", 127, 65535},     {"0.625", 64, 53247},   {"-0.625", -64, 12288}, {"5", 127, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ScriptedInput script(std::string("0 pad0 x ") + c.value + "\n0 pad0 z " + c.value + "\n");
        DI input;
        std::vector<GUID> pads = Joysticks(input.di, DIEDFL_ATTACHEDONLY);
        ASSERT_EQ(1u, pads.size());
        LPDIRECTINPUTDEVICE7 pad = nullptr;
        ASSERT_EQ(DI_OK, input.di->CreateDeviceEx(pads[0], IID_IDirectInputDevice7, reinterpret_cast<LPVOID*>(&pad),
                                                  nullptr));
        ASSERT_EQ(DI_OK, pad->SetDataFormat(&c_dfDIJoystick));
        ASSERT_EQ(DI_OK, pad->SetCooperativeLevel(kWindow, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE));
        // Only x gets a range and dead zone; z receives the same input and shows the defaults.
        SetRange(pad, DIJOFS_X, -128, 127);
        SetDeadZone(pad, DIJOFS_X, 2500);
        ASSERT_EQ(DI_OK, pad->Acquire());
        ASSERT_EQ(DI_OK, pad->Poll());
        DIJOYSTATE js;
        ASSERT_EQ(DI_OK, pad->GetDeviceState(sizeof js, &js));
        EXPECT_EQ(c.x, js.lX);
        EXPECT_EQ(c.z, js.lZ);
        // A point of view that the script never sets reads as centred.
        EXPECT_EQ(0xFFFFFFFFu, js.rgdwPOV[0]);
        pad->Release();
    }
}

TEST(DirectInput, PadButtonsAndPointsOfView) {
    // Naming only pad1 still yields two pads, as the lower number is filled in. Script buttons
    // count from 1, so button32 is rgbButtons[31], and a pov of -1 means centred.
    ScriptedInput script("0 pad1 button1 1\n0 pad1 button32 1\n0 pad1 pov0 9000\n1 pad1 button1 0\n1 pad1 pov0 -1\n");
    DI input;
    std::vector<GUID> pads = Joysticks(input.di, DIEDFL_ATTACHEDONLY);
    ASSERT_EQ(2u, pads.size());
    LPDIRECTINPUTDEVICE7 pad = input.Open(pads[1], &c_dfDIJoystick);
    ASSERT_NE(nullptr, pad);
    DIJOYSTATE js;
    ASSERT_EQ(DI_OK, pad->GetDeviceState(sizeof js, &js));
    EXPECT_EQ(0x80, js.rgbButtons[0]);
    EXPECT_EQ(0x80, js.rgbButtons[31]);
    EXPECT_EQ(9000u, js.rgdwPOV[0]);
    DInput_ScriptAdvanceFrame();
    ASSERT_EQ(DI_OK, pad->GetDeviceState(sizeof js, &js));
    EXPECT_EQ(0, js.rgbButtons[0]);
    EXPECT_EQ(0xFFFFFFFFu, js.rgdwPOV[0]);
    pad->Release();
}

TEST(DirectInput, EnumerationListsForceFeedbackPadsInBothPasses) {
    // Mentioning pad2 makes three pads, but only the third has force feedback. It must carry the
    // same GUID in both enumerations.
    ScriptedInput script("0 pad2 forcefeedback 1\n");
    DI input;
    std::vector<GUID> all = Joysticks(input.di, DIEDFL_ATTACHEDONLY);
    std::vector<GUID> ff = Joysticks(input.di, DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK);
    ASSERT_EQ(3u, all.size());
    ASSERT_EQ(1u, ff.size());
    EXPECT_EQ(0, std::memcmp(&ff[0], &all[2], sizeof(GUID)));

    int calls = 0;
    // Three pads are present, so a count of 1 shows that DIENUM_STOP ends the enumeration early.
    auto stop = [](LPCDIDEVICEINSTANCEA, LPVOID c) -> BOOL {
        ++*static_cast<int*>(c);
        return DIENUM_STOP;
    };
    EXPECT_EQ(DI_OK, input.di->EnumDevices(DIDEVTYPE_JOYSTICK, stop, &calls, DIEDFL_ATTACHEDONLY));
    EXPECT_EQ(1, calls);
}

TEST(DirectInput, ForegroundDevicesLoseAcquisitionWithTheApplication) {
    ScriptedInput script("0 keyboard A 1\n1 window active 0\n2 window active 1\n");
    DI input;
    LPDIRECTINPUTDEVICE7 kb = input.Open(GUID_SysKeyboard, &c_dfDIKeyboard);
    ASSERT_NE(nullptr, kb);
    // A second device on the same keyboard, in background mode, shows that losing the foreground
    // affects only the foreground device.
    LPDIRECTINPUTDEVICE7 bg = nullptr;
    ASSERT_EQ(DI_OK, input.di->CreateDeviceEx(GUID_SysKeyboard, IID_IDirectInputDevice7,
                                              reinterpret_cast<LPVOID*>(&bg), nullptr));
    ASSERT_EQ(DI_OK, bg->SetDataFormat(&c_dfDIKeyboard));
    ASSERT_EQ(DI_OK, bg->SetCooperativeLevel(kWindow, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE));
    ASSERT_EQ(DI_OK, bg->Acquire());
    BYTE keys[256];
    EXPECT_EQ(DI_OK, kb->GetDeviceState(sizeof keys, keys));
    // Acquiring a device that is already acquired succeeds without doing anything, which has its
    // own code.
    EXPECT_EQ(DI_NOEFFECT, kb->Acquire());

    DInput_ScriptAdvanceFrame();  // inactive
    // The first read after the loss reports it once and leaves the device unacquired, so the
    // second read gives a different error.
    EXPECT_EQ(DIERR_INPUTLOST, kb->GetDeviceState(sizeof keys, keys));
    EXPECT_EQ(DIERR_NOTACQUIRED, kb->GetDeviceState(sizeof keys, keys));
    EXPECT_EQ(DIERR_OTHERAPPHASPRIO, kb->Acquire());
    EXPECT_EQ(DI_OK, bg->GetDeviceState(sizeof keys, keys));

    DInput_ScriptAdvanceFrame();  // active again
    // Becoming active does not restore acquisition; the caller has to ask again. The A key from
    // frame 0 is still held when it does.
    EXPECT_EQ(DIERR_NOTACQUIRED, kb->GetDeviceState(sizeof keys, keys));
    EXPECT_EQ(DI_OK, kb->Acquire());
    EXPECT_EQ(DI_OK, kb->GetDeviceState(sizeof keys, keys));
    EXPECT_EQ(0x80, keys[DIK_A]);
    EXPECT_EQ(DI_OK, kb->Unacquire());
    EXPECT_EQ(DI_NOEFFECT, kb->Unacquire());
    kb->Release();
    bg->Release();
}

TEST(DirectInput, RefusesWrongCalls) {
    ScriptedInput script("0 pad0 x 0\n");
    // Stays null through both refused creations, which the check below relies on.
    LPVOID out = nullptr;
    EXPECT_EQ(DIERR_OLDDIRECTINPUTVERSION, DirectInputCreateEx(nullptr, 0x0800, IID_IDirectInput7, &out, nullptr));
    EXPECT_EQ(DIERR_NOINTERFACE, DirectInputCreateEx(nullptr, 0x0700, GUID_SysMouse, &out, nullptr));
    EXPECT_EQ(nullptr, out);

    DI input;
    // An interface identifier serves here as a GUID that names no device.
    EXPECT_EQ(DIERR_DEVICENOTREG, input.di->CreateDeviceEx(IID_IDirectInput7, IID_IDirectInputDevice7, &out, nullptr));
    LPDIRECTINPUTDEVICE7 kb = nullptr;
    ASSERT_EQ(DI_OK, input.di->CreateDeviceEx(GUID_SysKeyboard, IID_IDirectInputDevice7,
                                              reinterpret_cast<LPVOID*>(&kb), nullptr));
    BYTE keys[256];
    EXPECT_EQ(DIERR_INVALIDPARAM, kb->Acquire());  // no data format yet
    EXPECT_EQ(DIERR_INVALIDPARAM, kb->SetDataFormat(&c_dfDIJoystick));
    ASSERT_EQ(DI_OK, kb->SetDataFormat(&c_dfDIKeyboard));
    EXPECT_EQ(DIERR_INVALIDPARAM, kb->SetCooperativeLevel(kWindow, DISCL_FOREGROUND | DISCL_BACKGROUND));
    EXPECT_EQ(DIERR_INVALIDPARAM, kb->SetCooperativeLevel(nullptr, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE));
    // A data format alone does not allow reading. The Acquire that follows succeeds although both
    // cooperative levels were refused, so the format is its only precondition here.
    EXPECT_EQ(DIERR_NOTACQUIRED, kb->GetDeviceState(sizeof keys, keys));
    ASSERT_EQ(DI_OK, kb->Acquire());
    // The size must match the 256 bytes of the keyboard format.
    EXPECT_EQ(DIERR_INVALIDPARAM, kb->GetDeviceState(128, keys));
    DIPROPRANGE r{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, -1, 1};
    EXPECT_EQ(DIERR_UNSUPPORTED, kb->SetProperty(DIPROP_RANGE, &r.diph));
    kb->Release();

    std::vector<GUID> pads = Joysticks(input.di, DIEDFL_ATTACHEDONLY);
    ASSERT_EQ(1u, pads.size());
    LPDIRECTINPUTDEVICE7 pad = nullptr;
    ASSERT_EQ(DI_OK, input.di->CreateDeviceEx(pads[0], IID_IDirectInputDevice7, reinterpret_cast<LPVOID*>(&pad),
                                              nullptr));
    // The structure is reused with both limits at 1, and a range without extent is refused.
    r.lMin = r.lMax;
    EXPECT_EQ(DIERR_INVALIDPARAM, pad->SetProperty(DIPROP_RANGE, &r.diph));
    // A point of view is not an axis, so no object at that offset can take a dead zone.
    DIPROPDWORD dz{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), DIJOFS_POV(0), DIPH_BYOFFSET}, 100};
    EXPECT_EQ(DIERR_OBJECTNOTFOUND, pad->SetProperty(DIPROP_DEADZONE, &dz.diph));
    dz.diph.dwObj = DIJOFS_Y;
    // One above the maximum of 10000.
    dz.dwData = 10001;
    EXPECT_EQ(DIERR_INVALIDPARAM, pad->SetProperty(DIPROP_DEADZONE, &dz.diph));
    pad->Release();
}

TEST(DirectInput, BadScriptLinesAreSkippedAndAMissingScriptFails) {
    {
        // Each line but the last has one mistake: an unknown key, a code above 255, a negative
        // frame, an unknown device, a pad or button number too high, a missing value or an extra
        // word. Only B may end up pressed, and the rejected pad line must not create pads.
        ScriptedInput script(
            "0 keyboard NOSUCHKEY 1\n0 keyboard 300 1\n-1 keyboard A 1\n0 joystick x 1\n0 pad16 x 1\n"
            "0 keyboard A\n0 keyboard A 1 extra\n0 mouse button9 1\n0 keyboard B 1\n");
        DI input;
        EXPECT_TRUE(Joysticks(input.di, DIEDFL_ATTACHEDONLY).empty());
        LPDIRECTINPUTDEVICE7 kb = input.Open(GUID_SysKeyboard, &c_dfDIKeyboard);
        ASSERT_NE(nullptr, kb);
        BYTE keys[256];
        ASSERT_EQ(DI_OK, kb->GetDeviceState(sizeof keys, keys));
        int down = 0;
        for (BYTE k : keys) down += k != 0;
        EXPECT_EQ(1, down);
        EXPECT_EQ(0x80, keys[DIK_B]);
        kb->Release();
    }
    // A script that is named but cannot be opened makes creation fail instead of falling back to
    // the real devices.
    setenv("ORX_INPUT", "/nonexistent/orx/input.txt", 1);
    LPVOID out = nullptr;
    EXPECT_EQ(DIERR_NOTINITIALIZED, DirectInputCreateEx(nullptr, 0x0700, IID_IDirectInput7, &out, nullptr));
    unsetenv("ORX_INPUT");
}

}  // namespace

namespace {

TEST(DirectInput, WithoutAScriptReadsTheRealDevices) {
    // Clears a value inherited from the environment. Only the return codes are checked below,
    // since the state depends on the hardware.
    unsetenv("ORX_INPUT");
    DI input;
    ASSERT_NE(nullptr, input.di);
    LPDIRECTINPUTDEVICE7 kb = input.Open(GUID_SysKeyboard, &c_dfDIKeyboard);
    ASSERT_NE(nullptr, kb);
    BYTE keys[256];
    EXPECT_EQ(DI_OK, kb->GetDeviceState(sizeof keys, keys));
    kb->Release();
    LPDIRECTINPUTDEVICE7 mouse = input.Open(GUID_SysMouse, &c_dfDIMouse2);
    ASSERT_NE(nullptr, mouse);
    DIMOUSESTATE2 m;
    EXPECT_EQ(DI_OK, mouse->GetDeviceState(sizeof m, &m));
    mouse->Release();
}

}  // namespace
