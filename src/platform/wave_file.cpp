/*
 * Walks the chunks of a RIFF file held in memory and returns its PCM format with a view of its
 * samples. ParseWave checks the 12-byte header, then steps from chunk to chunk, keeping the last
 * "fmt " and "data" it meets, in either order. The samples point into the caller's bytes, which
 * must therefore outlive the result.
 */
#include "platform/wave_file.h"

#include <cstring>

namespace platform
{

namespace
{

constexpr std::size_t kRiffHeader = 12;
constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kFormatSize = 16;
constexpr std::uint16_t kFormatPcm = 1;
constexpr int kMaxChannels = 8;

std::uint32_t u32(const std::uint8_t* p)
{
    // Each byte is widened first, because a plain int shifted left by 24 could reach the sign bit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t u16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

bool tagIs(const std::uint8_t* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

} // namespace

std::optional<WaveData> ParseWave(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kRiffHeader || !tagIs(bytes.data(), "RIFF") || !tagIs(bytes.data() + 8, "WAVE"))
        return std::nullopt;
    std::optional<WaveFormat> format;
    std::optional<std::span<const std::uint8_t>> samples;
    std::size_t at = kRiffHeader;
    // `at` never passes the end, so this unsigned subtraction cannot wrap; the check before the
    // step below keeps it so.
    while (bytes.size() - at >= kChunkHeader) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t size = u32(chunk + 4);
        const std::size_t left = bytes.size() - at - kChunkHeader;
        if (size > left)
            return std::nullopt;
        const std::uint8_t* body = chunk + kChunkHeader;
        if (tagIs(chunk, "fmt ")) {
            if (size < kFormatSize || u16(body) != kFormatPcm)
                return std::nullopt;
            WaveFormat f;
            f.nChannels = u16(body + 2);
            f.nSampleRate = static_cast<int>(u32(body + 4));
            f.nBitsPerSample = u16(body + 14);
            if (f.nChannels < 1 || f.nChannels > kMaxChannels || f.nSampleRate <= 0 ||
                (f.nBitsPerSample != 8 && f.nBitsPerSample != 16))
                return std::nullopt;
            format = f;
        } else if (tagIs(chunk, "data")) {
            samples = std::span<const std::uint8_t>(body, size);
        }
        // Chunks are padded to an even size.
        const std::size_t next = kChunkHeader + size + (size & 1u);
        // A last chunk of odd size may lack its pad byte: size 5 gives 8 + 5 + 1 = 14 with 13
        // bytes left, which ends the walk but keeps the chunk.
        if (next > bytes.size() - at)
            break;
        at += next;
    }
    if (!format || !samples)
        return std::nullopt;
    const std::size_t frame = static_cast<std::size_t>(format->nChannels) * (format->nBitsPerSample / 8);
    // Drops an incomplete last frame: 16-bit stereo has 4-byte frames, so 10 bytes become 8.
    WaveData data{*format, samples->first(samples->size() - samples->size() % frame)};
    return data;
}

} // namespace platform
