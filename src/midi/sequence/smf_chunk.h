#pragma once
// The chunk level of MIDI files, our own small reader and writer in place of
// a platform's RIFF functions: a stream and a cursor over the bytes of a
// file held in memory, chunk headers read with every size checked against
// the bytes that remain, chunks written with their sizes patched afterwards,
// and the file written through a temporary file beside the target that is
// renamed into place. (The reader takes the file whole through the
// platform's input file, platform/input_file.h.)
//
// A Standard MIDI File stores chunk sizes big-endian; a RIFF file (and the
// "data" chunk that wraps a MIDI file in a RIFF "RMID" form) little-endian.

#include "midi/sequence/chunk_header.h"
#include "midi/sequence/midi_file_io.h"
#include "platform/service_slot.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Reads from a span of bytes that outlives it.
class CSpanByteStream : public CMidiByteStream
{
public:
    explicit CSpanByteStream(std::span<const std::uint8_t> bytes)
    {
        m_pWindow = bytes.data();
        m_nWindowSize = bytes.size();
    }

    std::size_t Read(std::uint8_t* buffer, std::size_t count) override;
    std::size_t Write(const std::uint8_t* /*buffer*/, std::size_t /*count*/) override { return 0; }
    std::uint64_t Remaining() const override { return m_nWindowSize - m_nWindowPos; }

    std::size_t GetPosition() const { return m_nWindowPos; }
    // Moves to `pos`, clamped to the end.
    void Seek(std::size_t pos) { m_nWindowPos = pos < m_nWindowSize ? pos : m_nWindowSize; }
};

// Chunk headers over a span. Invariant: the position never passes the end.
class CChunkCursor
{
public:
    explicit CChunkCursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t GetPosition() const { return m_nPos; }
    std::size_t GetEnd() const { return m_nEnd; }
    std::size_t Remaining() const { return m_nEnd - m_nPos; }
    void Seek(std::size_t pos) { m_nPos = pos < m_nEnd ? pos : m_nEnd; }
    // Bounds the cursor to `end` (a container chunk's end), clamped to the
    // bytes there are.
    void SetEnd(std::size_t end) { m_nEnd = end < m_bytes.size() ? end : m_bytes.size(); }

    // The header of the chunk at the position (its data offset filled in),
    // and the position moves to its data; none when fewer than 8 bytes
    // remain. `littleEndian` selects the RIFF byte order of the size.
    std::optional<CChunkHeader> EnterChunk(bool littleEndian);
    // A 32-bit value in the given order at the position; none when fewer than
    // 4 bytes remain.
    std::optional<std::uint32_t> ReadWord32(bool littleEndian);
    // The data end of `chunk`, clamped to the cursor's end: a size that runs
    // past the bytes there are ends where they end.
    std::size_t DataEnd(const CChunkHeader& chunk) const;

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_nPos = 0;
    std::size_t m_nEnd = m_bytes.size();
};

// Writes a chunk into a byte vector: Begin puts the id and a zero size and
// End patches the size (big-endian for MIDI chunks, little-endian for RIFF
// ones) once the data is written.
class CChunkWriter
{
public:
    CChunkWriter(std::vector<std::uint8_t>& out, std::uint32_t id, bool littleEndian);
    // The size of the data written since the header; patched in place.
    std::uint32_t End();

private:
    std::vector<std::uint8_t>& m_out;
    std::size_t m_nSizeAt;
    bool m_bLittleEndian;
};

void PutWord32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value,
               bool littleEndian);

// Writes `bytes` to a new temporary file beside `path`, flushes it and
// renames it over `path`. False (and `path` untouched, the temporary file
// removed, the reason in `error` when the system gave one) when any step
// fails.
bool WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                        std::string* error);

// Test seam: while set, WriteFileReplacing asks it before writing and fails
// when it answers true (as a full disk would). Pass an empty function to
// clear it.
using MidiFileWriteFailure = bool (*)(const std::string& path);
void SetMidiFileWriteFailure(MidiFileWriteFailure shouldFail);
platform::CServiceSlot<MidiFileWriteFailure>& MidiFileWriteFailureSlot();
