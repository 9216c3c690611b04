#include "phcollide/moppcode.h"

#include <algorithm>

#include "base/endian.h"

MoppCode::MoppCode(const f32 parameters[4], const u8* code, u32 codeSize) : m_block(HEADER_SIZE + codeSize) {
    LE_WriteU32(m_block.data(), HEADER_SIZE + codeSize);
    for (int k = 0; k < 4; ++k) LE_WriteF32(m_block.data() + 4 + 4 * k, parameters[k]);
    std::copy_n(code, codeSize, m_block.data() + HEADER_SIZE);
}

Vector4 MoppCode::getOrigin() const {
    return Vector4(LE_ReadF32(m_block.data() + 4), LE_ReadF32(m_block.data() + 8), LE_ReadF32(m_block.data() + 12));
}

f32 MoppCode::getScale() const { return LE_ReadF32(m_block.data() + 16); }
