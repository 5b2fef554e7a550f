/*
 * Reads and writes chunk headers in memory and hands finished bytes to the platform for replacing
 * a file. A reader enters a chunk, takes its bounds from DataEnd and seeks there for the next one;
 * a writer constructs a CChunkWriter, appends data to the same vector, then calls End to patch the
 * size. Short input gives an empty result and leaves the position where it was.
 */
#include "midi/sequence/smf_chunk.h"

#include "platform/replacement_file.h"

#include <algorithm>
#include <cstring>

namespace
{

// Each byte is widened before shifting, since a byte promoted to int could overflow when shifted
// by 24.
std::uint32_t word32(const std::uint8_t* p, bool littleEndian)
{
    if (littleEndian)
        return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
               std::uint32_t{p[3]} << 24;
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

} // namespace

// Returns fewer bytes than asked at the end of the window, and 0 once it is used up.
std::size_t CSpanByteStream::Read(std::uint8_t* buffer, std::size_t count)
{
    const std::size_t n = std::min(count, m_nWindowSize - m_nWindowPos);
    if (n != 0)
        std::memcpy(buffer, m_pWindow + m_nWindowPos, n);
    m_nWindowPos += n;
    return n;
}

std::optional<std::uint32_t> CChunkCursor::ReadWord32(bool littleEndian)
{
    if (Remaining() < 4)
        return std::nullopt;
    const std::uint32_t value = word32(m_bytes.data() + m_nPos, littleEndian);
    m_nPos += 4;
    return value;
}

std::optional<CChunkHeader> CChunkCursor::EnterChunk(bool littleEndian)
{
    if (Remaining() < 8)
        return std::nullopt;
    CChunkHeader chunk;
    // The id is read low byte first whatever the size's order, matching how CChunkWriter stores
    // it.
    chunk.dwId = word32(m_bytes.data() + m_nPos, true);
    chunk.dwSize = word32(m_bytes.data() + m_nPos + 4, littleEndian);
    m_nPos += 8;
    chunk.dwDataOffset = static_cast<std::uint32_t>(m_nPos);
    return chunk;
}

std::size_t CChunkCursor::DataEnd(const CChunkHeader& chunk) const
{
    // A 32-bit sum could wrap: offset 8 plus size 0xFFFFFFFF would give 7, an end before the data.
    const std::uint64_t end = std::uint64_t{chunk.dwDataOffset} + chunk.dwSize;
    return end < m_nEnd ? static_cast<std::size_t>(end) : m_nEnd;
}

// Overwrites four bytes that must already exist; the vector is not grown.
void PutWord32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value,
               bool littleEndian)
{
    for (int i = 0; i < 4; ++i) {
        const int shift = littleEndian ? 8 * i : 24 - 8 * i;
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> shift);
    }
}

CChunkWriter::CChunkWriter(std::vector<std::uint8_t>& out, std::uint32_t id, bool littleEndian)
    : m_out(out), m_bLittleEndian(littleEndian)
{
    for (int i = 0; i < 4; ++i)
        m_out.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    // An offset, not a pointer, because appending data may move the vector's storage.
    m_nSizeAt = m_out.size();
    m_out.insert(m_out.end(), 4, 0);
}

std::uint32_t CChunkWriter::End()
{
    // The 4 skips the size field itself: a header at 0 and ten data bytes give 18 - 4 - 4 = 10.
    const auto size = static_cast<std::uint32_t>(m_out.size() - m_nSizeAt - 4);
    PutWord32(m_out, m_nSizeAt, size, m_bLittleEndian);
    return size;
}

platform::CServiceSlot<MidiFileWriteFailure>& MidiFileWriteFailureSlot()
{
    static platform::CServiceSlot<MidiFileWriteFailure> slot;
    return slot;
}

void SetMidiFileWriteFailure(MidiFileWriteFailure shouldFail)
{
    MidiFileWriteFailureSlot().Set(shouldFail);
}

bool WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                        std::string* error)
{
    // A refusal returns before the platform call, leaving `error` unset.
    const MidiFileWriteFailure refuse = MidiFileWriteFailureSlot().Installed();
    if (path.empty() || (refuse != nullptr && refuse(path)))
        return false;
    return platform::ReplaceFileContents(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}
