#pragma once
// What a device's draw hands to the fixed-function pipeline: its stored
// state, targets and stage textures as the pipeline's plain descriptions.
#include "os/d3d8/device.h"
#include "os/d3d8/ff_pipeline.h"
#include "os/d3d8/ff_sampler.h"

namespace d3dref {

struct PipelineInput {
    ff::State state;
    ff::Surface levels[kStageCount][ff::kMaxLevels];
    ff::Texture textures[kStageCount];
    u32 palette[256];  // the current texture palette, for P8 textures
};

// Fills in the state of the device's next draw. Stage textures that are not
// plain 2D textures count as none, and so do P8 textures while the current
// palette was never set.
void FillPipelineInput(const Device& device, PipelineInput& out);

// The result of ValidateDevice for a check of the stage states.
HRESULT ValidationResult(ff::Validation v);

}  // namespace d3dref
