#pragma once
// Decoding one MOPP instruction: opcode byte, then big-endian operands. The
// decoder never reads past the code and turns every opcode no machine runs
// into INVALID.
#include "base/types.h"

struct MoppInstruction {
    enum Kind : u8 {
        RESCALE,         // a, b, c: cell of the new region; n: refinement bits
        JUMP,            // a: distance from end
        TERM_ADD,        // a: added to the terminal base
        TERM_SET,        // a: the new terminal base
        SPLIT,           // a: hi, b: lo; first child at end + c0, second at end + c1
        SPLIT1,          // a: v; first child at end + c0, second at end + c1
        BOUND8,          // a: lo, b: hi (cells of the current grid)
        BOUND24,         // a: lo, b: hi (full resolution)
        TERMINAL,        // a: added to the terminal base to name the triangle
        SET_PROPERTY,    // a: property 0
        INVALID,         // not an instruction, or cut off by the code's end
    };

    Kind kind = INVALID;
    u8 opcode = 0;
    // RESCALE: refinement bits. SPLIT: direction 0..12 (see MoppDirection);
    // SPLIT1, BOUND8, BOUND24: axis 0..2.
    u8 n = 0;
    u32 length = 0;
    u32 a = 0, b = 0, c = 0;
    u32 child[2] = {0, 0};
};

// Split directions: 0..2 the axes, 3..12 the combined directions of opcodes
// 19..28.
namespace MoppDirection {
inline constexpr int COUNT = 13;
// Projection of integer coordinates along direction dir: the signs of x, y
// and z in the sum, and the bias that keeps it non-negative.
struct Projection {
    i8 sign[3];
    i32 bias;
    i32 k;  // scale of the one-byte plane values
};
const Projection& get(int dir);
// Whether a combined direction sums two axes (else three).
inline bool isTwoAxis(int dir) { return dir >= 3 && dir <= 8; }
}  // namespace MoppDirection

// The instruction at pc of code (size bytes); INVALID when it does not fit.
MoppInstruction decodeMopp(const u8* code, u32 size, u32 pc);
