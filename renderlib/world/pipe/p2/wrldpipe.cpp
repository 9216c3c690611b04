#include "renderlib/world/pipe/p2/wrldpipe.h"

#include "renderlib/world/world.h"

// PLACEHOLDER (issue 27): no driver pipelines yet; nothing is drawn.
void AtomicSetDefaultPipeline(Pipeline*) {}
void WorldSectorSetDefaultPipeline(Pipeline*) {}
Pipeline* AtomicGetDefaultPipeline() { return nullptr; }
Pipeline* WorldSectorGetDefaultPipeline() { return nullptr; }
WorldSector* WorldSectorRender(WorldSector* sector) { return sector->numPolygons == 0 ? sector : nullptr; }
i32 WorldPipelinesOpen() { return 1; }
void WorldPipelinesClose() {}
void* WorldPipelineModuleOpen(void* instance, i32, i32) { return instance; }
void* WorldPipelineModuleClose(void* instance, i32, i32) { return instance; }
