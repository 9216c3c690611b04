/*
 * Serves files from mounted archives through the engine's table of file functions. Wad_Init saves
 * the platform's functions and must come first; Wad_Mount reads and checks an archive's directory,
 * then puts the functions here into the live table. WadOpen searches the archives and links a new
 * WadFile into a list; the other handle functions look their handle up there and pass unknown ones
 * to the platform. Files of one archive share its platform handle, so each WadFile keeps its own
 * position. While archives are mounted, a name found in none of them does not open.
 */
#include "engine/core/wad.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/format.h"
#include "engine/core/blockpool.h"
#include "engine/core/memory.h"
#include "engine/core/wadformat.h"
#include "renderlib/src/plcore/osintf.h"

namespace {

constexpr u32 kMaxNameParts = 20;
constexpr u32 kMaxNameLength = 1024;

// Owns the platform file and both heap blocks until FreeArchive; entries is the decoded directory,
// with entry 0 as its root.
struct WadArchive {
    void* file;
    WadEntry* entries;
    u32 entryCount;
    char* names;
    // Entry offsets count from here, not from the start of the archive file.
    u32 dataBase;
    u64 position;  // of the archive file, to skip needless seeks
    u64 fileSize;
};

// Open files are linked so that a handle opened before the first mount (a
// platform file) is told apart from ours and passed on.
struct WadFile {
    // Points into archives, whose elements stay in place until Wad_Shutdown.
    WadArchive* archive;
    const WadEntry* entry;
    // Counts from the start of the entry's data and may lie past its end after a seek.
    u64 position;
    WadFile* next;
};

// The functions here must call the platform through this copy; through the live table they would
// call themselves once installed.
OsFileInterface platform{};
bool initialised = false;
WadArchive archives[WAD_MAX_ARCHIVES];
u32 archiveCount = 0;
BlockPool* filePool = nullptr;
WadFile* openFiles = nullptr;

WadFile* FindOpen(void* handle) {
    // Only addresses are compared, so a platform handle is never read as a WadFile.
    for (WadFile* file = openFiles; file; file = file->next) {
        if (file == handle) return file;
    }
    return nullptr;
}

// An entry without children counts as a file, so its data range is checked and it can be opened.
bool IsFolder(const WadEntry& entry) { return entry.firstChild != WAD_NONE; }

const char* EntryName(const WadArchive& archive, const WadEntry& entry) {
    return entry.nameOffset == WAD_NONE ? "" : archive.names + entry.nameOffset;
}

bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (fold(*a) != fold(*b)) return false;
    }
    return *a == *b;
}

// Links, names and data ranges are checked once here, so lookups and reads
// can trust them. Walks are bounded by the entry count, so a cycle of links
// cannot hang a lookup.
bool DirectoryIsSound(const WadArchive& archive, u32 nameBlockSize) {
    if (archive.entryCount == 0) return false;
    for (u32 i = 0; i < archive.entryCount; ++i) {
        const WadEntry& entry = archive.entries[i];
        const auto linkOk = [&](u32 link) { return link == WAD_NONE || link < archive.entryCount; };
        if (!linkOk(entry.firstChild) || !linkOk(entry.nextSibling)) return false;
        // The terminator must lie inside the name block, or comparing names would read past it.
        if (entry.nameOffset != WAD_NONE &&
            (entry.nameOffset >= nameBlockSize ||
             !std::memchr(archive.names + entry.nameOffset, '\0', nameBlockSize - entry.nameOffset))) {
            return false;
        }
        // Summed in 64 bits, as 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass the test.
        if (!IsFolder(entry) && u64{archive.dataBase} + entry.offset + entry.size > archive.fileSize) return false;
    }
    return true;
}

void FreeArchive(WadArchive& archive) {
    if (archive.file) platform.close(archive.file);
    Mem_FreeAligned(archive.entries);
    Mem_FreeAligned(archive.names);
    // Clears the freed pointers, so the slot can take another archive.
    archive = WadArchive{};
}

