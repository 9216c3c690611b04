/*
 * Collects instruction bytes through chained calls and wraps them in a code block with a given
 * origin and scale; opcodes and operands aren't checked, so tests can also build malformed code.
 */
#pragma once
// Hand assembly of MOPP code for tests: instructions byte by byte.
#include <memory>
#include <vector>

#include "phcollide/moppcode.h"

struct MoppBytes {
    std::vector<u8> bytes;

    MoppBytes& op(u8 opcode) {
        bytes.push_back(opcode);
        return *this;
    }
    MoppBytes& u8v(u32 v) { return op(static_cast<u8>(v)); }
    MoppBytes& u16v(u32 v) { return u8v(v >> 8).u8v(v); }
    // High byte first: 9000000 is stored as 0x89, 0x54, 0x40.
    MoppBytes& u24v(u32 v) { return u8v(v >> 16).u16v(v & 0xFFFF); }
    MoppBytes& u32v(u32 v) { return u16v(v >> 16).u16v(v & 0xFFFF); }
    MoppBytes& append(const MoppBytes& other) {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
    u32 size() const { return static_cast<u32>(bytes.size()); }

    // A code block over these bytes.
    std::unique_ptr<MoppCode> code(const Vector4& origin, f32 scale) const {
        const f32 parameters[4] = {origin.x, origin.y, origin.z, scale};
        return std::unique_ptr<MoppCode>(phNew<MoppCode>(MEMCLASS_BV_TREE, parameters, bytes.data(), size()));
    }
};
