/*
 * Implements DirectSound on a software mixer. DirectSoundCreate opens the shared output and
 * returns a device object, which makes primary and secondary buffers that share its MixDevice. A
 * secondary buffer is a voice registered with the mixer: its methods change the voice's fields
 * under the mixer's lock, and its samples are written directly through the pointers Lock gives.
 * Objects are reference counted and delete themselves at the last Release. Where a method calls
 * Output_Pump, it does so before taking the mixer's lock.
 */
#include "os/dsound/dsound.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>

#include "os/dsound/mixer.h"
#include "os/dsound/output.h"

namespace {

// How far ahead of the play cursor a playing buffer reports its write cursor.
constexpr u32 kWriteLeadMs = 15;

// Device objects open side by side (a movie's beside the game's) share the
// one output: the first opens it, the last closes it.
std::mutex devicesLock;
// Guarded by devicesLock; it counts the successful OpenDevice calls not yet matched by
// CloseDevice.
u32 openDevices = 0;

bool OpenDevice() {
    // The lock is held while the output opens, so a second caller waits for the outcome instead of
    // opening it again. A failure leaves the count alone.
    std::lock_guard<std::mutex> guard(devicesLock);
    if (openDevices == 0 && Output_Open() == SoundOutput::None) return false;
    ++openDevices;
    return true;
}

void CloseDevice() {
    std::lock_guard<std::mutex> guard(devicesLock);
    if (openDevices > 0 && --openDevices == 0) Output_Close();
}

// DirectSoundEnumerateA offers the mixer under this id and DirectSoundCreate accepts it.
constexpr GUID kMixerGuid = {0x6F72785F, 0x736F, 0x756E, {0x64, 0x5F, 0x6D, 0x69, 0x78, 0x65, 0x72, 0x31}};

// Gives an interface its reference count. It starts at one, which belongs to whoever created the
// object. The protected destructor leaves Release as the way for outside code to end an object,
// and being virtual it reaches the derived class.
template <typename Interface>
class RefCounted : public Interface {
public:
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        // The count is copied because the member is gone after the delete.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~RefCounted() = default;

private:
    std::atomic<ULONG> references_{1};
};

// The PCM format a buffer plays for a description's format, or false. An
// extensible format counts when its samples are PCM filling their container.
bool PlayableFormat(const WAVEFORMATEX& given, WAVEFORMATEX* out) {
    // The result is written only on success, so a caller can pass its current format and keep it
    // when the new one is refused.
    WAVEFORMATEX f = given;
    if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        // The extensible fields lie behind the plain structure, so cbSize must vouch for them
        // before they are read.
        if (f.cbSize < WAVEFORMATEXTENSIBLE_EXTRA_BYTES) return false;
        const auto& extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(given);
        if (!IsEqualGUID(extensible.SubFormat, KSDATAFORMAT_SUBTYPE_PCM) ||
            extensible.wValidBitsPerSample != f.wBitsPerSample) {
            return false;
        }
        // From here on the format is plain PCM, and the checks below serve both kinds.
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.cbSize = 0;
    }
    // The block size must agree with the rest: 2 channels of 16 bits make 4 bytes. Cursor
    // arithmetic in the buffers counts in these blocks.
    const bool playable = f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
                          (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
                          f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
                          f.nSamplesPerSec <= DSBFREQUENCY_MAX;
    if (playable) *out = f;
    return playable;
}

// Reports a fixed listener: at the origin, not moving, facing along +z with +y up, and all three
// factors at 1.
class Listener final : public RefCounted<IDirectSound3DListener> {
public:
    HRESULT QueryInterface(REFIID, void** object) override {
        if (object) *object = nullptr;
        return DSERR_NOINTERFACE;
    }
    HRESULT GetAllParameters(LPDS3DLISTENER p) override {
        if (!p) return DSERR_INVALIDPARAM;
        *p = DS3DLISTENER{sizeof(DS3DLISTENER), {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1.0f, 1.0f, 1.0f};
        return DS_OK;
    }
};

// The primary buffer: the output's format and master volume. It holds no
// samples of its own.
class PrimaryBuffer final : public RefCounted<IDirectSoundBuffer> {
public:
    explicit PrimaryBuffer(std::shared_ptr<MixDevice> device) : device_(std::move(device)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return DSERR_INVALIDPARAM;
        *object = nullptr;
        // Each query makes a new listener, whose one reference belongs to the caller; it does not
        // keep the buffer alive.
        if (!IsEqualGUID(iid, IID_IDirectSound3DListener)) return DSERR_NOINTERFACE;
        *object = static_cast<IDirectSound3DListener*>(new (std::nothrow) Listener());
        return *object ? DS_OK : DSERR_OUTOFMEMORY;
    }
    HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override {
        if (play) *play = 0;
        if (write) *write = 0;
        return DS_OK;
    }
    // The needed size is reported even without a format pointer, so a caller can ask for it first.
    // A size too small leaves the format unwritten.
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) override {
        if (written) *written = sizeof format_;
        if (format && size >= sizeof format_) *format = format_;
        return DS_OK;
    }
    HRESULT GetVolume(LONG* volume) override {
        if (!volume) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(Mixer::Get().lock);
        *volume = device_->primaryVolume;
        return DS_OK;
    }
    HRESULT GetPan(LONG* pan) override {
        if (pan) *pan = 0;
        return DS_OK;
    }
    HRESULT GetFrequency(LPDWORD frequency) override {
        if (frequency) *frequency = format_.nSamplesPerSec;
        return DS_OK;
    }
    HRESULT GetStatus(LPDWORD status) override {
        // Reported as always playing and looping, to match Play and Stop, which change nothing
        // here.
        if (!status) return DSERR_INVALIDPARAM;
        *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
        return DS_OK;
    }
    HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Play(DWORD, DWORD, DWORD) override { return DS_OK; }
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    // The format is kept for GetFormat and GetFrequency to report; nothing in this class passes it
    // on to the device.
    HRESULT SetFormat(LPCWAVEFORMATEX format) override {
        if (!format || !PlayableFormat(*format, &format_)) return DSERR_BADFORMAT;
        return DS_OK;
    }
    HRESULT SetVolume(LONG volume) override {
        if (volume > DSBVOLUME_MAX || volume < DSBVOLUME_MIN) return DSERR_INVALIDPARAM;
        // The volume lives in the MixDevice shared with the secondary buffers of the same
        // DirectSound object, hence the mixer's lock.
        std::lock_guard<std::mutex> guard(Mixer::Get().lock);
        device_->primaryVolume = volume;
        return DS_OK;
    }
    HRESULT SetPan(LONG) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT SetFrequency(DWORD) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_INVALIDCALL; }

private:
    std::shared_ptr<MixDevice> device_;
    // 22050 Hz stereo at 16 bits until SetFormat: 4 bytes a block, 88200 a second.
    WAVEFORMATEX format_{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
};

// A sample buffer played as one mixer voice. The mixer is given the address of voice_, so the
// voice must stay where it is until the destructor removes it. The creation flags decide which of
// volume, pan and frequency may be read or set.
class SecondaryBuffer final : public RefCounted<IDirectSoundBuffer> {
public:
    SecondaryBuffer(std::shared_ptr<const MixDevice> device, std::shared_ptr<std::vector<u8>> samples,
                    const WAVEFORMATEX& format, DWORD flags)
        : flags_(flags) {
        voice_.device = std::move(device);
        voice_.samples = std::move(samples);
        voice_.format = format;
        voice_.frequency = format.nSamplesPerSec;
        // Registering comes last, so the mixer meets a voice that is already filled in.
        std::lock_guard<std::mutex> guard(Mixer::Get().lock);
        Mixer::Get().Add(&voice_);
    }

