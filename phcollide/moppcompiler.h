#pragma once
// Compiles the primitives a mediator shows into MOPP code: a tree split by
// the cost-driven sweep, written as byte code with its header.
#include "phcollide/moppcompilerparams.h"

class MoppCode;
class MoppMediator;
class phTriangleStore;

class MoppCompiler {
public:
    explicit MoppCompiler(const MoppCompilerParams& params = MoppCompilerParams(0)) : m_params(params) {}

    // The new code block (owned by the caller), or null when the mediator
    // shows no primitive. The documented compiler works in one block of
    // 16 x (primitives + spare records + 111616) bytes, which a caller may
    // lend it and sizes with MoppCompiler::getBufferSize; here the records,
    // the nodes and the code each grow in a container of their own, so no
    // block is lent and there is no size to ask for.
    MoppCode* compile(MoppMediator& mediator) const;
    // The code over a geometry's triangles, keyed by their index.
    MoppCode* compile(const phTriangleStore& geometry) const;

private:
    MoppCompilerParams m_params;
};
