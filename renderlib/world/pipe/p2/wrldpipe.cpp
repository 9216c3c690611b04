/*
 * Builds the driver's atomic and sector pipelines and chooses which one draws a world sector. Both
 * live in the module's globals beside the current defaults, which start as the driver's and can be
 * replaced. Opening also brings up the vertex-buffer pool and the lights, and closing takes
 * everything down in reverse. Before opening, or once closed, the defaults are null.
 */
#include "renderlib/world/pipe/p2/wrldpipe.h"

#include "renderlib/driver/d3d8/d3d8vbpool.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/pipe/p2/pipeedit.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8allinone.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8lights.h"
#include "renderlib/world/world.h"
#include "renderlib/world/worldids.h"
#include "renderlib/world/worldobj.h"

namespace {

// The driver's pipelines are marked as its own.
constexpr u32 DriverPipelinePlugin = 2;

// The world module opens the pipelines before this module's own open, so
// the globals are found by the module's id.
WorldPipelineGlobals* Globals() {
    const i32 offset = EngineGetPluginOffset(WorldPipelineModuleId);
    // Null when the module has no offset or the engine status is still none; each caller checks
    // for it.
    return offset >= 0 && engineInstance->engineStatus != EngineStateNone
               ? EngineModuleGlobals<WorldPipelineGlobals>(offset)
               : nullptr;
}

Pipeline* BuildDriverPipeline(NodeDefinition* node) {
    Pipeline* pipeline = PipelineCreate();
    if (!pipeline) return nullptr;
    pipeline->pluginId = DriverPipelinePlugin;
    // The node can only be added between lock and unlock. If any step fails, the unfinished
    // pipeline is destroyed, so the caller gets a complete one or null.
    if (!PipelineLock(pipeline) || !PipelineAddNodes(pipeline, nullptr, node) || !PipelineUnlock(pipeline)) {
        PipelineDestroy(pipeline);
        return nullptr;
    }
    return pipeline;
}

}  // namespace

void AtomicSetDefaultPipeline(Pipeline* pipeline) {
    WorldPipelineGlobals* globals = Globals();
    // Passing null goes back to the driver's pipeline, not to having none.
    if (globals) globals->defaultAtomicPipeline = pipeline ? pipeline : globals->driverAtomicPipeline;
}

void WorldSectorSetDefaultPipeline(Pipeline* pipeline) {
    WorldPipelineGlobals* globals = Globals();
    if (globals) globals->defaultSectorPipeline = pipeline ? pipeline : globals->driverSectorPipeline;
}

Pipeline* AtomicGetDefaultPipeline() {
    const WorldPipelineGlobals* globals = Globals();
    return globals ? globals->defaultAtomicPipeline : nullptr;
}

Pipeline* WorldSectorGetDefaultPipeline() {
    const WorldPipelineGlobals* globals = Globals();
    return globals ? globals->defaultSectorPipeline : nullptr;
}

WorldSector* WorldSectorRender(WorldSector* sector) {
    // A sector without polygons counts as rendered, so null is left to mean that no pipeline was
    // found or that execution failed.
    if (sector->numPolygons == 0) return sector;
    // The most specific choice wins: the sector's own pipeline, then the current world's, then the
    // default.
    Pipeline* pipeline = sector->pipeline;
    if (!pipeline && WorldGetCurrent()) pipeline = WorldGetCurrent()->pipeline;
    if (!pipeline) pipeline = WorldSectorGetDefaultPipeline();
    return pipeline && PipelineExecute(pipeline, sector, 1) ? sector : nullptr;
}

i32 WorldPipelinesOpen() {
    WorldPipelineGlobals* globals = Globals();
    if (!globals) return 0;
    *globals = WorldPipelineGlobals{};
    globals->driverAtomicPipeline = BuildDriverPipeline(NodeD3D8AtomicAllInOneGetDefinition());
    globals->defaultAtomicPipeline = globals->driverAtomicPipeline;
    // Stops at the first failure, so later parts are not opened.
    bool open = globals->driverAtomicPipeline && D3D8VertexBufferPoolOpen() && D3D8LightsOpen();
    if (open) {
        globals->driverSectorPipeline = BuildDriverPipeline(NodeD3D8WorldSectorAllInOneGetDefinition());
        globals->defaultSectorPipeline = globals->driverSectorPipeline;
        open = globals->driverSectorPipeline != nullptr;
    }
    // Closing works from a partial open: a pipeline not built is still null from the clearing
    // above and is skipped. The light and pool closes run regardless, so they must accept not
    // having been opened.
    if (!open) WorldPipelinesClose();
    return open ? 1 : 0;
}

void WorldPipelinesClose() {
    WorldPipelineGlobals* globals = Globals();
    if (!globals) return;
    // Only the driver's pipelines are destroyed. One installed as a default by a caller is merely
    // forgotten when the globals are cleared, and remains the caller's to destroy.
    if (globals->driverSectorPipeline) PipelineDestroy(globals->driverSectorPipeline);
    D3D8LightsClose();
    D3D8VertexBufferPoolClose();
    if (globals->driverAtomicPipeline) PipelineDestroy(globals->driverAtomicPipeline);
    *globals = WorldPipelineGlobals{};
}

// Neither module callback does any work; the state is set up and torn down by WorldPipelinesOpen
// and WorldPipelinesClose.
void* WorldPipelineModuleOpen(void* instance, i32, i32) { return instance; }
void* WorldPipelineModuleClose(void* instance, i32, i32) { return instance; }