    // A duplicate: same samples and format, its own state.
    SecondaryBuffer* Duplicate() {
        Output_Pump();
        std::lock_guard<std::mutex> guard(Mixer::Get().lock);
        // This constructor neither locks nor registers. The lock is already held here and is not
        // recursive, so the public constructor would hang.
        auto* copy = new (std::nothrow) SecondaryBuffer(flags_, voice_);
        if (copy) Mixer::Get().Add(&copy->voice_);
        return copy;
    }

    HRESULT QueryInterface(REFIID, void** object) override {
        if (object) *object = nullptr;
        return DSERR_NOINTERFACE;
    }
    HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override {
        Output_Pump();
        std::lock_guard<std::mutex> guard(Mixer::Get().lock);
        const u32 size = static_cast<u32>(voice_.samples->size());
        const u32 align = voice_.format.nBlockAlign;
        // The position's upper 32 bits count whole blocks, the lower ones a fraction: block 100 at
        // 4 bytes is byte 400. The max avoids a division by zero for an empty buffer.
        const u32 playByte = static_cast<u32>(voice_.position >> 32) * align % std::max<u32>(size, 1);
        if (play) *play = playByte;
        if (write) {
            // At 22050 Hz the lead is 330 blocks, or 1320 bytes at 4 a block. When stopped, both
            // cursors are the same.
            const u32 lead = voice_.playing ? voice_.frequency * kWriteLeadMs / 1000 * align : 0;
            *write = size ? (playByte + lead) % size : 0;
        }
        return DS_OK;
    }
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) override {
        if (written) *written = sizeof voice_.format;
        if (format && size >= sizeof voice_.format) *format = voice_.format;
        return DS_OK;
    }
    HRESULT GetVolume(LONG* volume) override { return Read(volume, &MixVoice::volume, DSBCAPS_CTRLVOLUME); }
    HRESULT GetPan(LONG* pan) override { return Read(pan, &MixVoice::pan, DSBCAPS_CTRLPAN); }
    HRESULT GetFrequency(LPDWORD frequency) override {
        return Read(frequency, &MixVoice::frequency, DSBCAPS_CTRLFREQUENCY);
    }
    // Looping is reported only together with playing, even if the last Play asked for it.
    HRESULT GetStatus(LPDWORD status) override {
        if (!status) return DSERR_INVALIDPARAM;
        Output_Pump();
        std::lock_guard<std::mutex> guard(Mixer::Get().lock);
        *status = voice_.playing ? DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0) : 0;
        return DS_OK;
    }
    // Gives pointers straight into the samples, with no copy, so Unlock has nothing to write back.
    // A range past the end is split: offset 900 and 300 bytes in a buffer of 1000 give 100 bytes
    // there and 200 at the start. Duplicates share the samples and so play what is written here
    // too.
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second, LPDWORD secondBytes,
                 DWORD) override {
        Output_Pump();
        const u32 size = static_cast<u32>(voice_.samples->size());
        if (!first || !firstBytes || offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
        u8* base = voice_.samples->data();
        const DWORD firstPart = std::min(bytes, size - offset);
        *first = base + offset;
        *firstBytes = firstPart;
        if (second) *second = firstPart < bytes ? base : nullptr;
        if (secondBytes) *secondBytes = bytes - firstPart;
        return DS_OK;
    }
    // The position is left alone, so playback goes on from where Stop left it; on a playing buffer
    // only the looping flag can change.
    HRESULT Play(DWORD, DWORD, DWORD flags) override {
        Output_Pump();
        std::lock_guard<std::mutex> guard(Mixer::Get().lock);
        voice_.playing = true;
        voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD position) override {
        Output_Pump();
        std::lock_guard<std::mutex> guard(Mixer::Get().lock);
        if (position >= voice_.samples->size()) return DSERR_INVALIDPARAM;
        // Rounds down to a whole block: byte 1003 at 4 a block becomes block 250 and reads back as
        // 1000.
        voice_.position = u64{position / voice_.format.nBlockAlign} << 32;
        return DS_OK;
    }
    HRESULT SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }
    HRESULT SetVolume(LONG volume) override {
        if (volume > DSBVOLUME_MAX || volume < DSBVOLUME_MIN) return DSERR_INVALIDPARAM;
        return Write(volume, &MixVoice::volume, DSBCAPS_CTRLVOLUME);
    }
    HRESULT SetPan(LONG pan) override {
        if (pan > DSBPAN_RIGHT || pan < DSBPAN_LEFT) return DSERR_INVALIDPARAM;
        return Write(pan, &MixVoice::pan, DSBCAPS_CTRLPAN);
    }
    HRESULT SetFrequency(DWORD frequency) override {
        // The constant for the original rate is zero and would fail the range check, so it is
        // replaced first.
        if (frequency == DSBFREQUENCY_ORIGINAL) frequency = voice_.format.nSamplesPerSec;
        if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
        return Write(frequency, &MixVoice::frequency, DSBCAPS_CTRLFREQUENCY);
    }
    HRESULT Stop() override {
        Output_Pump();
        std::lock_guard<std::mutex> guard(Mixer::Get().lock);
        voice_.playing = false;
        return DS_OK;
    }
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DS_OK; }

