#pragma once
// Typed reads through a stream buffer. Values are stored least significant
// byte first; bytes a short read did not deliver read as 0.
#include "base/types.h"
#include "phbase/object/physicsroot.h"
#include "phbase/stream/streambuffer.h"

class InputStream : public PhysicsRoot {
public:
    InputStream(StreamBuffer* buffer, bool ownsBuffer) : m_buffer(buffer), m_ownsBuffer(ownsBuffer) {}
    ~InputStream() override;

    u8 readBool();
    i32 readInt32();
    f32 readFloat32();
    i32 readBytes(void* buffer, i32 count);

    StreamBuffer* getBuffer() const { return m_buffer; }

private:
    StreamBuffer* m_buffer;
    bool m_ownsBuffer;
};
