#pragma once
// DirectInput 7 of our platform layer: the keyboard, the mouse and game
// controllers, read over SDL2, or played from a script for tests and CI.
//
// Devices
//   GUID_SysKeyboard  the keyboard; state BYTE[256] by DIK scan code (dik.h),
//                     0x80 while the key is down.
//   GUID_SysMouse     the mouse; DIMOUSESTATE2: lX, lY the motion since the
//                     last read (lY grows downwards), lZ the wheel (120 a
//                     notch), rgbButtons[0] left, [1] right, [2] middle,
//                     [3], [4] the side buttons.
//   game controllers  enumerated as DIDEVTYPE_JOYSTICK; DIJOYSTATE. A pad
//                     that SDL knows as a game controller reads: lX, lY left
//                     stick (lY grows downwards), lZ, lRz right stick, lRx,
//                     lRy left and right trigger, rgdwPOV[0] the d-pad,
//                     buttons 1 A, 2 B, 3 X, 4 Y, 5 left shoulder, 6 right
//                     shoulder, 7 back, 8 start, 9 left stick, 10 right
//                     stick, 11 left trigger, 12 right trigger (pressed past
//                     half way), 13 guide. Other joysticks give their axes in
//                     the order X, Y, Z, Rx, Ry, Rz, slider 0, slider 1,
//                     their hats as points of view and their buttons in order.
//   Axes read 0..65535 (centre 32768) until DIPROP_RANGE changes that; the
//   dead zone (DIPROP_DEADZONE, ten-thousandths of the travel from the
//   centre) reads as the centre, and the travel beyond it is stretched to the
//   full range. A centred point of view reads 0xFFFFFFFF, others hundredths
//   of a degree clockwise from up.
//
// Acquisition: a DISCL_FOREGROUND device can only be acquired while the
// application is active. When the application loses activation, such devices
// are unacquired: the next GetDeviceState fails with DIERR_INPUTLOST, later
// ones with DIERR_NOTACQUIRED, until Acquire succeeds again.
//
// Scripted input (environment variable ORX_INPUT=FILE, read when
// DirectInputCreateEx runs): the script replaces every real device. Lines
//     frame device channel value
// '#' starts a comment; blank lines are skipped; fields are separated by
// blanks. The script's clock is frame 0 when DirectInput is created, and
// DInput_ScriptAdvanceFrame() moves it on by one frame (the engine calls it
// once per input update). A line takes effect when the clock reaches its frame
// and the value holds until a later line changes it; lines may come in any
// order, and of two lines for the same frame and channel the later one wins.
// Bad lines are reported on stderr with their line number and skipped.
//   device "window"    channel "active": 0 the application is inactive, 1
//                      active (the start). The change also reaches the
//                      foreground window as a focus change (its activation
//                      messages).
//   device "keyboard"  channel: a key name from dik.h without "DIK_"
//                      (RETURN, ESCAPE, A, LEFT, NUMPAD8 ...), without regard
//                      to case, or a scan code as a number (28, 0x1C);
//                      value 1 down, 0 up.
//   device "mouse"     channels "x", "y": the cursor in client pixels (also
//                      what GetCursorPos reports); the DirectInput motion is
//                      the change of x and y between reads. "wheel": notches
//                      turned on that frame (once, not held). "left",
//                      "right", "middle" or "button1".."button8": 1 down, 0 up;
//                      the first three also reach the foreground window as
//                      button messages.
//   device "padN"      N 0..15: the script attaches pads 0 up to the highest
//                      N it names, enumerated in that order. Channels "x",
//                      "y", "z", "rx", "ry", "rz", "slider0", "slider1": the
//                      axis from -1.0 to 1.0 (y -1.0 is up, as the hardware
//                      reports it); "pov0".."pov3": hundredths of a degree,
//                      -1 centred; "button1".."button32": 1 down, 0 up;
//                      "forcefeedback" 1: the pad is also listed by
//                      DIEDFL_FORCEFEEDBACK enumerations (any frame).
#include "os/win32/windef.h"

#define DIRECTINPUT_VERSION 0x0700

