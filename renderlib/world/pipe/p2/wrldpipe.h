#pragma once
// The default pipelines of atomics and world sectors, and the world's sector
// render callback.
#include "base/types.h"

struct Pipeline;
struct WorldSector;

struct WorldPipelineGlobals {
    Pipeline* defaultAtomicPipeline;
    Pipeline* defaultSectorPipeline;
    Pipeline* driverAtomicPipeline;
    Pipeline* driverSectorPipeline;
};

// Null restores the driver's pipeline.
// The game calls neither of these two; part of the library's interface.
void AtomicSetDefaultPipeline(Pipeline* pipeline);
void WorldSectorSetDefaultPipeline(Pipeline* pipeline);
Pipeline* AtomicGetDefaultPipeline();
Pipeline* WorldSectorGetDefaultPipeline();

// A sector without polygons is skipped with success.
WorldSector* WorldSectorRender(WorldSector* sector);

// Run by the world module's open and close.
i32 WorldPipelinesOpen();
void WorldPipelinesClose();

void* WorldPipelineModuleOpen(void* instance, i32 offset, i32 size);
void* WorldPipelineModuleClose(void* instance, i32 offset, i32 size);
