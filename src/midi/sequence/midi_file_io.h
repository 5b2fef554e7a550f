#pragma once
// The byte level of Standard MIDI Files: a byte stream, the file object that
// the events read their bodies from and write them to (with the reader's
// running time, running status and pushed-back byte), and the primitives
// (big-endian words, variable-length numbers, status and data bytes). The
// primitives raise the CMidiObject::CmmioError family by value.

#include "midi/sequence/midi_object.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Where the bytes come from or go to.
class CMidiByteStream
{
public:
    virtual ~CMidiByteStream() = default;
    // Each returns the number of bytes transferred, fewer at the end or on
    // failure.
    virtual std::size_t Read(std::uint8_t* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const std::uint8_t* buffer, std::size_t count) = 0;
    // Bytes left to read; the maximum when the stream cannot tell.
    virtual std::uint64_t Remaining() const { return std::numeric_limits<std::uint64_t>::max(); }

protected:
    friend class CMidiFile;
    // A stream whose bytes lie in memory shows them here, so that the file
    // takes them without a call per byte (null for other streams).
    const std::uint8_t* m_pWindow = nullptr;
    std::size_t m_nWindowSize = 0;
    std::size_t m_nWindowPos = 0;
};

// A stream over bytes in memory: reads from the start, writes append. A write
// limit makes writes fail once that many bytes were written.
class CMemoryByteStream : public CMidiByteStream
{
public:
    CMemoryByteStream() = default;
    explicit CMemoryByteStream(std::vector<std::uint8_t> bytes) : m_aBytes(std::move(bytes)) {}

    std::size_t Read(std::uint8_t* buffer, std::size_t count) override;
    std::size_t Write(const std::uint8_t* buffer, std::size_t count) override;
    std::uint64_t Remaining() const override { return m_aBytes.size() - m_nReadPos; }

    void SetWriteLimit(std::size_t bytes) { m_nWriteLimit = bytes; }
    const std::vector<std::uint8_t>& Bytes() const { return m_aBytes; }

private:
    std::vector<std::uint8_t> m_aBytes;
    std::size_t m_nReadPos = 0;
    std::size_t m_nWritten = 0;
    std::size_t m_nWriteLimit = std::numeric_limits<std::size_t>::max();
};

// The file as the events see it. Reading state (running time, running status,
// pushed-back byte) lives here; whoever reads a file decides when to reset it.
class CMidiFile
{
public:
    static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

    explicit CMidiFile(CMidiByteStream& stream) : m_stream(stream) {}

    // Bounds reading to `bytes` more bytes (a chunk's end); reads past it
    // come up short.
    void SetReadLimit(std::uint64_t bytes)
    {
        m_nReadEnd = bytes < kNoLimit - m_nBytes ? m_nBytes + bytes : kNoLimit;
    }
    void ClearReadLimit() { m_nReadEnd = kNoLimit; }
    // Bytes that can still be read before the limit or the stream's end.
    std::uint64_t BytesLeft() const;

    // Raw transfers; both count what they moved. Reads deliver a waiting
    // pushed-back byte first.
    std::size_t Read(std::uint8_t* buffer, std::size_t count);
    std::size_t Write(const std::uint8_t* buffer, std::size_t count);
    // One byte, as Read; false at the end. A byte of a file in memory, the
    // reader's every byte, is taken here without a call.
    bool ReadByte(std::uint8_t& byte)
    {
        if (!m_bHasPushedByte && m_nBytes < m_nReadEnd &&
            m_stream.m_nWindowPos < m_stream.m_nWindowSize) {
            byte = m_stream.m_pWindow[m_stream.m_nWindowPos++];
            ++m_nBytes;
            return true;
        }
        return Read(&byte, 1) == 1;
    }

    // Bytes read or written so far.
    std::uint64_t GetByteCount() const { return m_nBytes; }

    // Forgets the running time, the running status and a pushed-back byte.
    void ResetReader();

    // Reader state.
    std::int32_t m_nRunningTime = 0;
    // The status that a data byte in status position continues: the last
    // channel status read (0 = none yet).
    std::uint8_t m_bRunningStatus = 0;
    bool m_bHasPushedByte = false;
    std::uint8_t m_bPushedByte = 0;
    std::uint32_t m_nEventsRead = 0;

private:
    // Bytes that can still be read before the limit.
    std::uint64_t readLimit() const
    {
        return m_nReadEnd == kNoLimit ? kNoLimit : m_nReadEnd - m_nBytes;
    }

