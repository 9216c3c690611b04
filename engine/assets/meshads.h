#pragma once
// What the ad manager needs of the engine: the configuration, files, the
// view of a drawn mesh and the swap of ad media into a mesh's texture.

// Registers the engine's hooks with the ad manager.
void MeshAds_Install();
