/*
 * Implements the DirectInput 7 objects on top of the Source_ functions, which supply the state of
 * the keyboard, mouse and joysticks. DirectInputCreateEx makes the DirectInput object, whose
 * CreateDeviceEx makes a Device for one keyboard, mouse or joystick. Both kinds of object close
 * the source at their last Release, to match an open made when they were created. A Device must be
 * given its data format and then be acquired before GetDeviceState reads anything, and a lost
 * acquisition has to be renewed with Acquire.
 */
#include "os/dinput/dinput.h"

#include <cstring>
#include <new>

#include "base/format.h"
#include "os/dinput/script.h"
#include "os/dinput/source.h"

namespace {

// The GUIDs made here share everything but data1, so each needs a data1 of its own to stay
// distinct.
constexpr GUID MakeGuid(DWORD data1) { return GUID{data1, 0x0700, 0x4449, {'o', 'r', 'x', 'd', 'i', 'n', 'p', 't'}}; }

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

enum class Kind { Keyboard, Mouse, Joystick };

constexpr int kAxes = 8;
constexpr LONG kDefaultMin = 0;
constexpr LONG kDefaultMax = 65535;

// An axis fraction -1.0 .. 1.0 in a range, after the dead zone.
LONG AxisValue(f32 fraction, LONG min, LONG max, DWORD deadZone) {
    // With the range 0..65535 and a dead zone of 2500, a fraction of 0.625 becomes (0.625 - 0.25)
    // / 0.75 = 0.5 and reads 32768 + 16384 = 49152; -0.625 reads 32768 - 16384 = 16384.
    f32 dz = static_cast<f32>(deadZone) / 10000.0f;
    f32 mag = fraction < 0 ? -fraction : fraction;
    if (mag > 1.0f) mag = 1.0f;
    // A zone of 10000 reads as the centre for every fraction, so the division never meets a zero
    // divisor.
    mag = mag <= dz || dz >= 1.0f ? 0.0f : (mag - dz) / (1.0f - dz);
    // Worked out in 64 bits because max - min can exceed a LONG. The + 1 rounds the middle up:
    // 0..65535 gives 32768, and -1000..1000 gives 0.
    i64 centre = static_cast<i64>(min) + (static_cast<i64>(max) - min + 1) / 2;
    // The halves can differ by one (32768 steps below the centre and 32767 above for 0..65535), so
    // each side has its own span and full travel reaches both ends.
    f32 span = static_cast<f32>(fraction < 0 ? centre - min : max - centre);
    i64 offset = static_cast<i64>(mag * span + 0.5f);
    i64 v = fraction < 0 ? centre - offset : centre + offset;
    // An f32 cannot hold every large span exactly, so rounding may carry the result just past an
    // end; the clamp brings it back.
    return static_cast<LONG>(v < min ? min : v > max ? max : v);
}

class Device final : public IDirectInputDevice7 {
public:
    Device(Kind kind, u32 joystick) : kind_(kind), joystick_(joystick) {
        for (int i = 0; i < kAxes; ++i) {
            min_[i] = kDefaultMin;
            max_[i] = kDefaultMax;
            deadZone_[i] = 0;
        }
        Source_Open();
    }

