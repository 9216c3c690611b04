#pragma once
// Moves bytes to or from a device, optionally through read and write buffers.
// This base class is also the null buffer: its device takes and gives nothing.
#include "base/types.h"
#include "phbase/object/physicsroot.h"

class StreamBuffer : public PhysicsRoot {
public:
    static constexpr u32 STATE_READ_SHORT = 1;
    static constexpr u32 STATE_WRITE_SHORT = 2;

    StreamBuffer() = default;
    // Frees the buffers; bytes still waiting are the subclass's to write.
    ~StreamBuffer() override;

    // Returns the bytes taken (a short device write stops early and sets
    // STATE_WRITE_SHORT). A buffer that is not good takes nothing.
    i32 write(const void* data, i32 count);
    // Returns the bytes read (a short device read sets STATE_READ_SHORT).
    i32 read(void* buffer, i32 count);
    // Writes the waiting bytes and drops what is left to read.
    void sync();
    void flush();
    bool isGood() const { return m_state == 0; }
    u32 getState() const { return m_state; }
    void setState(u32 flags) { m_state |= flags; }

    virtual i32 writeDevice(const void*, i32) { return 0; }
    virtual i32 readDevice(void*, i32) { return 0; }
    virtual void flushDevice() {}
    virtual i32 seekDevice(i32, i32) { return -1; }

protected:
    // Gives the buffer read and write buffers of the given sizes (0 = none).
    // No step of the game uses this; tests do.
    void allocateBuffers(i32 readCapacity, i32 writeCapacity);

private:
    u32 m_state = 0;
    u8* m_readBuffer = nullptr;
    i32 m_readPosition = 0;
    i32 m_readEnd = 0;
    i32 m_readCapacity = 0;
    u8* m_writeBuffer = nullptr;
    i32 m_writePosition = 0;
    i32 m_writeCapacity = 0;
};