private:
    // Takes the original's current volume, pan and frequency, but not its position or playing
    // state. The caller must hold the mixer's lock and add the voice itself.
    SecondaryBuffer(DWORD flags, const MixVoice& original) : flags_(flags) {
        voice_.device = original.device;
        voice_.samples = original.samples;
        voice_.format = original.format;
        voice_.frequency = original.frequency;
        voice_.volume = original.volume;
        voice_.pan = original.pan;
    }
    // The voice leaves the mixer under the lock before its memory goes; otherwise the mixer would
    // keep a pointer to a dead voice.
    ~SecondaryBuffer() override {
        std::lock_guard<std::mutex> guard(Mixer::Get().lock);
        Mixer::Get().Remove(&voice_);
    }

    // The getters share this: the member pointer picks the field, and a control not asked for in
    // the creation flags is refused.
    template <typename T>
    HRESULT Read(T* out, T MixVoice::*field, DWORD control) {
        if (!out) return DSERR_INVALIDPARAM;
        if (!(flags_ & control)) return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> guard(Mixer::Get().lock);
        *out = voice_.*field;
        return DS_OK;
    }
    template <typename T>
    HRESULT Write(T value, T MixVoice::*field, DWORD control) {
        if (!(flags_ & control)) return DSERR_CONTROLUNAVAIL;
        // Pumping comes before the change, but after the flag check, so a refused call does
        // nothing at all.
        Output_Pump();
        std::lock_guard<std::mutex> guard(Mixer::Get().lock);
        voice_.*field = value;
        return DS_OK;
    }

    MixVoice voice_;
    DWORD flags_;
};