    ULONG AddRef() override { return ++refs_; }

    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) {
            Source_Close();
            delete this;
        }
        return left;
    }

    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override {
        if (acquired_) return DIERR_ACQUIRED;
        const DIDATAFORMAT* expected = kind_ == Kind::Keyboard ? &c_dfDIKeyboard
                                       : kind_ == Kind::Mouse  ? &c_dfDIMouse2
                                                               : &c_dfDIJoystick;
        // Formats are compared by address, so a copy with equal contents is refused. This also
        // ties the format to the kind of device, which the casts in GetDeviceState rely on.
        if (format != expected) return DIERR_INVALIDPARAM;
        format_ = format;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
        bool exclusive = flags & DISCL_EXCLUSIVE, nonExclusive = flags & DISCL_NONEXCLUSIVE;
        bool foreground = flags & DISCL_FOREGROUND, background = flags & DISCL_BACKGROUND;
        // Exactly one flag of each pair must be given; neither or both is an error. Only the
        // foreground choice is kept, as it decides when acquisition can be lost.
        if (exclusive == nonExclusive || foreground == background) return DIERR_INVALIDPARAM;
        if (foreground && !window) return DIERR_INVALIDPARAM;
        foreground_ = foreground;
        return DI_OK;
    }

    HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override {
        if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
        // This property is accepted for every kind of device but not while it is acquired. Range
        // and dead zone are for joysticks only and may change at any time, taking effect at the
        // next read.
        if (SameGuid(property, DIPROP_BUFFERSIZE)) {
            if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE) return DIERR_INVALIDPARAM;
            if (acquired_) return DIERR_ACQUIRED;
            bufferSize_ = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
            return DI_OK;
        }
        bool range = SameGuid(property, DIPROP_RANGE);
        if (!range && !SameGuid(property, DIPROP_DEADZONE)) return DIERR_UNSUPPORTED;
        if (header->dwSize != (range ? sizeof(DIPROPRANGE) : sizeof(DIPROPDWORD))) return DIERR_INVALIDPARAM;
        if (kind_ != Kind::Joystick) return DIERR_UNSUPPORTED;
        // A setting for the whole device covers all eight axes; one by offset narrows both ends to
        // a single axis.
        int first = 0, last = kAxes - 1;
        if (header->dwHow == DIPH_BYOFFSET) {
            // The axes are the first eight 4-byte fields of DIJOYSTATE, so the offset divided by 4
            // is the axis index: DIJOFS_RZ is 20, axis 5. Points of view start at 32 and are
            // refused.
            if (header->dwObj % 4 != 0 || header->dwObj >= DIJOFS_POV(0)) return DIERR_OBJECTNOTFOUND;
            first = last = static_cast<int>(header->dwObj / 4);
        } else if (header->dwHow != DIPH_DEVICE || header->dwObj != 0) {
            return DIERR_INVALIDPARAM;
        }
        if (range) {
            const DIPROPRANGE* r = reinterpret_cast<const DIPROPRANGE*>(header);
            // AxisValue needs min below max, so an empty or reversed range is turned away here.
            if (r->lMin >= r->lMax) return DIERR_INVALIDPARAM;
            for (int i = first; i <= last; ++i) {
                min_[i] = r->lMin;
                max_[i] = r->lMax;
            }
        } else {
            DWORD zone = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
            if (zone > 10000) return DIERR_INVALIDPARAM;
            for (int i = first; i <= last; ++i) deadZone_[i] = zone;
        }
        return DI_OK;
    }

    HRESULT Acquire() override {
        if (!format_) return DIERR_INVALIDPARAM;
        // Tested before acquired_, so an inactive application gets the error even if the device is
        // still marked as acquired.
        if (foreground_ && !Source_IsAppActive()) return DIERR_OTHERAPPHASPRIO;
        if (acquired_) return DI_NOEFFECT;
        acquired_ = true;
        // Remembering the count lets CheckAcquired notice an activation that was lost and regained
        // between two reads.
        lossCount_ = Source_GetLossCount();
        return DI_OK;
    }

    HRESULT Unacquire() override {
        if (!acquired_) return DI_NOEFFECT;
        acquired_ = false;
        return DI_OK;
    }

    HRESULT Poll() override {
        if (HRESULT hr = CheckAcquired(); hr != DI_OK) return hr;
        return kind_ == Kind::Joystick ? DI_OK : DI_NOEFFECT;
    }

    HRESULT GetDeviceState(DWORD size, LPVOID data) override {
        // The size must be that of the chosen format, since the reads below fill the whole
        // structure.
        if (!data || !format_ || size != format_->dwDataSize) return DIERR_INVALIDPARAM;
        if (HRESULT hr = CheckAcquired(); hr != DI_OK) return hr;
        switch (kind_) {
        case Kind::Keyboard:
            Source_ReadKeyboard(static_cast<u8*>(data));
            return DI_OK;
        case Kind::Mouse: {
            DIMOUSESTATE2* m = static_cast<DIMOUSESTATE2*>(data);
            i32 dx, dy, wheel;
            Source_ReadMouse(&dx, &dy, &wheel, m->rgbButtons);
            m->lX = dx;
            m->lY = dy;
            m->lZ = wheel;
            return DI_OK;
        }
        case Kind::Joystick:
            return ReadJoystick(static_cast<DIJOYSTATE*>(data));
        }
        return DIERR_INVALIDPARAM;
    }

