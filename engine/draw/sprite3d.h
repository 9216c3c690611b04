#pragma once
// 3D sprites and line buffers.

// Clears every sprite draw list for the next frame.
void Sprite3d_ResetFrame();

// The sprite pool and the quad batch.
void Sprite3d_Init();
void Sprite3d_Shutdown();
