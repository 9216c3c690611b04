/*
 * Builds a complete wave file in memory, header first and then the samples, and writes it in one
 * go. All numbers are stored low byte first, as RIFF requires.
 */
#include "tools/soundmake/wavefile.h"

#include <fstream>

#include "base/endian.h"

namespace {

void Append32(std::string& out, u32 value) {
    char bytes[4];
    LE_WriteU32(bytes, value);
    out.append(bytes, 4);
}

void Append16(std::string& out, u16 value) {
    char bytes[2];
    LE_WriteU16(bytes, value);
    out.append(bytes, 2);
}

}  // namespace

std::string WaveFile_Bytes(const std::vector<i16>& samples, u32 rate, u32 channels) {
    const u32 dataBytes = static_cast<u32>(samples.size() * 2);
    std::string out = "RIFF";
    // Counts everything after this field: "WAVE", the 8 + 16 bytes of the format chunk, the data
    // chunk's 8-byte header and the samples. 11025 samples give 36 + 22050 = 22086.
    Append32(out, 4 + 8 + 16 + 8 + dataBytes);
    out += "WAVEfmt ";
    Append32(out, 16);
    Append16(out, 1);  // PCM
    Append16(out, static_cast<u16>(channels));
    Append32(out, rate);
    // Bytes a second: 44100 for mono at 22050.
    Append32(out, rate * channels * 2);
    Append16(out, static_cast<u16>(channels * 2));
    Append16(out, 16);
    out += "data";
    Append32(out, dataBytes);
    for (i16 sample : samples) Append16(out, static_cast<u16>(sample));
    return out;
}

bool WaveFile_Write(const std::string& path, const std::vector<i16>& samples, u32 rate, u32 channels) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = WaveFile_Bytes(samples, rate, channels);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing first lets the result include errors from the final flush.
    file.close();
    return static_cast<bool>(file);
}
