#pragma once
// Reading a chunk body whose length comes from the stream: the bytes are
// gathered piece by piece, so a damaged length costs no more memory than the
// data that is really there, and parsed through a cursor that never passes
// the end.
#include <cstddef>
#include <vector>

#include "base/endian.h"
#include "base/types.h"

struct Stream;

// False (0x8000001A recorded by the stream) when fewer bytes are there.
bool StreamReadBody(Stream* stream, std::size_t length, std::vector<u8>& body);

class BodyReader {
public:
    explicit BodyReader(const std::vector<u8>& body) : p_(body.data()), left_(body.size()) {}

    std::size_t Left() const { return left_; }
    // The next n bytes, or null when fewer are left.
    const u8* Take(std::size_t n) {
        if (n > left_) return nullptr;
        const u8* at = p_;
        p_ += n;
        left_ -= n;
        return at;
    }
    bool U32(u32* value) {
        const u8* at = Take(4);
        if (at) *value = LE_ReadU32(at);
        return at != nullptr;
    }
    bool I32(i32* value) {
        const u8* at = Take(4);
        if (at) *value = LE_ReadI32(at);
        return at != nullptr;
    }
    bool F32(f32* values, std::size_t count) {
        const u8* at = Take(4 * count);
        if (!at) return false;
        for (std::size_t i = 0; i < count; ++i) values[i] = LE_ReadF32(at + 4 * i);
        return true;
    }

private:
    const u8* p_;
    std::size_t left_;
};

// Appends little-endian words to a byte buffer.
class BodyWriter {
public:
    std::vector<u8> bytes;

    void U32(u32 value) {
        u8 word[4];
        LE_WriteU32(word, value);
        bytes.insert(bytes.end(), word, word + 4);
    }
    void U16(u16 value) {
        u8 half[2];
        LE_WriteU16(half, value);
        bytes.insert(bytes.end(), half, half + 2);
    }
    void F32(const f32* values, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) U32(std::bit_cast<u32>(values[i]));
    }
    void Raw(const void* data, std::size_t count) {
        const u8* p = static_cast<const u8*>(data);
        bytes.insert(bytes.end(), p, p + count);
    }
};