// The archive's copy of the directory and name block; 0 when the file is too
// short for them.
bool ReadDirectory(WadArchive& archive, const WadHeader& header) {
    const u64 needed = u64{WAD_HEADER_SIZE} + u64{header.entryCount} * WAD_ENTRY_SIZE + header.nameBlockSize;
    // Sizes past 4 GB cannot be allocated through the engine's 32-bit sizes.
    if (header.entryCount == 0 || needed > archive.fileSize || needed > 0xFFFFFF00u) return false;
    // The product fits 32 bits because needed, which includes it, was checked above.
    const u32 directoryBytes = header.entryCount * WAD_ENTRY_SIZE;
    u8* directory = static_cast<u8*>(Mem_AllocAligned(directoryBytes, 16));
    archive.entries = static_cast<WadEntry*>(Mem_AllocAligned(header.entryCount * sizeof(WadEntry), 16));
    // The extra byte keeps the request above zero when the name block is empty; the limit on
    // needed keeps the sum from wrapping.
    archive.names = static_cast<char*>(Mem_AllocAligned(header.nameBlockSize + 1, 16));
    bool ok = directory && archive.entries && archive.names &&
              platform.seek(archive.file, WAD_HEADER_SIZE, OsFileSeekSet) == 0 &&
              platform.read(directory, 1, directoryBytes, archive.file) == directoryBytes &&
              platform.read(archive.names, 1, header.nameBlockSize, archive.file) == header.nameBlockSize;
    if (ok) {
        // Set before the check, which takes its bounds for links from this count.
        archive.entryCount = header.entryCount;
        for (u32 i = 0; i < header.entryCount; ++i) {
            archive.entries[i] = WadFormat_ReadEntry(directory + i * WAD_ENTRY_SIZE);
        }
        ok = DirectoryIsSound(archive, header.nameBlockSize);
    }
    Mem_FreeAligned(directory);
    // Where the reads above left the archive file, so ReadAt knows whether it has to seek.
    archive.position = WAD_HEADER_SIZE + u64{directoryBytes} + header.nameBlockSize;
    return ok;
}

// The entry that name (split at '\' or '/') leads to in one archive, or null.
const WadEntry* Lookup(const WadArchive& archive, char* parts[], u32 partCount, bool binary) {
    const WadEntry* current = &archive.entries[0];
    for (u32 p = 0; p < partCount; ++p) {
        const WadEntry* found = nullptr;
        u32 index = current->firstChild;
        for (u32 steps = 0; index != WAD_NONE && steps < archive.entryCount; ++steps) {
            const WadEntry& child = archive.entries[index];
            // Siblings may share a name when one is binary and the other text; the open mode picks
            // between them. Folders match in either mode.
            const bool kindMatches = IsFolder(child) || ((child.flags & WAD_FLAG_BINARY) != 0) == binary;
            if (kindMatches && SameName(EntryName(archive, child), parts[p])) {
                found = &child;
                break;
            }
            index = child.nextSibling;
        }
        // A hidden folder also hides what lies below it. Only this archive's search ends here;
        // WadOpen goes on to the next.
        if (!found || (found->flags & WAD_FLAG_HIDDEN)) return nullptr;
        current = found;
    }
    return IsFolder(*current) ? nullptr : current;
}

void* WadOpen(const char* name, const char* mode) {
    if (!name || !mode || !std::strchr(mode, 'r')) return nullptr;
    const bool binary = std::strchr(mode, 'b') != nullptr;
    char copy[kMaxNameLength];
    // A name that would be cut is refused, since the shortened name could lead to a different
    // entry.
    if (Fmt_Copy(copy, name) >= sizeof copy) return nullptr;
    char* parts[kMaxNameParts];
    u32 partCount = 0;
    for (char* c = copy; *c; ++c) {
        if (*c == '/') *c = '\\';
    }
    // Empty parts are dropped, so "/Data//a.txt" gives "Data" and "a.txt".
    for (char* token = copy; token;) {
        char* end = std::strchr(token, '\\');
        if (end) *end = '\0';
        if (*token) {
            if (partCount == kMaxNameParts) return nullptr;
            parts[partCount++] = token;
        }
        token = end ? end + 1 : nullptr;
    }
    if (partCount == 0) return nullptr;
    // Newest archive first, so its files take the place of files with the same name in archives
    // mounted earlier.
    for (u32 a = archiveCount; a-- > 0;) {
        const WadEntry* entry = Lookup(archives[a], parts, partCount, binary);
        if (!entry) continue;
        WadFile* file = static_cast<WadFile*>(BlockPool_Alloc(filePool));
        if (!file) return nullptr;
        *file = WadFile{&archives[a], entry, 0, openFiles};
        openFiles = file;
        return file;
    }
    return nullptr;
}

