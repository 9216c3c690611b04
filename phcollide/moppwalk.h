#pragma once
// The walk the integer query machines share. A machine supplies its query's
// extent for one level of the code and the tests of each instruction kind;
// the walk decodes, keeps the region and terminal state, recurses where both
// children of a split may hold hits, and gives up on code that does not
// hold together.
#include <cmath>

#include "phcollide/moppcode.h"
#include "phcollide/moppinstruction.h"

namespace MoppWalk {

// Deeper nesting of two-sided splits is taken for damaged code.
inline constexpr int MAX_DEPTH = 1024;
// Full resolution: 8 bits of root cells and 16 bits of refinement.
inline constexpr i32 FULL_SHIFT = 16;

struct State {
    i64 offset[3] = {0, 0, 0};
    i32 shift = 0;
    u32 base = 0;
    u32 property = 0;
};

enum class Choice { First, Second, Both };

// p in integer code units: trunc((p - origin) * scale - 0.5), kept within
// +-2^30 so that the conversion is defined; false when not finite.
inline bool toCodeUnits(f32 value, f32 origin, f32 scale, i64& out) {
    const f32 q = (value - origin) * scale - 0.5f;
    if (!std::isfinite(q)) return false;
    const f32 limit = 1073741824.0f;
    out = static_cast<i64>(std::fmax(-limit, std::fmin(limit, q)));
    return true;
}

// The projection of local coordinates along a split direction, with its bias.
inline i64 project(int dir, const i64 v[3]) {
    const MoppDirection::Projection& p = MoppDirection::get(dir);
    return p.sign[0] * v[0] + p.sign[1] * v[1] + p.sign[2] * v[2] + p.bias;
}

// The radius a query of radius r covers along a combined direction.
inline i64 widened(int dir, i64 r) { return MoppDirection::isTwoAxis(dir) ? r + (r >> 1) + 1 : 4 * r; }

template <class Machine>
class Walker {
public:
    Walker(const MoppCode& code, Machine& machine)
        : m_code(code.getCode()), m_size(code.getCodeSize()), m_machine(machine), m_budget(code.getCodeSize()) {}

    void run() {
        State root;
        typename Machine::Level level;
        m_machine.refresh(root, level);
        walk(root, level, 0, 0);
    }

    // Whether the walk met code that does not hold together: an instruction
    // that cannot be run, nesting or revisits beyond what valid code has, or
    // a refinement past full resolution.
    bool isMalformed() const { return m_malformed; }
    // The first opcode byte no machine runs, or -1.
    int getBadOpcode() const { return m_badOpcode; }

private:
    void walk(State state, typename Machine::Level level, u32 pc, int depth) {
        if (depth > MAX_DEPTH) {
            m_malformed = true;
            return;
        }
        for (;;) {
            if (m_machine.done()) return;
            if (m_budget == 0) {
                m_malformed = true;
                return;
            }
            --m_budget;
            const MoppInstruction in = decodeMopp(m_code, m_size, pc);
            const u32 end = pc + in.length;
            switch (in.kind) {
                case MoppInstruction::RESCALE: {
                    if (state.shift + in.n > FULL_SHIFT) {
                        m_malformed = true;
                        return;
                    }
                    const u32 cell[3] = {in.a, in.b, in.c};
                    for (int k = 0; k < 3; ++k) state.offset[k] = (state.offset[k] + cell[k]) << in.n;
                    state.shift += in.n;
                    m_machine.refresh(state, level);
                    pc = end;
                    break;
                }
                case MoppInstruction::JUMP: pc = end + in.a; break;
                case MoppInstruction::TERM_ADD: state.base += in.a; pc = end; break;
                case MoppInstruction::TERM_SET: state.base = in.a; pc = end; break;
                case MoppInstruction::SET_PROPERTY: state.property = in.a; pc = end; break;
                case MoppInstruction::SPLIT:
                case MoppInstruction::SPLIT1: {
                    const Choice choice = in.kind == MoppInstruction::SPLIT
                                              ? m_machine.split(level, in.n, static_cast<i64>(in.a), static_cast<i64>(in.b))
                                              : m_machine.split1(level, in.n, static_cast<i64>(in.a));
                    const u32 first = end + in.child[0], second = end + in.child[1];
                    if (choice == Choice::Both) walk(state, level, first, depth + 1);
                    pc = choice == Choice::First ? first : second;
                    break;
                }
                case MoppInstruction::BOUND8:
                    if (m_machine.rejects8(level, in.n, in.a, in.b)) return;
                    pc = end;
                    break;
                case MoppInstruction::BOUND24:
                    if (m_machine.rejects24(in.n, in.a, in.b)) return;
                    pc = end;
                    break;
                case MoppInstruction::TERMINAL: m_machine.leaf(state.base + in.a, state.property); return;
                case MoppInstruction::INVALID:
                    m_malformed = true;
                    if (m_badOpcode < 0 && pc < m_size) m_badOpcode = m_code[pc];
                    return;
            }
        }
    }

    const u8* m_code;
    u32 m_size;
    Machine& m_machine;
    // Instructions left to run: valid code runs each at most once.
    u32 m_budget;
    bool m_malformed = false;
    int m_badOpcode = -1;
};

}  // namespace MoppWalk
