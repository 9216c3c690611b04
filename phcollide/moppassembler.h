#pragma once
// Writes a MOPP node tree as byte code, back to front, so that every
// forward offset is known when its instruction is written. Three passes:
// the first decides where the grid is refined and which bounds each leaf
// asks for, the second moves bounds up the tree where a parent's bound
// serves as well, the third writes the code.
#include <vector>

#include "base/types.h"
#include "phcollide/moppcompilerparams.h"
#include "phcollide/mopptree.h"

class MoppAssembler {
public:
    explicit MoppAssembler(const MoppCodeSettings& settings) : m_settings(settings) {}

    // The split directions the tree builder tries.
    // No step of the game uses this; tests do.
    static int getNumDirections() { return 13; }

    // Writes the whole tree; nothing for a null root.
    void assemble(MoppNode* root);
    // Origin x, y, z and scale of the code over root's box.
    static void writeHeader(const MoppNode& root, f32 header[4]);

    // The code, first instruction first.
    std::vector<u8> getCode() const;

private:
    // What a walk knows at a node.
    struct State {
        i32 depth = -1;
        i32 bits = 24;
        // Full resolution, max exclusive.
        i32 min[3] = {}, max[3] = {};
        // log2 of the node grid's cell in full-resolution units.
        i32 cellExponent = 16;
        // Full-resolution corner of the node's region.
        i32 offset[3] = {};
        u32 terminalBase = 0;
        u32 keyRange = 0;
        u32 property = 0, propertyRange = 0;
        // The RESCALE written at the node: its bits (-1 none) and cell.
        i32 rescaleBits = -1;
        u32 rescaleCell[3] = {};
    };

    State stateOf(const MoppNode& node, const State& parent) const;
    static void rescale(const State& parent, State& s);
    i32 firstPass(MoppNode& node, const State& parent);
    void secondPass(MoppNode& node, const State& parent);
    void emitNode(MoppNode& node, const State& parent);
    void emitSplit(const MoppNode& node, const State& s);
    void emitBounds(const MoppNode& node, const State& s);
    void emitTerminalBase(u32 base, const State& parent);
    void emitJump(u32 distance);
    // One instruction, written back to front: operands last to first, each
    // low byte first, then the opcode.
    void emit(u8 opcode, std::initializer_list<std::pair<u32, int>> operands = {});
    u32 size() const { return static_cast<u32>(m_reversed.size()); }

    MoppCodeSettings m_settings;
    f32 m_origin[3] = {};
    f32 m_scale = 1.0f;
    // Nodes above this depth may refine the grid.
    i32 m_rescaleDepth = 0;
    const MoppNode* m_root = nullptr;
    // The code, last byte first.
    std::vector<u8> m_reversed;
};
