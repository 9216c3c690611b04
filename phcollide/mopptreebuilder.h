#pragma once
// Splits a primitive set recursively into a binary tree, each inner node at
// the plane pair the split cost likes best among the sweeps along the
// thirteen directions; one primitive makes a leaf. Primitives across both
// planes are clipped in two, within the set's spare record slots.
#include <deque>
#include <vector>

#include "phcollide/moppcompilerparams.h"
#include "phcollide/moppmediator.h"
#include "phcollide/mopptree.h"

class MoppSplitCost;

class MoppTreeBuilder {
public:
    MoppTreeBuilder(MoppMediator& mediator, const MoppSplitCost& splitter, const MoppSplitSettings& settings);

    // The root of the tree over records (null when there are none). The
    // nodes live as long as the builder. The documented builder takes its
    // nodes from two pools of 4096 in the compiler's work block and, when
    // one runs empty, has the assembler write the finished subtrees and give
    // their nodes back; here the nodes grow in a container of their own, so
    // no pool runs empty and the assembler writes the whole tree once (the
    // pools only bounded the block that MoppCompiler::compile no longer
    // takes), and no subtree's grid is pinned before the whole tree is known.
    MoppNode* build(std::vector<MoppPrimitiveRecord> records);

private:
    using Records = std::vector<MoppPrimitiveRecord>;

    MoppNode* buildNode(Records records, i32 spare, i32 depth, MoppNode* parent, i32 parentAxis);
    MoppNode* makeLeaf(const MoppPrimitiveRecord& record, MoppNode* parent);
    // The axis order and their penalties; then every sweep worth trying.
    void chooseSplit(MoppNode& node, Records& records, i32 spare, i32 depth, i32 parentAxis);
    void sweep(MoppNode& node, Records& records, const MoppSplitDirection& direction, i32 spare, i32 depth,
               f32 extentMin, f32 extentMax);
    // Hands the records to the two children; false when the split would
    // clip more records than the set has spare slots or leave a child
    // empty.
    bool partition(MoppNode& node, Records& records, i32 spare, Records& lower, Records& upper);
    // The fallback: the halves of the records ordered along the direction.
    // The documented partition has no check of its own: a split that
    // clips more records than the set's spare slots writes past them, and
    // one that leaves a child empty hands the other the whole set to build
    // again, with no end; here such a set is halved instead.
    void splitInHalves(MoppNode& node, Records& records, Records& lower, Records& upper);
    void measure(const MoppSplitDirection& direction, Records& records, f32& lo, f32& hi);
    void setBoxAxis(MoppNode& node, int axis, f32 lo, f32 hi);

    MoppMediator& m_mediator;
    const MoppSplitCost& m_splitter;
    MoppSplitSettings m_settings;
    std::deque<MoppNode> m_nodes;
    i32 m_bitLength = 0;
    const MoppSplitDirection* m_lastMeasured = nullptr;
    // Maxima of the records across the sweep's plane, largest first.
    std::vector<f32> m_active;
};
