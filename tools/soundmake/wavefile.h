#pragma once
// RIFF/WAVE files of 16-bit PCM.
#include <string>
#include <vector>

#include "base/types.h"

// The bytes of a wave file holding samples (interleaved when stereo).
std::string WaveFile_Bytes(const std::vector<i16>& samples, u32 rate, u32 channels);
// False when the file cannot be written.
bool WaveFile_Write(const std::string& path, const std::vector<i16>& samples, u32 rate, u32 channels);