i32 WadClose(void* handle) {
    if (!FindOpen(handle)) return platform.close(handle);
    // link points at the pointer that leads to the file, so the head of the list and later files
    // are unlinked alike.
    for (WadFile** link = &openFiles; *link; link = &(*link)->next) {
        if (*link == handle) {
            *link = (*link)->next;
            break;
        }
    }
    BlockPool_Free(filePool, handle);
    return 0;
}

u64 BytesLeft(const WadFile& file) {
    // A position past the end gives 0; the subtraction alone would wrap to a huge count.
    return file.position >= file.entry->size ? 0 : file.entry->size - file.position;
}

// Reads bytes at the file's position from the archive, seeking only when the
// archive file is elsewhere. Returns the bytes read.
std::size_t ReadAt(WadFile& file, void* buffer, std::size_t bytes) {
    WadArchive& archive = *file.archive;
    const u64 absolute = u64{archive.dataBase} + file.entry->offset + file.position;
    // Another file of the same archive, or the read-ahead of WadGets, may have moved the archive
    // file.
    if (absolute != archive.position) {
        if (platform.seek(archive.file, static_cast<i64>(absolute), OsFileSeekSet) != 0) return 0;
        archive.position = absolute;
    }
    const std::size_t got = platform.read(buffer, 1, bytes, archive.file);
    // Adds what was really read, so the record still holds after a short read.
    archive.position += got;
    return got;
}

std::size_t WadRead(void* buffer, std::size_t size, std::size_t count, void* handle) {
    WadFile* file = FindOpen(handle);
    if (!file) return platform.read(buffer, size, count, handle);
    if (size == 0 || count == 0) return 0;
    // Only whole items are read: with size 4, count 10 and 10 bytes left, wanted is 2, so 8 bytes
    // are read and 2 stay unread. Dividing first also keeps wanted * size within the bytes left.
    const u64 wanted = std::min<u64>(count, BytesLeft(*file) / size);
    const std::size_t got = ReadAt(*file, buffer, static_cast<std::size_t>(wanted * size));
    file->position += got;
    return got / size;
}

char* WadGets(char* buffer, i32 n, void* handle) {
    WadFile* file = FindOpen(handle);
    if (!file) return platform.getLine(buffer, n, handle);
    if (!buffer || n <= 1) return nullptr;
    const u64 m = std::min<u64>(static_cast<u64>(n - 1), BytesLeft(*file));
    // Reads ahead up to n - 1 bytes, so buffer may hold bytes of later lines after the terminator.
    const std::size_t got = m == 0 ? 0 : ReadAt(*file, buffer, static_cast<std::size_t>(m));
    if (got == 0) return nullptr;
    const char* newline = static_cast<const char*>(std::memchr(buffer, '\n', got));
    const std::size_t length = newline ? static_cast<std::size_t>(newline - buffer) + 1 : got;
    buffer[length] = '\0';
    // Moves past this line only. With "ab\ncd" and n 16, 5 bytes are read but the position
    // advances by 3, and the next read seeks back to "cd".
    file->position += length;
    return buffer;
}

i32 WadSeek(void* handle, i64 offset, i32 origin) {
    WadFile* file = FindOpen(handle);
    if (!file) return platform.seek(handle, offset, origin);
    i64 base = 0;
    if (origin == OsFileSeekCurrent) base = static_cast<i64>(file->position);
    else if (origin == OsFileSeekEnd) base = file->entry->size;
    else if (origin != OsFileSeekSet) return -1;
    const i64 target = base + offset;
    // Only a target before the start fails; one past the end is kept, and reads there return
    // nothing.
    if (target < 0) return -1;
    file->position = static_cast<u64>(target);
    return 0;
}

