// Wave files: the RIFF header, the format and the data chunk, read through the
// multimedia file functions.
#include <algorithm>
#include <cstdio>

#include "base/endian.h"
#include "engine/core/filesys.h"
#include "engine/platform/sound_internal.h"

namespace {

constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFormat = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');
constexpr u32 kFormatBytes = 16;

// Static sounds come through the engine's file functions, so they may lie in
// a mounted archive.
LRESULT CALLBACK EngineFileProcedure(MMIOINFO* info, UINT message, LPARAM first, LPARAM second) {
    void* file = reinterpret_cast<void*>(info->adwInfo[0]);
    switch (message) {
        case MMIOM_OPEN:
            file = Fs_Open(reinterpret_cast<const char*>(first), "rb");
            info->adwInfo[0] = reinterpret_cast<DWORD_PTR>(file);
            info->lDiskOffset = 0;
            return file ? MMSYSERR_NOERROR : MMIOERR_CANNOTOPEN;
        case MMIOM_READ: {
            const std::size_t got = Fs_Read(reinterpret_cast<void*>(first), 1, static_cast<std::size_t>(second), file);
            info->lDiskOffset += static_cast<LONG>(got);
            return static_cast<LRESULT>(got);
        }
        case MMIOM_SEEK: {
            if (Fs_Seek(file, first, static_cast<i32>(second)) != 0) return -1;
            const i64 position = Fs_Tell(file);
            if (position < 0 || position > 0x7FFFFFFF) return -1;
            info->lDiskOffset = static_cast<LONG>(position);
            return info->lDiskOffset;
        }
        case MMIOM_CLOSE:
            Fs_Close(file);
            return 0;
    }
    return -1;
}

// The GUID of an extensible format's sample coding, as the file stores it.
GUID ReadGuid(const u8* bytes) {
    GUID guid{LE_ReadU32(bytes), LE_ReadU16(bytes + 4), LE_ReadU16(bytes + 6), {}};
    std::copy_n(bytes + 8, 8, guid.Data4);
    return guid;
}

bool ReadFormat(HMMIO file, const MMCKINFO& riff, WAVEFORMATEXTENSIBLE* out) {
    MMCKINFO chunk{};
    chunk.ckid = kFormat;
    u8 bytes[kFormatBytes];
    if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR || chunk.cksize < kFormatBytes ||
        mmioRead(file, reinterpret_cast<char*>(bytes), kFormatBytes) != kFormatBytes) {
        return false;
    }
    *out = WAVEFORMATEXTENSIBLE{};
    WAVEFORMATEX* format = &out->Format;
    *format = WAVEFORMATEX{LE_ReadU16(bytes), LE_ReadU16(bytes + 2), LE_ReadU32(bytes + 4), LE_ReadU32(bytes + 8),
                           LE_ReadU16(bytes + 12), LE_ReadU16(bytes + 14), 0};
    if (format->wFormatTag != WAVE_FORMAT_PCM) {
        // Other formats carry extra bytes; they must fit in the chunk.
        u8 extra[2];
        if (chunk.cksize < kFormatBytes + 2 || mmioRead(file, reinterpret_cast<char*>(extra), 2) != 2) return false;
        format->cbSize = LE_ReadU16(extra);
        if (format->cbSize > chunk.cksize - kFormatBytes - 2) return false;
        u8 extensible[WAVEFORMATEXTENSIBLE_EXTRA_BYTES];
        if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= sizeof extensible) {
            if (mmioRead(file, reinterpret_cast<char*>(extensible), sizeof extensible) != sizeof extensible) return false;
            out->wValidBitsPerSample = LE_ReadU16(extensible);
            out->dwChannelMask = LE_ReadU32(extensible + 2);
            out->SubFormat = ReadGuid(extensible + 6);
            format->cbSize = sizeof extensible;
        }
    }
    // A rate or block size of 0 would make an empty or endless buffer.
    return format->nBlockAlign != 0 && format->nAvgBytesPerSec != 0 && format->nSamplesPerSec != 0 &&
           mmioAscend(file, &chunk, 0) == MMSYSERR_NOERROR;
}

// A file whose data chunk claims more bytes than it holds has lost its end:
// one line names it, and what it holds plays.
void ReportCut(const char* path, u32 held, u32 claimed) {
    std::fprintf(stderr, "sound: \"%s\" is cut short (it holds %u of its %u bytes of sound); what it holds plays\n",
                 path, held, claimed);
}

}  // namespace

void SoundWave_ReportRefused(const char* path) {
    std::fprintf(stderr, "sound: \"%s\" is damaged or not a wave file the game plays; it stays silent\n", path);
}

bool SoundWave_Open(const char* path, bool streamed, SoundWave* wave) {
    *wave = SoundWave{};
    MMIOINFO info{};
    if (!streamed) info.pIOProc = EngineFileProcedure;
    wave->file = mmioOpenA(const_cast<char*>(path), &info, MMIO_ALLOCBUF | MMIO_READ);
    if (!wave->file) return false;
    const LONG fileSize = mmioSeek(wave->file, 0, SEEK_END);
    wave->riff.fccType = kWave;
    wave->data.ckid = kData;
    const bool ok = fileSize > 0 && mmioSeek(wave->file, 0, SEEK_SET) == 0 &&
                    mmioDescend(wave->file, &wave->riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR &&
                    ReadFormat(wave->file, wave->riff, &wave->format) &&
                    mmioSeek(wave->file, static_cast<LONG>(wave->riff.dwDataOffset + 4), SEEK_SET) >= 0 &&
                    mmioDescend(wave->file, &wave->data, &wave->riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR;
    u32 claimed = 0, present = 0;
    if (ok) {
        // A data chunk that claims more than the file holds is cut to what is
        // there, and to whole frames.
        present = static_cast<u32>(fileSize) - std::min<u32>(wave->data.dwDataOffset, static_cast<u32>(fileSize));
        claimed = wave->data.cksize;
        wave->dataSize = std::min(claimed, present);
        wave->dataSize -= wave->dataSize % wave->format.Format.nBlockAlign;
        wave->data.cksize = wave->dataSize;
    }
    if (!ok || wave->dataSize == 0) {
        SoundWave_ReportRefused(path);
        mmioClose(wave->file, 0);
        wave->file = nullptr;
        return false;
    }
    if (claimed > present) ReportCut(path, present, claimed);
    return true;
}

u32 SoundWave_Read(HMMIO file, MMCKINFO* data, u8* out, u32 bytes) {
    const u32 wanted = std::min(bytes, data->cksize);
    if (wanted == 0) return 0;
    const LONG got = mmioRead(file, reinterpret_cast<char*>(out), static_cast<LONG>(wanted));
    if (got <= 0) return 0;
    data->cksize -= static_cast<u32>(got);
    return static_cast<u32>(got);
}