private:
    // Private, so that outside code cannot delete a device and has to go through Release.
    ~Device() = default;

    // A foreground device loses its acquisition when the application loses
    // activation; the first read after that reports the loss.
    HRESULT CheckAcquired() {
        if (!acquired_) return DIERR_NOTACQUIRED;
        if (foreground_ && (!Source_IsAppActive() || lossCount_ != Source_GetLossCount())) {
            acquired_ = false;
            return DIERR_INPUTLOST;
        }
        return DI_OK;
    }

    HRESULT ReadJoystick(DIJOYSTATE* out) {
        JoystickState s;
        // A failed read also ends the acquisition: this call reports DIERR_INPUTLOST, and later
        // ones DIERR_NOTACQUIRED until Acquire succeeds.
        if (!Source_ReadJoystick(joystick_, &s)) {
            acquired_ = false;
            return DIERR_INPUTLOST;
        }
        LONG axes[kAxes];
        // The axis order here must match the DIJOFS_ offsets divided by 4, or SetProperty would
        // change the limits of a different axis.
        for (int i = 0; i < kAxes; ++i) axes[i] = AxisValue(s.axes[i], min_[i], max_[i], deadZone_[i]);
        out->lX = axes[0];
        out->lY = axes[1];
        out->lZ = axes[2];
        out->lRx = axes[3];
        out->lRy = axes[4];
        out->lRz = axes[5];
        out->rglSlider[0] = axes[6];
        out->rglSlider[1] = axes[7];
        for (int i = 0; i < 4; ++i) out->rgdwPOV[i] = s.pov[i] < 0 ? 0xFFFFFFFFu : static_cast<DWORD>(s.pov[i]);
        std::memcpy(out->rgbButtons, s.buttons, sizeof out->rgbButtons);
        return DI_OK;
    }

    ULONG refs_ = 1;
    Kind kind_;
    u32 joystick_;
    LPCDIDATAFORMAT format_ = nullptr;
    bool foreground_ = false;
    bool acquired_ = false;
    u32 lossCount_ = 0;
    DWORD bufferSize_ = 0;
    LONG min_[kAxes], max_[kAxes];
    DWORD deadZone_[kAxes];
};

