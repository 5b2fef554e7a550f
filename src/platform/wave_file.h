#pragma once
// A RIFF WAVE file in memory: its PCM format and the span of its samples,
// as the sound of the About box is stored. Every size read from the file is
// checked against the bytes there before it is used.

#include <cstdint>
#include <optional>
#include <span>

namespace platform
{

struct WaveFormat {
    int nChannels = 0;
    int nSampleRate = 0;
    // 8 (unsigned) or 16 (signed, little-endian).
    int nBitsPerSample = 0;
};

struct WaveData {
    WaveFormat format;
    // Interleaved frames, as the "data" chunk holds them.
    std::span<const std::uint8_t> samples;
};

// The format and samples of an uncompressed PCM wave of 8 or 16 bits; nothing
// for anything else (another magic, a chunk running past the end, a
// compressed format, no "data" chunk).
std::optional<WaveData> ParseWave(std::span<const std::uint8_t> bytes);

} // namespace platform
