#pragma once
// Stream devices for tests: bytes kept in memory, with an optional limit on
// how much one device call takes or gives, and a record of the calls.
#include <algorithm>
#include <string>
#include <vector>

#include "phbase/stream/streambuffer.h"

class MemoryDevice : public StreamBuffer {
public:
    // readCapacity / writeCapacity 0 = unbuffered. A device call moves at most
    // maxPerCall bytes (-1 = no limit); writes stop for good once total
    // accepted bytes reach writeLimit (-1 = no limit).
    MemoryDevice(i32 readCapacity, i32 writeCapacity, std::string input = "", i32 maxPerCall = -1, i32 writeLimit = -1)
        : input(std::move(input)), m_maxPerCall(maxPerCall), m_writeLimit(writeLimit) {
        allocateBuffers(readCapacity, writeCapacity);
    }

    i32 writeDevice(const void* data, i32 count) override {
        writeCalls.push_back(count);
        i32 n = count;
        if (m_writeLimit >= 0) n = std::min(n, m_writeLimit - static_cast<i32>(output.size()));
        output.append(static_cast<const char*>(data), static_cast<size_t>(n));
        return n;
    }
    i32 readDevice(void* buffer, i32 count) override {
        readCalls.push_back(count);
        i32 n = std::min(count, static_cast<i32>(input.size() - m_readOffset));
        if (m_maxPerCall >= 0) n = std::min(n, m_maxPerCall);
        std::copy_n(input.data() + m_readOffset, n, static_cast<char*>(buffer));
        m_readOffset += static_cast<size_t>(n);
        return n;
    }
    void flushDevice() override { ++flushes; }

    std::string input;
    std::string output;
    std::vector<i32> writeCalls;
    std::vector<i32> readCalls;
    int flushes = 0;

private:
    size_t m_readOffset = 0;
    i32 m_maxPerCall;
    i32 m_writeLimit;
};
