/*
 * Carries the stream buffer's device calls to a C file, and answers 0 or -1 when there is none.
 */
#include "phbase/stream/filestreambuffer.h"

FileStreamBuffer::FileStreamBuffer(FILE* file, bool ownsFile) : m_file(file), m_ownsFile(ownsFile) {
    // With both flags set, read and write return 0 before they reach the device.
    if (!m_file) setState(STATE_READ_SHORT | STATE_WRITE_SHORT);
}

FileStreamBuffer::~FileStreamBuffer() {
    if (!m_file) return;
    // Waiting bytes must go out here: in the base destructor, writeDevice would be the base
    // version, which takes nothing.
    sync();
    if (m_ownsFile) {
        std::fflush(m_file);
        std::fclose(m_file);
    }
}

i32 FileStreamBuffer::writeDevice(const void* data, i32 count) {
    if (!m_file || count <= 0) return 0;
    return static_cast<i32>(std::fwrite(data, 1, static_cast<size_t>(count), m_file));
}

i32 FileStreamBuffer::readDevice(void* buffer, i32 count) {
    if (!m_file || count <= 0) return 0;
    return static_cast<i32>(std::fread(buffer, 1, static_cast<size_t>(count), m_file));
}

void FileStreamBuffer::flushDevice() {
    if (m_file) std::fflush(m_file);
}

i32 FileStreamBuffer::seekDevice(i32 offset, i32 whence) {
    if (!m_file) return -1;
    return std::fseek(m_file, offset, whence);
}
