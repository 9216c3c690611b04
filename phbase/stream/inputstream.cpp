/*
 * Decodes typed values from bytes read through a stream buffer.
 */
#include "phbase/stream/inputstream.h"

#include "base/endian.h"

InputStream::~InputStream() {
    if (m_ownsBuffer) delete m_buffer;
}

u8 InputStream::readBool() {
    u8 b = 0;
    m_buffer->read(&b, 1);
    return b;
}

i32 InputStream::readInt32() {
    // Zeroed first, so a read that delivers only the bytes 1 and 2 gives 1 + 2 * 256 = 513.
    u8 b[4] = {};
    m_buffer->read(b, 4);
    return LE_ReadI32(b);
}

f32 InputStream::readFloat32() {
    u8 b[4] = {};
    m_buffer->read(b, 4);
    return LE_ReadF32(b);
}

i32 InputStream::readBytes(void* buffer, i32 count) { return m_buffer->read(buffer, count); }
