#pragma once
// DirectSound of our platform layer: sound buffers mixed in software into
// 44,100 Hz 16-bit stereo, played through SDL2 audio.
//
// Buffers hold PCM data (8-bit unsigned or 16-bit signed, mono or stereo, any
// rate). A playing buffer's play cursor advances in real time at its
// frequency; its write cursor runs ahead of it by 15 ms. A buffer played
// without DSBPLAY_LOOPING stops by itself at its end (GetStatus then no
// longer reports DSBSTATUS_PLAYING); Stop keeps the position and Play resumes
// from it. A duplicate shares the sample data but has its own position,
// volume, pan, frequency and status. Volume is attenuation in hundredths of
// a decibel (gain 10^(v / 2000)); a positive pan attenuates the left channel
// by that much, a negative one the right. Several device objects may be open
// at once (a movie's beside the game's); their buffers are mixed together,
// and each device's primary buffer volume scales the buffers of that device.
//
// The output (environment variable ORX_AUDIO):
//   unset      SDL2 audio; when it cannot be opened there is no device:
//              DirectSoundCreate fails and the game runs silently
//   null       no sound leaves the program; the mix is made as time passes
//              on the platform clock (the virtual clock under ORX_FIXED_DT,
//              so runs are deterministic) and can be handed to tests
//   none       no device, as on a machine without sound
// With ORX_AUDIO_LEVELS=FILE the levels of everything mixed (on any output)
// go to FILE when the output closes, one line:
//   samples N full-scale N peak P rms R
// (samples counts each channel; full-scale those at the 16-bit limits; peak
// and rms are of the mix before it is clamped to 16 bits, 1 = full scale),
// summed over every time the output was open in the run.
#include <cstddef>

#include "base/types.h"
#include "os/win32/unknown.h"

#define DS_OK S_OK
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_NOINTERFACE E_NOINTERFACE
#define DSERR_UNSUPPORTED E_NOTIMPL
#define DSERR_NODRIVER (static_cast<HRESULT>(0x88780078u))
#define DSERR_INVALIDCALL (static_cast<HRESULT>(0x88780032u))
#define DSERR_BADFORMAT (static_cast<HRESULT>(0x88780064u))
#define DSERR_CONTROLUNAVAIL (static_cast<HRESULT>(0x8878001Eu))

#define DSSCL_NORMAL 0x00000001u
#define DSSCL_PRIORITY 0x00000002u

#define DSBCAPS_PRIMARYBUFFER 0x00000001u
#define DSBCAPS_STATIC 0x00000002u
#define DSBCAPS_CTRL3D 0x00000010u
#define DSBCAPS_CTRLFREQUENCY 0x00000020u
#define DSBCAPS_CTRLPAN 0x00000040u
#define DSBCAPS_CTRLVOLUME 0x00000080u

#define DSBPLAY_LOOPING 0x00000001u
#define DSBSTATUS_PLAYING 0x00000001u
#define DSBSTATUS_LOOPING 0x00000004u

#define DSBVOLUME_MAX 0
#define DSBVOLUME_MIN (-10000)
#define DSBPAN_LEFT (-10000)
#define DSBPAN_RIGHT 10000
#define DSBFREQUENCY_ORIGINAL 0u
#define DSBFREQUENCY_MIN 100u
#define DSBFREQUENCY_MAX 200000u

#define WAVE_FORMAT_PCM 1
#define WAVE_FORMAT_EXTENSIBLE 0xFFFE

// The output the mixer makes.
constexpr u32 DSOUND_OUTPUT_RATE = 44100;

struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

// A format with the tag WAVE_FORMAT_EXTENSIBLE: Format.cbSize is at least
// 22 (the bytes after cbSize) and SubFormat names the sample coding. Buffers
// take it in place of a WAVEFORMATEX when the coding is PCM and every bit of
// the container is valid; they then report it as the plain PCM format.
struct WAVEFORMATEXTENSIBLE {
    WAVEFORMATEX Format;
    WORD wValidBitsPerSample;
    DWORD dwChannelMask;
    GUID SubFormat;
};
constexpr WORD WAVEFORMATEXTENSIBLE_EXTRA_BYTES = 22;
inline constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = {
    0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
};
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

struct DSCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwMinSecondarySampleRate;
    DWORD dwMaxSecondarySampleRate;
    DWORD dwPrimaryBuffers;
    DWORD dwMaxHwMixingAllBuffers;
    DWORD dwFreeHwMixingAllBuffers;
};
typedef DSCAPS* LPDSCAPS;

struct D3DVECTOR_DS {
    float x, y, z;
};

struct DS3DLISTENER {
    DWORD dwSize;
    D3DVECTOR_DS vPosition;
    D3DVECTOR_DS vVelocity;
    D3DVECTOR_DS vOrientFront;
    D3DVECTOR_DS vOrientTop;
    float flDistanceFactor;
    float flRolloffFactor;
    float flDopplerFactor;
};
typedef DS3DLISTENER* LPDS3DLISTENER;

inline constexpr GUID IID_IDirectSound3DListener = {
    0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

struct IDirectSound3DListener : IUnknown {
    virtual HRESULT GetAllParameters(LPDS3DLISTENER parameters) = 0;

protected:
    ~IDirectSound3DListener() = default;
};
typedef IDirectSound3DListener* LPDIRECTSOUND3DLISTENER;

struct IDirectSoundBuffer : IUnknown {
    virtual HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) = 0;
    virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT GetPan(LONG* pan) = 0;
    virtual HRESULT GetFrequency(LPDWORD frequency) = 0;
    virtual HRESULT GetStatus(LPDWORD status) = 0;
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second,
                         LPDWORD secondBytes, DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) = 0;

protected:
    ~IDirectSoundBuffer() = default;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

struct IDirectSound : IUnknown {
    virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer,
                                      LPUNKNOWN outer) = 0;
    virtual HRESULT GetCaps(LPDSCAPS caps) = 0;
    virtual HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;

protected:
    ~IDirectSound() = default;
};
typedef IDirectSound* LPDIRECTSOUND;

typedef BOOL(CALLBACK* LPDSENUMCALLBACKA)(GUID* guid, LPCSTR description, LPCSTR module, LPVOID context);

// The default device (a null GUID) first, then the mixer's own entry.
HRESULT WINAPI DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context);
// DSERR_NODRIVER when there is no output.
HRESULT WINAPI DirectSoundCreate(const GUID* device, LPDIRECTSOUND* out, LPUNKNOWN outer);

// Test hooks for the null output: the mix made so far is kept (from the call
// on) and handed over, 44,100 Hz interleaved stereo. No step of the game
// captures its mix; tests do.
void DSound_CaptureMix(bool on);
std::size_t DSound_TakeCapturedMix(i16* out, std::size_t maxFrames);
// The null output mixes up to the platform clock's present time.
void DSound_Pump();

// Test hook: how loud the mix was. Every output counts what it mixes.
struct DSoundMixLevels {
    u64 samples = 0;    // one per channel of a frame
    u64 fullScale = 0;  // samples at -32768 or 32767: clipped
    f32 peak = 0;       // the largest magnitude before clamping; 1 = full scale
    f64 sumOfSquares = 0;

    f64 FullScaleFraction() const;
    f64 Rms() const;
    void Add(const DSoundMixLevels& other);
};
// The levels since the last call (or since the program started); counting
// starts again. The game reads none (ORX_AUDIO_LEVELS writes a run's
// levels); tests do.
DSoundMixLevels DSound_TakeMixLevels();
