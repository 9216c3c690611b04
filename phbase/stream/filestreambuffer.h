#pragma once
// A stream buffer over a C runtime file.
#include <cstdio>

#include "phbase/stream/streambuffer.h"

class FileStreamBuffer : public StreamBuffer {
public:
    // A null file makes a buffer that is not good.
    FileStreamBuffer(FILE* file, bool ownsFile);
    // Writes the waiting bytes; an owned file is then flushed and closed.
    ~FileStreamBuffer() override;

    i32 writeDevice(const void* data, i32 count) override;
    i32 readDevice(void* buffer, i32 count) override;
    void flushDevice() override;
    // No step of the game uses this; tests do.
    i32 seekDevice(i32 offset, i32 whence) override;

private:
    FILE* m_file;
    bool m_ownsFile;
};
