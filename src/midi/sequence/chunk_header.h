#pragma once
// The header of one chunk of a Standard MIDI File or of its RIFF wrapper, as
// the reader met it (or the writer made it):
//
//   offset size field
//   0      4    id, four characters ("MThd", "MTrk", "RIFF", "data")
//   4      4    size of the data: big-endian in a MIDI file, little-endian
//               in a RIFF file; held here as its true value
//   8      4    form type of a "RIFF" chunk ("RMID"); 0 for others
//
// The data offset is where the chunk's data starts in the file. A header of
// all zero means "none" (a song made in memory, a plain file).

#include <cstdint>
#include <string>

struct CChunkHeader {
    std::uint32_t dwId = 0;
    std::uint32_t dwSize = 0;
    std::uint32_t dwFormType = 0;
    std::uint32_t dwDataOffset = 0;
    std::uint32_t dwFlags = 0;

    bool IsEmpty() const { return dwId == 0 && dwSize == 0; }
    bool operator==(const CChunkHeader&) const = default;
};

// The id of four characters as the file holds them, first character in the
// low byte.
constexpr std::uint32_t MakeChunkId(const char (&id)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(id[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(id[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(id[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(id[3])) << 24;
}

inline constexpr std::uint32_t kChunkMThd = MakeChunkId("MThd");
inline constexpr std::uint32_t kChunkMTrk = MakeChunkId("MTrk");
inline constexpr std::uint32_t kChunkRiff = MakeChunkId("RIFF");
inline constexpr std::uint32_t kChunkRmid = MakeChunkId("RMID");
inline constexpr std::uint32_t kChunkData = MakeChunkId("data");

// The four characters of an id, bytes outside printable ASCII as '?'.
inline std::string ChunkIdText(std::uint32_t id)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(id >> (8 * i));
        text += c >= 32 && c < 127 ? c : '?';
    }
    return text;
}
