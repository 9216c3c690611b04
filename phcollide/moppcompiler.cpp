/*
 * Drives one compilation from primitive records to a finished block. The mediator fills the
 * records, the builder splits them into a tree of nodes, and the assembler writes that tree as
 * bytes, while the header is taken from the root. The triangle store form wraps the geometry in a
 * provider and a mediator and calls the general one.
 */
#include "phcollide/moppcompiler.h"

#include <vector>

#include "phcollide/moppassembler.h"
#include "phcollide/moppcode.h"
#include "phcollide/moppmediator.h"
#include "phcollide/moppsplitcost.h"
#include "phcollide/mopptreebuilder.h"

MoppCompilerParams::MoppCompilerParams(int level) {
    if (level == 1) split.activeCap = 30;
}

MoppCode* MoppCompiler::compile(MoppMediator& mediator) const {
    std::vector<MoppPrimitiveRecord> records(mediator.getNumPrimitives());
    if (records.empty()) return nullptr;
    mediator.fillPrimitiveRecords(records.data());
    const MoppSplitCost splitter(m_params.weights);
    MoppTreeBuilder builder(mediator, splitter, m_params.split);
    MoppNode* root = builder.build(std::move(records));
    MoppAssembler assembler(m_params.code);
    assembler.assemble(root);
    f32 header[4];
    MoppAssembler::writeHeader(*root, header);
    const std::vector<u8> code = assembler.getCode();
    return phNew<MoppCode>(MEMCLASS_BV_TREE, header, code.data(), static_cast<u32>(code.size()));
}

MoppCode* MoppCompiler::compile(const phTriangleStore& geometry) const {
    // Made anew for each compilation, because a source hands out its keys only once.
    GeometryTriangleSource source(geometry);
    MoppPrimitiveProvider* providers[] = {&source};
    MoppShapeMediator mediator(providers, 1);
    return compile(mediator);
}