class DirectInput final : public IDirectInput7 {
public:
    ULONG AddRef() override { return ++refs_; }

    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) {
            Source_Close();
            delete this;
        }
        return left;
    }

    HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID context, DWORD flags) override {
        if (!callback || devType > DIDEVTYPE_JOYSTICK) return DIERR_INVALIDPARAM;
        bool forceFeedbackOnly = flags & DIEDFL_FORCEFEEDBACK;
        // One record is refilled for each device, so a callback must copy whatever it wants to
        // keep.
        DIDEVICEINSTANCEA info;
        // Type 0 lists every kind of device. The keyboard and mouse are left out when only force
        // feedback devices are wanted.
        if (!forceFeedbackOnly && (devType == 0 || devType == DIDEVTYPE_KEYBOARD)) {
            Describe(&info, GUID_SysKeyboard, DIDEVTYPE_KEYBOARD, "Keyboard");
            if (callback(&info, context) == DIENUM_STOP) return DI_OK;
        }
        if (!forceFeedbackOnly && (devType == 0 || devType == DIDEVTYPE_MOUSE)) {
            Describe(&info, GUID_SysMouse, DIDEVTYPE_MOUSE, "Mouse");
            if (callback(&info, context) == DIENUM_STOP) return DI_OK;
        }
        if (devType != 0 && devType != DIDEVTYPE_JOYSTICK) return DI_OK;
        for (u32 i = 0; i < Source_GetJoystickCount(); ++i) {
            const JoystickInfo* j = Source_GetJoystick(i);
            if (forceFeedbackOnly && !j->forceFeedback) continue;
            Describe(&info, j->instance, DIDEVTYPE_JOYSTICK, j->name);
            // Describe has set the product to the instance GUID, which suits the system devices; a
            // joystick has a separate one.
            info.guidProduct = j->product;
            if (callback(&info, context) == DIENUM_STOP) return DI_OK;
        }
        return DI_OK;
    }

    HRESULT CreateDeviceEx(REFGUID device, REFIID iid, LPVOID* out, LPUNKNOWN) override {
        if (!out) return DIERR_INVALIDPARAM;
        *out = nullptr;
        if (!SameGuid(iid, IID_IDirectInputDevice7)) return DIERR_NOINTERFACE;
        Device* d = nullptr;
        if (SameGuid(device, GUID_SysKeyboard)) {
            d = new (std::nothrow) Device(Kind::Keyboard, 0);
        } else if (SameGuid(device, GUID_SysMouse)) {
            d = new (std::nothrow) Device(Kind::Mouse, 0);
        } else {
            // Any other GUID is looked up as a joystick. The index found is fixed in the Device
            // and used for all its reads.
            int j = Source_FindJoystick(device);
            if (j < 0) return DIERR_DEVICENOTREG;
            d = new (std::nothrow) Device(Kind::Joystick, static_cast<u32>(j));
        }
        if (!d) return DIERR_OUTOFMEMORY;
        *out = static_cast<IDirectInputDevice7*>(d);
        return DI_OK;
    }

private:
    ~DirectInput() = default;

    static void Describe(DIDEVICEINSTANCEA* info, const GUID& instance, DWORD type, const char* name) {
        std::memset(info, 0, sizeof *info);
        info->dwSize = sizeof *info;
        info->guidInstance = instance;
        info->guidProduct = instance;
        info->dwDevType = type;
        Fmt_Copy(info->tszInstanceName, name);
        Fmt_Copy(info->tszProductName, name);
    }

    ULONG refs_ = 1;
};

}  // namespace

// The extern declarations in dinput.h give these constants external linkage; a const at namespace
// scope would otherwise be local to this file.
const GUID IID_IDirectInput7 = MakeGuid(1);
const GUID IID_IDirectInputDevice7 = MakeGuid(2);
const GUID GUID_SysKeyboard = MakeGuid(3);
const GUID GUID_SysMouse = MakeGuid(4);
const GUID DIPROP_BUFFERSIZE = MakeGuid(0x101);
const GUID DIPROP_RANGE = MakeGuid(0x104);
const GUID DIPROP_DEADZONE = MakeGuid(0x105);

// The last field is the exact size GetDeviceState demands; the keyboard's 256 is one byte for each
// scan code.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 0, 256};
const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT), 0, sizeof(DIMOUSESTATE2)};
const DIDATAFORMAT c_dfDIJoystick = {sizeof(DIDATAFORMAT), 0, sizeof(DIJOYSTATE)};

HRESULT WINAPI DirectInputCreateEx(HINSTANCE, DWORD version, REFIID iid, LPVOID* out, LPUNKNOWN) {
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    // A caller built for an earlier version is accepted, a later one refused.
    if (version > DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
    if (!SameGuid(iid, IID_IDirectInput7)) return DIERR_NOINTERFACE;
    // The source is opened before the object exists, so a failed allocation must close it here. On
    // success the object takes over this open and closes it in its last Release.
    if (!Source_Open()) return DIERR_NOTINITIALIZED;
    DirectInput* di = new (std::nothrow) DirectInput();
    if (!di) {
        Source_Close();
        return DIERR_OUTOFMEMORY;
    }
    *out = static_cast<IDirectInput7*>(di);
    return DI_OK;
}

void DInput_ScriptAdvanceFrame() { Script_AdvanceFrame(); }
