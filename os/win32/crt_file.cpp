#include "os/win32/crt_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "os/win32/path.h"

namespace {

// A text stream counts positions in the bytes it hands out (CR LF as one
// byte), so that the positions the C library keeps, ftell and fseek agree.
struct TextStream {
    int fd;
    bool posKnown;   // false after an append, until the end is counted again
    off64_t pos;     // position of the next byte handed out
    off64_t raw;     // offset in the file of that byte
    size_t inPos, inLen;
    char in[4096];   // read ahead: in[inPos] lies at raw, the file offset at raw + inLen - inPos
};

enum { kEnd = -1, kError = -2 };

// Ctrl-Z ends the text of a text stream: reads stop at it, as on the platform
// the data was made for, and so does the end found by seeking.
constexpr char kTextEnd = 0x1A;

// Makes sure in[inPos] holds a byte; false at the end of the file or on error.
bool Fill(TextStream* s, bool* error) {
    if (s->inPos < s->inLen) return true;
    ssize_t r;
    do r = read(s->fd, s->in, sizeof(s->in));
    while (r < 0 && errno == EINTR);
    s->inPos = 0;
    s->inLen = r > 0 ? static_cast<size_t>(r) : 0;
    if (r < 0) *error = true;
    return r > 0;
}

int NextByte(TextStream* s) {
    bool error = false;
    if (!Fill(s, &error)) return error ? kError : kEnd;
    if (s->in[s->inPos] == kTextEnd) return kEnd;
    char c = s->in[s->inPos++];
    ++s->raw;
    if (c == '\r' && Fill(s, &error) && s->in[s->inPos] == '\n') {
        ++s->inPos;
        ++s->raw;
        c = '\n';
    }
    if (error) return kError;
    ++s->pos;
    return static_cast<unsigned char>(c);
}

ssize_t TextRead(void* cookie, char* buf, size_t size) {
    TextStream* s = static_cast<TextStream*>(cookie);
    size_t n = 0;
    while (n < size) {
        int c = NextByte(s);
        if (c == kEnd) break;
        if (c == kError) return n > 0 ? static_cast<ssize_t>(n) : -1;
        buf[n++] = static_cast<char>(c);
    }
    return static_cast<ssize_t>(n);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t w = write(fd, data, size);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        size -= static_cast<size_t>(w);
    }
    return true;
}

// Drops the read-ahead and puts the file offset at raw.
bool Settle(TextStream* s) {
    s->inPos = s->inLen = 0;
    return lseek64(s->fd, s->raw, SEEK_SET) >= 0;
}

ssize_t TextWrite(void* cookie, const char* buf, size_t size) {
    TextStream* s = static_cast<TextStream*>(cookie);
    if (!Settle(s)) return 0;
    char out[1024];
    size_t n = 0, rawSize = 0;
    for (size_t i = 0; i < size; ++i) {
        if (n + 2 > sizeof(out)) {
            if (!WriteAll(s->fd, out, n)) return 0;
            rawSize += n;
            n = 0;
        }
        if (buf[i] == '\n') out[n++] = '\r';
        out[n++] = buf[i];
    }
    if (!WriteAll(s->fd, out, n)) return 0;
    rawSize += n;
    if (fcntl(s->fd, F_GETFL) & O_APPEND) {
        s->posKnown = false;
        s->raw = lseek64(s->fd, 0, SEEK_CUR);
    } else {
        s->pos += static_cast<off64_t>(size);
        s->raw += static_cast<off64_t>(rawSize);
    }
    return static_cast<ssize_t>(size);
}

bool Rewind(TextStream* s) {
    s->pos = s->raw = 0;
    s->posKnown = true;
    return Settle(s);
}

// Moves forward to position target; past the end of the file the offset goes
// on byte for byte, as a binary seek would.
bool SkipTo(TextStream* s, off64_t target) {
    while (s->pos < target) {
        int c = NextByte(s);
        if (c == kError) return false;
        if (c == kEnd) {
            s->raw += target - s->pos;
            s->pos = target;
        }
    }
    return Settle(s);
}

bool SkipToEnd(TextStream* s) {
    for (;;) {
        int c = NextByte(s);
        if (c == kError) return false;
        if (c == kEnd) return Settle(s);
    }
}

int TextSeek(void* cookie, off64_t* offset, int whence) {
    TextStream* s = static_cast<TextStream*>(cookie);
    if (!s->posKnown && !(Rewind(s) && SkipToEnd(s))) return -1;
    off64_t target;
    if (whence == SEEK_SET) {
        target = *offset;
    } else if (whence == SEEK_CUR) {
        target = s->pos + *offset;
    } else {
        if (!SkipToEnd(s)) return -1;
        target = s->pos + *offset;
    }
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    if (target < s->pos && !Rewind(s)) return -1;
    if (!SkipTo(s, target)) return -1;
    *offset = s->pos;
    return 0;
}

int TextClose(void* cookie) {
    TextStream* s = static_cast<TextStream*>(cookie);
    int r = close(s->fd);
    delete s;
    return r;
}

struct Mode {
    char kind;  // 'r', 'w' or 'a'
    bool update;
    bool binary;
};

bool ParseMode(const char* mode, Mode* m) {
    if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return false;
    m->kind = mode[0];
    m->update = std::strchr(mode + 1, '+') != nullptr;
    m->binary = std::strchr(mode + 1, 'b') != nullptr;
    return true;
}

}  // namespace

FILE* Win_fopen(const char* winPath, const char* mode) {
    Mode m;
    char host[PATH_MAX];
    if (!ParseMode(mode, &m) || !Os_ResolvePath(winPath, host, sizeof(host))) {
        errno = EINVAL;
        return nullptr;
    }
    // The runtime does not open folders as files.
    struct stat st;
    if (stat(host, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EACCES;
        return nullptr;
    }
    char hostMode[4] = {m.kind, 0, 0, 0};
    if (m.update) hostMode[1] = '+';
    if (m.binary) return std::fopen(host, hostMode);

    // A text stream written to reads its file too, to count positions.
    int flags = m.kind == 'r' && !m.update ? O_RDONLY : O_RDWR;
    if (m.kind == 'w') flags |= O_CREAT | O_TRUNC;
    if (m.kind == 'a') flags |= O_CREAT | O_APPEND;
    int fd = open(host, flags | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EACCES && m.kind != 'r' && !m.update)
        fd = open(host, (flags & ~O_RDWR) | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    TextStream* s = new TextStream{};
    s->fd = fd;
    s->posKnown = true;
    FILE* f = fopencookie(s, hostMode, cookie_io_functions_t{TextRead, TextWrite, TextSeek, TextClose});
    if (!f) {
        int err = errno;
        close(fd);
        delete s;
        errno = err;
    }
    return f;
}
