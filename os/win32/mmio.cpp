/*
 * Reads files through an I/O procedure, the disk one or the caller's own, and walks their RIFF
 * chunks. Reads and seeks go through Send to the procedure stored at opening, which must keep
 * lDiskOffset up to date. mmioDescend relies on that offset to know where a chunk header starts,
 * and mmioAscend uses the data offset and size that a descend stored to step past the chunk.
 */
#include "os/win32/mmio.h"

#include <cstdio>
#include <new>

#include "base/endian.h"
#include "os/win32/crt_file.h"

struct MmioFile {
    MMIOINFO info;
};

namespace {

LRESULT CALLBACK DiskProcedure(MMIOINFO* info, UINT message, LPARAM first, LPARAM second) {
    FILE* file = reinterpret_cast<FILE*>(info->adwInfo[0]);
    switch (message) {
        case MMIOM_OPEN: {
            file = Win_fopen(reinterpret_cast<const char*>(first), "rb");
            // The FILE pointer is kept here between calls, so the field must be wide enough for a
            // pointer.
            info->adwInfo[0] = reinterpret_cast<DWORD_PTR>(file);
            info->lDiskOffset = 0;
            return file ? MMSYSERR_NOERROR : MMIOERR_CANNOTOPEN;
        }
        case MMIOM_READ: {
            const std::size_t got = std::fread(reinterpret_cast<void*>(first), 1, static_cast<std::size_t>(second), file);
            info->lDiskOffset += static_cast<LONG>(got);
            return static_cast<LRESULT>(got);
        }
        case MMIOM_SEEK: {
            if (std::fseek(file, static_cast<long>(first), static_cast<int>(second)) != 0) return -1;
            info->lDiskOffset = static_cast<LONG>(std::ftell(file));
            return info->lDiskOffset;
        }
        case MMIOM_CLOSE:
            std::fclose(file);
            return 0;
    }
    return -1;
}

LRESULT Send(HMMIO file, UINT message, LPARAM first, LPARAM second) {
    return file->info.pIOProc(&file->info, message, first, second);
}

// Reads four bytes as little-endian, the order in which mmioFOURCC packs its letters, so chunk ids
// compare as plain numbers.
bool ReadWord(HMMIO file, DWORD* value) {
    u8 bytes[4];
    if (mmioRead(file, reinterpret_cast<char*>(bytes), 4) != 4) return false;
    *value = LE_ReadU32(bytes);
    return true;
}

}  // namespace

HMMIO mmioOpenA(LPSTR fileName, LPMMIOINFO info, DWORD) {
    MMIOINFO local{};
    if (info) local = *info;
    if (!local.pIOProc) local.pIOProc = DiskProcedure;
    local.adwInfo[0] = info && info->pIOProc ? info->adwInfo[0] : 0;
    auto* file = new (std::nothrow) MmioFile{local};
    UINT error = MMIOERR_OUTOFMEMORY;
    if (file && fileName) {
        error = static_cast<UINT>(Send(file, MMIOM_OPEN, reinterpret_cast<LPARAM>(fileName), 0));
        if (error == MMSYSERR_NOERROR) return file;
    } else if (file) {
        error = MMIOERR_FILENOTFOUND;
    }
    delete file;
    if (info) info->wErrorRet = error;
    return nullptr;
}

UINT mmioClose(HMMIO file, UINT) {
    if (!file) return MMSYSERR_NOERROR;
    Send(file, MMIOM_CLOSE, 0, 0);
    delete file;
    return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO file, char* buffer, LONG bytes) {
    if (!file || !buffer || bytes < 0) return -1;
    if (bytes == 0) return 0;
    return static_cast<LONG>(Send(file, MMIOM_READ, reinterpret_cast<LPARAM>(buffer), bytes));
}

LONG mmioSeek(HMMIO file, LONG offset, int origin) {
    if (!file) return -1;
    return static_cast<LONG>(Send(file, MMIOM_SEEK, offset, origin));
}

UINT mmioDescend(HMMIO file, LPMMCKINFO ck, const MMCKINFO* parent, UINT flags) {
    if (!file || !ck) return MMIOERR_CHUNKNOTFOUND;
    const u64 end = parent ? u64{parent->dwDataOffset} + parent->cksize : ~u64{0};
    for (;;) {
        const LONG start = file->info.lDiskOffset;
        // The whole 8-byte header must lie within the parent: a RIFF chunk with data at 8 and size
        // 36 ends at 44, so a header may start at 36 but not at 37.
        if (start < 0 || u64{static_cast<u32>(start)} + 8 > end) return MMIOERR_CHUNKNOTFOUND;
        MMCKINFO found{};
        if (!ReadWord(file, &found.ckid) || !ReadWord(file, &found.cksize)) return MMIOERR_CHUNKNOTFOUND;
        found.dwDataOffset = static_cast<DWORD>(start) + 8;
        const bool container = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
        if (container && !ReadWord(file, &found.fccType)) return MMIOERR_CHUNKNOTFOUND;
        bool match = true;
        if (flags & MMIO_FINDCHUNK) match = found.ckid == ck->ckid;
        if (flags & MMIO_FINDRIFF) match = found.ckid == FOURCC_RIFF && found.fccType == ck->fccType;
        if (flags & MMIO_FINDLIST) match = found.ckid == FOURCC_LIST && found.fccType == ck->fccType;
        // The search values in *ck are overwritten, so fill them in again before the next search.
        // For RIFF and LIST the position is now past the form type, 4 bytes beyond dwDataOffset.
        if (match) {
            *ck = found;
            return MMSYSERR_NOERROR;
        }
        // Chunks are padded to an even length: one at 12 with size 5 is followed by one at 12 + 8
        // + 5 + 1 = 26.
        const u64 next = u64{static_cast<u32>(start)} + 8 + found.cksize + (found.cksize & 1);
        if (next > end || next > 0x7FFFFFFF || mmioSeek(file, static_cast<LONG>(next), SEEK_SET) < 0) {
            return MMIOERR_CHUNKNOTFOUND;
        }
    }
}

UINT mmioAscend(HMMIO file, LPMMCKINFO ck, UINT) {
    if (!file || !ck) return MMIOERR_CANNOTSEEK;
    // Counted from the data offset, so it does not matter how much of the chunk was read.
    const u64 next = u64{ck->dwDataOffset} + ck->cksize + (ck->cksize & 1);
    if (next > 0x7FFFFFFF || mmioSeek(file, static_cast<LONG>(next), SEEK_SET) < 0) return MMIOERR_CANNOTSEEK;
    return MMSYSERR_NOERROR;
}
