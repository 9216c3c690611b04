/*
 * Keeps one list of DirectSound devices: enumerating empties it, then DirectSound calls back for
 * each device to append an entry.
 */
#include "engine/platform/sounddevice.h"

#include <vector>

#include "base/format.h"
#include "os/dsound/dsound.h"

namespace {

std::vector<SoundDeviceEntry> devices;

}  // namespace

BOOL CALLBACK Sound_EnumDeviceCallback(GUID* guid, LPCSTR description, LPCSTR, LPVOID) {
    SoundDeviceEntry entry{};
    if (guid) entry.guid = *guid;
    Fmt_Print(entry.description, sizeof entry.description, "%s", description ? description : "");
    entry.primary = guid ? 0 : 1;
    devices.push_back(entry);
    // TRUE asks DirectSound to go on to the next device.
    return TRUE;
}

void SoundDevice_Enumerate() {
    devices.clear();
    DirectSoundEnumerateA(Sound_EnumDeviceCallback, nullptr);
}

void SoundDevice_ForgetAll() {
    devices.clear();
    devices.shrink_to_fit();
}
