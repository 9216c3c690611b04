#include "renderlib/src/pipe/p2/p2renderstate.h"

#include "renderlib/src/engine.h"
#include "renderlib/src/pipe/p2/pipeline.h"
#include "renderlib/src/plcore/error.h"

namespace {

constexpr RenderStateVector DefaultVector = {
    7,           // flags
    2,           // Gouraud shading
    5,           // source alpha
    6,           // inverse source alpha
    nullptr,     // no texture
    1,           // wrap U
    1,           // wrap V
    2,           // linear filtering
    0xFFFFFFFF,  // border colour
    0,           // no fog
    0xFFFFFFFF,  // fog colour
};

}  // namespace

RenderStateVector* RenderStateVectorInit(RenderStateVector* vector) {
    if (!vector) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return nullptr;
    }
    PipelineGlobals* globals = PipelineGetGlobals();
    if (globals && engineInstance->engineStatus == EngineStateStarted) {
        *vector = globals->defaultRenderStateVector;
        return vector;
    }
    if (!globals || vector != &globals->defaultRenderStateVector) {
        ErrorReport(CoreModuleId, ErrEngineNotStarted);
        return nullptr;
    }
    *vector = DefaultVector;
    return vector;
}