i64 WadTell(void* handle) {
    const WadFile* file = FindOpen(handle);
    return file ? static_cast<i64>(file->position) : platform.tell(handle);
}

i32 WadEndOfFile(void* handle) {
    const WadFile* file = FindOpen(handle);
    if (!file) return platform.endOfFile(handle);
    // True as soon as the position reaches the end, without a read having to fail first.
    return BytesLeft(*file) == 0 ? 1 : 0;
}

i32 WadExists(const char* name) {
    // WadOpen finds a file only in the mode that matches its binary flag, so both are tried.
    for (const char* mode : {"rb", "r"}) {
        if (void* file = WadOpen(name, mode)) {
            WadClose(file);
            return 1;
        }
    }
    return 0;
}

std::size_t WadWrite(const void* buffer, std::size_t size, std::size_t count, void* handle) {
    // Files in archives are read-only: writing to one reports 0 items.
    return FindOpen(handle) ? 0 : platform.write(buffer, size, count, handle);
}

i32 WadPuts(const char* text, void* handle) { return FindOpen(handle) ? 0 : platform.putLine(text, handle); }

i32 WadFlush(void* handle) { return FindOpen(handle) ? 0 : platform.flush(handle); }

void InstallArchiveFunctions() {
    // Replaces the functions in place, so code that holds the table's address gets the new ones.
    // Later mounts store the same functions again.
    OsFileInterface* live = OsGetFileInterface();
    if (!live) return;
    *live = OsFileInterface{WadExists, WadOpen, WadClose, WadRead, WadWrite, WadGets,
                            WadPuts,   WadEndOfFile, WadSeek, WadFlush, WadTell};
}

}  // namespace

u32 Wad_IsMounted() { return archiveCount > 0 ? 1 : 0; }

void Wad_Init() {
    if (initialised) return;
    const OsFileInterface* live = OsGetFileInterface();
    if (!live) return;
    filePool = BlockPool_Create(sizeof(WadFile), 8);
    // initialised stays false here, so a later call can try again.
    if (!filePool) return;
    platform = *live;
    initialised = true;
}

void Wad_Shutdown() {
    if (!initialised) return;
    if (archiveCount > 0) {
        // The platform's functions go back before the archives are freed, so new calls through the
        // table no longer reach them.
        if (OsFileInterface* live = OsGetFileInterface()) *live = platform;
    }
    while (archiveCount > 0) FreeArchive(archives[--archiveCount]);
    // Files still open are dropped along with the pool, so their handles must not be used after
    // this.
    openFiles = nullptr;
    BlockPool_Release(filePool);
    filePool = nullptr;
    initialised = false;
}

u32 Wad_Mount(const char* path, u32 keepOpen) {
    if (!initialised || !path || keepOpen != 1 || archiveCount == WAD_MAX_ARCHIVES) return 0;
    // Built in a local and stored only once it has passed the checks, so a failed mount leaves the
    // mounted archives and the live table as they were.
    WadArchive archive{};
    archive.file = platform.open(path, "rb");
    if (!archive.file) return 0;
    u8 headerBytes[WAD_HEADER_SIZE];
    WadHeader header{};
    const bool ok = platform.read(headerBytes, 1, sizeof headerBytes, archive.file) == sizeof headerBytes &&
                    WadFormat_ReadHeader(headerBytes, &header) && header.dataBase != 0 &&
                    platform.seek(archive.file, 0, OsFileSeekEnd) == 0;
    // The file stands at its end after the seek above, so tell gives its size.
    const i64 size = ok ? platform.tell(archive.file) : -1;
    archive.dataBase = header.dataBase;
    archive.fileSize = size > 0 ? static_cast<u64>(size) : 0;
    if (size <= 0 || !ReadDirectory(archive, header)) {
        std::fprintf(stderr, "wad: \"%s\" is damaged or not an archive; it is not mounted\n", path);
        FreeArchive(archive);
        return 0;
    }
    // The copy takes over the file and heap blocks, so the local must not be freed after this.
    archives[archiveCount++] = archive;
    InstallArchiveFunctions();
    return 1;
}
