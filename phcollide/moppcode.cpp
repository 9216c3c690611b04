/*
 * Packs a geometry's header and byte code into one block, reads origin and scale back from it, and
 * checks the code by walking it. The check runs the shared walker with a machine that prunes
 * nothing, then joins the walker's own verdict with the machine's test of the leaf ids.
 */
#include "phcollide/moppcode.h"

#include <algorithm>
#include <cmath>

#include "base/endian.h"
#include "phbase/stream/outputstream.h"
#include "phcollide/moppwalk.h"

MoppCode::MoppCode(const f32 parameters[4], const u8* code, u32 codeSize) : m_block(HEADER_SIZE + codeSize) {
    // The stored size counts the header too: 100 bytes of code give 120.
    LE_WriteU32(m_block.data(), HEADER_SIZE + codeSize);
    for (int k = 0; k < 4; ++k) LE_WriteF32(m_block.data() + 4 + 4 * k, parameters[k]);
    std::copy_n(code, codeSize, m_block.data() + HEADER_SIZE);
}

Vector4 MoppCode::getOrigin() const {
    return Vector4(LE_ReadF32(m_block.data() + 4), LE_ReadF32(m_block.data() + 8), LE_ReadF32(m_block.data() + 12));
}

f32 MoppCode::getScale() const { return LE_ReadF32(m_block.data() + 16); }

namespace {

// Walks every branch of the code and checks its leaves.
struct VerifyMachine {
    struct Level {};
    u32 triangleCount;
    bool leavesInRange = true;

    void refresh(const MoppWalk::State&, Level&) const {}
    MoppWalk::Choice split(const Level&, int, i64, i64) const { return MoppWalk::Choice::Both; }
    MoppWalk::Choice split1(const Level&, int, i64) const { return MoppWalk::Choice::Both; }
    bool rejects8(const Level&, int, i64, i64) const { return false; }
    bool rejects24(int, i64, i64) const { return false; }
    // Once false the flag stays false. Ids run from 0 to triangleCount - 1, so with no triangles
    // every leaf fails.
    void leaf(u32 id, u32) { leavesInRange = leavesInRange && id < triangleCount; }
    bool done() const { return false; }
};

}  // namespace

bool MoppCode::verify(u32 triangleCount) const {
    const f32 scale = getScale();
    // Written as a negated comparison so that a NaN scale fails as well; isfinite then turns away
    // infinity.
    if (!(scale > 0.0f) || !std::isfinite(scale)) return false;
    VerifyMachine machine{triangleCount};
    MoppWalk::Walker<VerifyMachine> walker(*this, machine);
    walker.run();
    if (walker.getBadOpcode() >= 0) {
        OutputStream& report = OutputStream::getReportStream()->err();
        report.printf("unknown command %i\n", walker.getBadOpcode());
        report.flush();
    }
    return !walker.isMalformed() && machine.leavesInRange;
}
