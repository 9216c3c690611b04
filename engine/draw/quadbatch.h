#pragma once
// The batch of textured quads drawn at the end of each camera's render.

// Empties the batch.
void QuadBatch_Clear();
