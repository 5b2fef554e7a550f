/*
 * Moves bytes between MIDI event code and a byte stream, and turns short transfers into
 * exceptions. The word, byte and variable-length functions go through ReadMidiBytes and
 * WriteMidiBytes, which call the file object's raw Read and Write and throw when fewer bytes moved
 * than asked. The file object keeps one byte count for both directions; the read limit is an
 * absolute position on that count, so reads and writes both have to keep the two in step.
 */
#include "midi/sequence/midi_file_io.h"

#include <algorithm>
#include <cstring>

std::size_t CMemoryByteStream::Read(std::uint8_t* buffer, std::size_t count)
{
    const std::size_t n = std::min(count, m_aBytes.size() - m_nReadPos);
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (n != 0)
        std::memcpy(buffer, m_aBytes.data() + m_nReadPos, n);
    m_nReadPos += n;
    return n;
}

std::size_t CMemoryByteStream::Write(const std::uint8_t* buffer, std::size_t count)
{
    // Bytes that still fit are stored before the short count is returned: with a limit of 10 and 8
    // written, a 5-byte write appends 2.
    const std::size_t n = std::min(count, m_nWriteLimit - m_nWritten);
    m_aBytes.insert(m_aBytes.end(), buffer, buffer + n);
    m_nWritten += n;
    return n;
}

std::uint64_t CMidiFile::BytesLeft() const
{
    // A pushed-back byte has already left the stream and been counted, so neither bound below
    // includes it.
    const std::uint64_t pushed = m_bHasPushedByte ? 1 : 0;
    return std::min(readLimit(), m_stream.Remaining()) + pushed;
}

std::size_t CMidiFile::Read(std::uint8_t* buffer, std::size_t count)
{
    std::size_t done = 0;
    if (count != 0 && m_bHasPushedByte) {
        // The pushed-back byte was counted and charged to the limit when it
        // was first read.
        buffer[0] = m_bPushedByte;
        m_bHasPushedByte = false;
        done = 1;
    }
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(count - done, readLimit()));
    std::size_t n = 0;
    if (m_stream.m_pWindow != nullptr) {
        n = std::min(wanted, m_stream.m_nWindowSize - m_stream.m_nWindowPos);
        const std::uint8_t* from = m_stream.m_pWindow + m_stream.m_nWindowPos;
        if (n == 1)
            buffer[done] = *from;
        else if (n != 0)
            std::memcpy(buffer + done, from, n);
        m_stream.m_nWindowPos += n;
    } else if (wanted != 0) {
        n = m_stream.Read(buffer + done, wanted);
    }
    m_nBytes += n;
    return done + n;
}

std::size_t CMidiFile::Write(const std::uint8_t* buffer, std::size_t count)
{
    const std::size_t n = m_stream.Write(buffer, count);
    m_nBytes += n;
    // Bytes written are not read: a read limit keeps its bytes.
    if (m_nReadEnd != kNoLimit)
        m_nReadEnd = n < kNoLimit - m_nReadEnd ? m_nReadEnd + n : kNoLimit;
    return n;
}

void CMidiFile::ResetReader()
{
    // The byte count, read limit and event count stay, and a dropped pushed-back byte is not
    // returned to the stream.
    m_nRunningTime = 0;
    m_bRunningStatus = 0;
    m_bHasPushedByte = false;
    m_bPushedByte = 0;
}

void WriteMidiByte(CMidiFile& file, std::uint8_t byte)
{
    WriteMidiBytes(file, &byte, 1);
}

void ReadMidiBytes(CMidiFile& file, std::uint8_t* buffer, std::size_t count)
{
    // Taken before the transfer, so the error reports where the block started.
    const std::uint64_t offset = file.GetByteCount();
    const std::size_t n = file.Read(buffer, count);
    if (n < count)
        throw CMidiObject::CmmioError_NotRead(n != 0 ? buffer[0] : 0, offset);
}

void WriteMidiBytes(CMidiFile& file, const std::uint8_t* buffer, std::size_t count)
{
    const std::uint64_t offset = file.GetByteCount();
    const std::size_t n = file.Write(buffer, count);
    if (n < count)
        throw CMidiObject::CmmioError_NotWrit(count != 0 ? buffer[0] : 0, offset);
}

std::uint16_t ReadBigEndianWord(CMidiFile& file)
{
    std::uint8_t bytes[2];
    ReadMidiBytes(file, bytes, 2);
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

int WriteBigEndianWord(CMidiFile& file, std::uint16_t value)
{
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value)};
    WriteMidiBytes(file, bytes, 2);
    return 2;
}

namespace midi_file_errors
{

void ThrowNotRead(std::uint64_t offset)
{
    throw CMidiObject::CmmioError_NotRead(0, offset);
}

void ThrowBadData(std::uint8_t byte, std::uint64_t offset)
{
    throw CMidiObject::CmmioError_BadData(byte, offset);
}

void ThrowBadStat(std::uint8_t byte, std::uint64_t offset)
{
    throw CMidiObject::CmmioError_BadStat(byte, offset);
}

} // namespace midi_file_errors

int WriteVarLen(CMidiFile& file, std::uint32_t value)
{
    // Capping at 28 bits keeps the loop within four 7-bit groups; a fifth would land before the
    // array.
    if (value > kMaxVarLen)
        value = kMaxVarLen;
    std::uint8_t bytes[4];
    int n = 0;
    bytes[3] = static_cast<std::uint8_t>(value & 0x7F);
    n = 1;
    // Fills the array from the back: 200 puts 0x48 in bytes[3], then 0x81 in bytes[2], and the two
    // go out as 81 48.
    while ((value >>= 7) != 0) {
        bytes[3 - n] = static_cast<std::uint8_t>(0x80 | (value & 0x7F));
        ++n;
    }
    WriteMidiBytes(file, bytes + 4 - n, static_cast<std::size_t>(n));
    return 1;
}
