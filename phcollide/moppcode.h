#pragma once
// One geometry's MOPP code as a single block: a little-endian header (u32
// total size, three f32 origin, f32 scale) and the byte code behind it.
#include <vector>

#include "base/types.h"
#include "phbase/math/vector4.h"
#include "phbase/object/physicsroot.h"

class MoppCode : public PhysicsRoot {
public:
    static constexpr u32 HEADER_SIZE = 20;

    // parameters: origin x, y, z and scale.
    MoppCode(const f32 parameters[4], const u8* code, u32 codeSize);

    u32 getTotalSize() const { return static_cast<u32>(m_block.size()); }
    u32 getCodeSize() const { return getTotalSize() - HEADER_SIZE; }
    // The whole block, header first.
    // No step of the game uses this; tests do.
    const u8* getBlock() const { return m_block.data(); }
    const u8* getCode() const { return m_block.data() + HEADER_SIZE; }
    Vector4 getOrigin() const;
    f32 getScale() const;

    // Whether code read from outside can be walked: every instruction runs,
    // no part is reached twice, the refinement stays within full resolution,
    // every leaf names one of triangleCount triangles and the scale is a
    // positive number. An opcode no machine runs is reported as
    // "unknown command %i".
    bool verify(u32 triangleCount) const;

private:
    std::vector<u8> m_block;
};
