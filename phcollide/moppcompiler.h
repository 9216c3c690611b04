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
    // shows no primitive.
    MoppCode* compile(MoppMediator& mediator) const;
    // The code over a geometry's triangles, keyed by their index.
    MoppCode* compile(const phTriangleStore& geometry) const;

private:
    MoppCompilerParams m_params;
};
