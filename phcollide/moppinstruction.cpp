/*
 * Turns the bytes at one position into a MoppInstruction. The length is looked up first, and an
 * unknown opcode or one cut off by the end returns the default INVALID result, so the branches
 * after that test can read their operands without checking again.
 */
#include "phcollide/moppinstruction.h"

namespace {

// Most significant byte first: the bytes 1, 2 give 258.
u32 readBig(const u8* p, int bytes) {
    u32 v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// Each negative sign adds 255 to the bias, so coordinates of 0 to 255 never sum below 0: in the
// last row 0 - 255 - 255 + 510 = 0. The last number is how many axes are summed.
constexpr MoppDirection::Projection kProjections[MoppDirection::COUNT] = {
    {{1, 0, 0}, 0, 1},   {{0, 1, 0}, 0, 1},    {{0, 0, 1}, 0, 1},    {{0, 1, 1}, 0, 2},  {{0, 1, -1}, 255, 2},
    {{1, 0, 1}, 0, 2},   {{1, 0, -1}, 255, 2}, {{1, 1, 0}, 0, 2},    {{1, -1, 0}, 255, 2}, {{1, 1, 1}, 0, 3},
    {{1, 1, -1}, 255, 3}, {{1, -1, 1}, 255, 3}, {{1, -1, -1}, 510, 3},
};

// Instruction lengths by opcode; 0 marks an opcode no machine runs.
u32 lengthOf(u8 op) {
    if (op <= 4) return 4;
    switch (op) {
        case 5: return 2;
        case 6: return 3;
        case 7: return 4;
        case 9: return 2;
        case 10: return 3;
        case 11: return 5;
        case 80: return 2;
        case 81: return 3;
        case 82: return 4;
        case 96: return 2;
        default: break;
    }
    if (op >= 16 && op <= 28) return 4;
    if (op >= 32 && op <= 34) return 3;
    if (op >= 35 && op <= 37) return 7;
    if (op >= 38 && op <= 40) return 3;
    if (op >= 41 && op <= 43) return 7;
    if (op >= 48 && op <= 79) return 1;
    return 0;
}

}  // namespace

const MoppDirection::Projection& MoppDirection::get(int dir) { return kProjections[dir]; }

MoppInstruction decodeMopp(const u8* code, u32 size, u32 pc) {
    MoppInstruction in;
    if (pc >= size) return in;
    const u8 op = code[pc];
    const u32 length = lengthOf(op);
    // Compared with the bytes left instead of pc + length, which could wrap; size - pc cannot,
    // since pc is below size here.
    if (length == 0 || length > size - pc) return in;
    const u8* p = code + pc + 1;
    in.opcode = op;
    in.length = length;
    // The chain tests upper limits only. It relies on lengthOf having turned away the gaps, so op
    // <= 28 here means 16 to 28.
    if (op <= 4) {
        in.kind = MoppInstruction::RESCALE;
        in.n = op;
        in.a = p[0], in.b = p[1], in.c = p[2];
    } else if (op <= 7) {
        in.kind = MoppInstruction::JUMP;
        in.a = readBig(p, static_cast<int>(length - 1));
    } else if (op == 9 || op == 10) {
        in.kind = MoppInstruction::TERM_ADD;
        in.a = readBig(p, static_cast<int>(length - 1));
    } else if (op == 11) {
        in.kind = MoppInstruction::TERM_SET;
        in.a = readBig(p, 4);
    } else if (op <= 28) {
        in.kind = MoppInstruction::SPLIT;
        in.n = static_cast<u8>(op - 16);
        in.a = p[0], in.b = p[1];
        // child[0] stays 0, so the first child starts right behind this instruction. Only opcodes
        // 35 to 37 give both distances.
        in.child[1] = p[2];
    } else if (op <= 34) {
        in.kind = MoppInstruction::SPLIT1;
        in.n = static_cast<u8>(op - 32);
        in.a = p[0];
        in.child[1] = p[1];
    } else if (op <= 37) {
        in.kind = MoppInstruction::SPLIT;
        in.n = static_cast<u8>(op - 35);
        in.a = p[0], in.b = p[1];
        in.child[0] = readBig(p + 2, 2);
        in.child[1] = readBig(p + 4, 2);
    } else if (op <= 40) {
        in.kind = MoppInstruction::BOUND8;
        in.n = static_cast<u8>(op - 38);
        in.a = p[0], in.b = p[1];
    } else if (op <= 43) {
        in.kind = MoppInstruction::BOUND24;
        in.n = static_cast<u8>(op - 41);
        in.a = readBig(p, 3), in.b = readBig(p + 3, 3);
    } else if (op <= 79) {
        in.kind = MoppInstruction::TERMINAL;
        // The opcode itself carries the value: 48 gives 0 and 79 gives 31.
        in.a = static_cast<u32>(op - 48);
    } else if (op <= 82) {
        in.kind = MoppInstruction::TERMINAL;
        in.a = readBig(p, static_cast<int>(length - 1));
    } else {
        in.kind = MoppInstruction::SET_PROPERTY;
        in.a = p[0];
    }
    return in;
}