// Each object stands for one count taken by OpenDevice: DirectSoundCreate takes it before
// construction and the destructor gives it back.
class DirectSound final : public RefCounted<IDirectSound> {
public:
    ~DirectSound() override { CloseDevice(); }

    HRESULT QueryInterface(REFIID, void** object) override {
        if (object) *object = nullptr;
        return DSERR_NOINTERFACE;
    }
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN) override {
        // The size is checked before the other fields, so a shorter structure is not read past its
        // end.
        if (!buffer || !description || description->dwSize < sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (description->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            *buffer = new (std::nothrow) PrimaryBuffer(device_);
            return *buffer ? DS_OK : DSERR_OUTOFMEMORY;
        }
        WAVEFORMATEX playable;
        if (!description->lpwfxFormat || !PlayableFormat(*description->lpwfxFormat, &playable)) {
            return DSERR_BADFORMAT;
        }
        const WAVEFORMATEX* format = &playable;
        const DWORD bytes = description->dwBufferBytes;
        // At least one block and no partial ones, so the cursors can wrap at the buffer's end
        // without splitting a block.
        if (bytes < format->nBlockAlign || bytes % format->nBlockAlign != 0) return DSERR_INVALIDPARAM;
        std::shared_ptr<std::vector<u8>> samples;
        try {
            // Starts silent: 8-bit samples are unsigned with silence at 0x80, 16-bit ones have it
            // at 0. A size that cannot be allocated becomes an error code instead of an exception
            // leaving the interface.
            samples = std::make_shared<std::vector<u8>>(bytes, format->wBitsPerSample == 8 ? 0x80 : 0);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        *buffer = new (std::nothrow) SecondaryBuffer(device_, std::move(samples), *format, description->dwFlags);
        return *buffer ? DS_OK : DSERR_OUTOFMEMORY;
    }
    HRESULT GetCaps(LPDSCAPS caps) override {
        if (!caps || caps->dwSize < sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
        *caps = DSCAPS{sizeof(DSCAPS), 0, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX, 1, 0, 0};
        return DS_OK;
    }
    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override {
        if (!duplicate) return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        // The cast fails for null, a primary buffer or another implementation's buffer, none of
        // which has a voice to copy.
        auto* secondary = dynamic_cast<SecondaryBuffer*>(original);
        if (!secondary) return DSERR_INVALIDCALL;
        *duplicate = secondary->Duplicate();
        return *duplicate ? DS_OK : DSERR_OUTOFMEMORY;
    }
    HRESULT SetCooperativeLevel(HWND, DWORD level) override {
        return level == DSSCL_NORMAL || level == DSSCL_PRIORITY ? DS_OK : DSERR_INVALIDPARAM;
    }

private:
    // Buffers keep it after the device object is released.
    std::shared_ptr<MixDevice> device_ = std::make_shared<MixDevice>();
};

}  // namespace

HRESULT WINAPI DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context) {
    if (!callback) return DSERR_INVALIDPARAM;
    GUID mixer = kMixerGuid;
    // The default device, with a null id, comes first; the mixer is offered only if the callback
    // returned nonzero for it. It gets a local copy of the id, since it takes a pointer it could
    // write through.
    if (callback(nullptr, "Primary Sound Driver", "", context)) callback(&mixer, "Software mixer", "orx", context);
    return DS_OK;
}

HRESULT WINAPI DirectSoundCreate(const GUID* device, LPDIRECTSOUND* out, LPUNKNOWN) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    // Null and the mixer's id lead to the same output; other ids have no driver.
    if (device && !IsEqualGUID(*device, kMixerGuid)) return DSERR_NODRIVER;
    if (!OpenDevice()) return DSERR_NODRIVER;
    *out = new (std::nothrow) DirectSound();
    if (!*out) {
        // No object exists whose destructor would give the count back, so it is returned here.
        CloseDevice();
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}
