#pragma once
// Frame nodes: the engine's transform nodes.

// Rebuilds the shared name store without the texts of destroyed nodes.
void FrameNode_CompactNames();
