#pragma once
// The multimedia file functions over RIFF files: a file read through the
// disk or through an I/O procedure of the caller's, and chunk navigation.
// Files are opened for reading only.
#include "os/win32/windef.h"

typedef DWORD FOURCC;
constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<unsigned char>(a)) | static_cast<FOURCC>(static_cast<unsigned char>(b)) << 8 |
           static_cast<FOURCC>(static_cast<unsigned char>(c)) << 16 | static_cast<FOURCC>(static_cast<unsigned char>(d)) << 24;
}
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');

#define MMSYSERR_NOERROR 0
#define MMIOERR_FILENOTFOUND 257
#define MMIOERR_OUTOFMEMORY 258
#define MMIOERR_CANNOTOPEN 259
#define MMIOERR_CANNOTREAD 261
#define MMIOERR_CANNOTSEEK 263
#define MMIOERR_CHUNKNOTFOUND 265

#define MMIO_READ 0x00000000u
#define MMIO_ALLOCBUF 0x00010000u
#define MMIO_FINDCHUNK 0x0010u
#define MMIO_FINDRIFF 0x0020u
#define MMIO_FINDLIST 0x0040u

// Messages to an I/O procedure.
#define MMIOM_READ 0
#define MMIOM_SEEK 2
#define MMIOM_OPEN 3
#define MMIOM_CLOSE 4

struct MMIOINFO;
// (info, message, first argument, second argument): MMIOM_OPEN (file name)
// gives MMSYSERR_NOERROR or an error; MMIOM_READ (buffer, bytes) the bytes
// read or -1; MMIOM_SEEK (offset, SEEK_SET/CUR/END) the new offset or -1;
// MMIOM_CLOSE 0. The procedure keeps lDiskOffset as the file position.
typedef LRESULT(CALLBACK* LPMMIOPROC)(MMIOINFO* info, UINT message, LPARAM first, LPARAM second);

struct MMIOINFO {
    DWORD dwFlags;
    LPMMIOPROC pIOProc;  // null: the disk
    UINT wErrorRet;      // why mmioOpenA failed
    LONG lDiskOffset;
    DWORD_PTR adwInfo[3];  // the I/O procedure's own state (pointer-sized here)
};
typedef MMIOINFO* LPMMIOINFO;

struct MMCKINFO {
    FOURCC ckid;
    DWORD cksize;
    FOURCC fccType;      // of a RIFF or LIST chunk
    DWORD dwDataOffset;  // where the chunk's data starts (at the form type, for RIFF and LIST)
    DWORD dwFlags;
};
typedef MMCKINFO* LPMMCKINFO;

struct MmioFile;
typedef MmioFile* HMMIO;

// info may be null (the disk). Null on failure, with the reason in
// info->wErrorRet.
HMMIO mmioOpenA(LPSTR fileName, LPMMIOINFO info, DWORD flags);
UINT mmioClose(HMMIO file, UINT flags);
// Bytes read (0 at the end), or -1.
LONG mmioRead(HMMIO file, char* buffer, LONG bytes);
// The new offset, or -1.
LONG mmioSeek(HMMIO file, LONG offset, int origin);
// Finds the next chunk (within parent, when given) whose id is ck->ckid
// (MMIO_FINDCHUNK), or a RIFF or LIST chunk of form type ck->fccType, or the
// next chunk at all (no flag), and moves to its data.
UINT mmioDescend(HMMIO file, LPMMCKINFO ck, const MMCKINFO* parent, UINT flags);
// Moves past the end of the chunk (and its pad byte).
UINT mmioAscend(HMMIO file, LPMMCKINFO ck, UINT flags);