    CMidiByteStream& m_stream;
    std::uint64_t m_nBytes = 0;
    // The byte count at which the read limit ends reading (kNoLimit: none):
    // a byte read costs no count of its own against the limit.
    std::uint64_t m_nReadEnd = kNoLimit;
};

// The primitives of every event body. Each raises CmmioError_NotRead or
// CmmioError_NotWrit (carrying the first byte concerned) when fewer bytes were
// transferred than asked.
void WriteMidiByte(CMidiFile& file, std::uint8_t byte);
void ReadMidiBytes(CMidiFile& file, std::uint8_t* buffer, std::size_t count);
void WriteMidiBytes(CMidiFile& file, const std::uint8_t* buffer, std::size_t count);

// Two bytes, high byte first.
std::uint16_t ReadBigEndianWord(CMidiFile& file);
int WriteBigEndianWord(CMidiFile& file, std::uint16_t value);

// The throws of the primitives below, out of their way: the primitives
// read every byte of a file, and their common path is a few instructions
// inlined into the event readers.
namespace midi_file_errors
{
[[noreturn]] void ThrowNotRead(std::uint64_t offset);
[[noreturn]] void ThrowBadData(std::uint8_t byte, std::uint64_t offset);
[[noreturn]] void ThrowBadStat(std::uint8_t byte, std::uint64_t offset);
} // namespace midi_file_errors

// A byte below 0x80: the pushed-back byte when one waits, else the next byte;
// CmmioError_BadData for a byte with bit 7 set.
inline std::uint8_t ReadDataByte(CMidiFile& file)
{
    if (file.m_bHasPushedByte) {
        file.m_bHasPushedByte = false;
        return file.m_bPushedByte;
    }
    std::uint8_t byte = 0;
    if (!file.ReadByte(byte))
        midi_file_errors::ThrowNotRead(file.GetByteCount());
    if ((byte & 0x80) != 0)
        midi_file_errors::ThrowBadData(byte, file.GetByteCount() - 1);
    return byte;
}

// A status byte. A byte below 0x80 is pushed back and the running status is
// returned instead (CmmioError_BadStat when there is none yet). Channel
// statuses (0x80..0xEF) become the running status; system, system exclusive
// and meta statuses leave it, since real files continue a channel's running
// status after a meta or system exclusive event. CmmioError_BadData when a
// pushed-back byte still waits.
inline std::uint8_t ReadStatusByte(CMidiFile& file)
{
    if (file.m_bHasPushedByte)
        midi_file_errors::ThrowBadData(file.m_bPushedByte, file.GetByteCount());
    std::uint8_t byte = 0;
    if (!file.ReadByte(byte))
        midi_file_errors::ThrowNotRead(file.GetByteCount());
    if ((byte & 0x80) != 0) {
        if (byte < 0xF0)
            file.m_bRunningStatus = byte;
        return byte;
    }
    file.m_bPushedByte = byte;
    file.m_bHasPushedByte = true;
    if (file.m_bRunningStatus < 0x80)
        midi_file_errors::ThrowBadStat(byte, file.GetByteCount() - 1);
    return file.m_bRunningStatus;
}

// 7 bits a byte, most significant group first, bit 7 on every byte but the
// last. Reading accepts any number of continuation bytes and keeps the low
// 32 bits; the first byte may be the pushed-back byte.
inline std::uint32_t ReadVarLen(CMidiFile& file)
{
    std::uint32_t value = 0;
    std::uint8_t byte = 0;
    do {
        if (!file.ReadByte(byte))
            midi_file_errors::ThrowNotRead(file.GetByteCount());
        value = value << 7 | (byte & 0x7F);
    } while ((byte & 0x80) != 0);
    return value;
}
// Writes at most four bytes: values above 0x0FFFFFFF are written as
// 0x0FFFFFFF, the largest a file can hold. Returns 1.
int WriteVarLen(CMidiFile& file, std::uint32_t value);

inline constexpr std::uint32_t kMaxVarLen = 0x0FFFFFFF;