// Results.
#define DI_OK S_OK
#define DI_NOEFFECT S_FALSE
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_DEVICENOTREG (static_cast<HRESULT>(0x80040154u))
#define DIERR_NOTINITIALIZED (static_cast<HRESULT>(0x80070015u))
#define DIERR_OLDDIRECTINPUTVERSION (static_cast<HRESULT>(0x8007047Eu))
#define DIERR_INPUTLOST (static_cast<HRESULT>(0x8007001Eu))
#define DIERR_NOTACQUIRED (static_cast<HRESULT>(0x8007000Cu))
#define DIERR_ACQUIRED (static_cast<HRESULT>(0x800700AAu))
#define DIERR_OTHERAPPHASPRIO (static_cast<HRESULT>(0x80070005u))
#define DIERR_OBJECTNOTFOUND (static_cast<HRESULT>(0x80070002u))
#define DIERR_UNSUPPORTED E_NOTIMPL

// Interfaces and devices.
extern const GUID IID_IDirectInput7;
extern const GUID IID_IDirectInputDevice7;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;

// Properties (SetProperty's first argument).
extern const GUID DIPROP_BUFFERSIZE;
extern const GUID DIPROP_RANGE;
extern const GUID DIPROP_DEADZONE;

// Device enumeration.
#define DIDEVTYPE_DEVICE 1
#define DIDEVTYPE_MOUSE 2
#define DIDEVTYPE_KEYBOARD 3
#define DIDEVTYPE_JOYSTICK 4
#define DIEDFL_ALLDEVICES 0x00000000
#define DIEDFL_ATTACHEDONLY 0x00000001
#define DIEDFL_FORCEFEEDBACK 0x00000100
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1

// Cooperative levels.
#define DISCL_EXCLUSIVE 0x00000001
#define DISCL_NONEXCLUSIVE 0x00000002
#define DISCL_FOREGROUND 0x00000004
#define DISCL_BACKGROUND 0x00000008

// Property headers.
#define DIPH_DEVICE 0
#define DIPH_BYOFFSET 1

struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
typedef const DIPROPHEADER* LPCDIPROPHEADER;

struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};

struct DIPROPRANGE {
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

// Device states.
struct DIMOUSESTATE2 {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[8];
};

struct DIJOYSTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    LONG lRx;
    LONG lRy;
    LONG lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[32];
};

// Offsets of the DIJOYSTATE fields, as property objects.
#define DIJOFS_X 0
#define DIJOFS_Y 4
#define DIJOFS_Z 8
#define DIJOFS_RX 12
#define DIJOFS_RY 16
#define DIJOFS_RZ 20
#define DIJOFS_SLIDER(n) (24 + (n) * 4)
#define DIJOFS_POV(n) (32 + (n) * 4)
#define DIJOFS_BUTTON(n) (48 + (n))

// Data formats: which state structure GetDeviceState fills.
struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDataSize;
};
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse2;
extern const DIDATAFORMAT c_dfDIJoystick;

struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    CHAR tszInstanceName[MAX_PATH];
    CHAR tszProductName[MAX_PATH];
};
typedef const DIDEVICEINSTANCEA* LPCDIDEVICEINSTANCEA;
typedef BOOL(CALLBACK* LPDIENUMDEVICESCALLBACKA)(LPCDIDEVICEINSTANCEA, LPVOID);

struct IUnknown;
typedef IUnknown* LPUNKNOWN;

struct IDirectInputDevice7 {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT Poll() = 0;
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;

protected:
    ~IDirectInputDevice7() = default;
};
typedef IDirectInputDevice7* LPDIRECTINPUTDEVICE7;

struct IDirectInput7 {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID context,
                                DWORD flags) = 0;
    virtual HRESULT CreateDeviceEx(REFGUID device, REFIID iid, LPVOID* out, LPUNKNOWN outer) = 0;

protected:
    ~IDirectInput7() = default;
};
typedef IDirectInput7* LPDIRECTINPUT7;

HRESULT WINAPI DirectInputCreateEx(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out, LPUNKNOWN outer);

// Test hook: the scripted clock moves on by one frame (no effect without a
// script).
void DInput_ScriptAdvanceFrame();
