// The byte-level primitives: variable-length numbers, big-endian words, data
// and status bytes with running status, and the errors they raise, each at
// the exact boundary where the data ends.

#include "midi/sequence/midi_file_io.h"
#include "midi/sequence/smf_chunk.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

TEST(MidiFileIo, VariableLengthNumbersWritten)
{
    struct Row {
        const char* name;
        std::uint32_t value;
        Bytes bytes;
    };
    const Row rows[] = {
        {"zero", 0, {0x00}},
        {"one byte", 0x40, {0x40}},
        {"largest one byte", 0x7F, {0x7F}},
        {"two bytes", 0x80, {0x81, 0x00}},
        {"0x2000", 0x2000, {0xC0, 0x00}},
        {"largest two bytes", 0x3FFF, {0xFF, 0x7F}},
        {"three bytes", 0x4000, {0x81, 0x80, 0x00}},
        {"largest", 0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"beyond the largest is clamped", 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMemoryByteStream out;
        CMidiFile file(out);
        EXPECT_EQ(WriteVarLen(file, row.value), 1);
        EXPECT_EQ(out.Bytes(), row.bytes);
        EXPECT_EQ(file.GetByteCount(), row.bytes.size());

        CMemoryByteStream in(row.bytes);
        CMidiFile reader(in);
        EXPECT_EQ(ReadVarLen(reader), std::min<std::uint32_t>(row.value, kMaxVarLen));
    }
}

TEST(MidiFileIo, VariableLengthReadingKeepsLowBitsAndStopsAtTheEnd)
{
    // Five bytes: the low 32 bits survive.
    CMemoryByteStream in(Bytes{0x8F, 0xFF, 0xFF, 0xFF, 0x7F});
    CMidiFile file(in);
    EXPECT_EQ(ReadVarLen(file), 0xFFFFFFFFu);

    CMemoryByteStream cut(Bytes{0x81, 0x80});
    CMidiFile truncated(cut);
    EXPECT_THROW(ReadVarLen(truncated), CMidiObject::CmmioError_NotRead);
}

TEST(MidiFileIo, BigEndianWords)
{
    CMemoryByteStream out;
    CMidiFile file(out);
    EXPECT_EQ(WriteBigEndianWord(file, 0x1234), 2);
    EXPECT_EQ(out.Bytes(), (Bytes{0x12, 0x34}));

    CMemoryByteStream in(Bytes{0xE7, 0x28, 0x01});
    CMidiFile reader(in);
    EXPECT_EQ(ReadBigEndianWord(reader), 0xE728);
    EXPECT_THROW(ReadBigEndianWord(reader), CMidiObject::CmmioError_NotRead);
}

TEST(MidiFileIo, ShortWritesRaiseNotWrit)
{
    CMemoryByteStream out;
    out.SetWriteLimit(1);
    CMidiFile file(out);
    try {
        WriteBigEndianWord(file, 0xABCD);
        FAIL() << "no error";
    } catch (const CMidiObject::CmmioError_NotWrit& error) {
        EXPECT_EQ(error.GetByte(), 0xAB);
        EXPECT_EQ(error.GetOffset(), 0u);
    }
    EXPECT_THROW(WriteVarLen(file, 0x80), CMidiObject::CmmioError_NotWrit);
}

TEST(MidiFileIo, DataBytes)
{
    CMemoryByteStream in(Bytes{0x3C, 0x90});
    CMidiFile file(in);
    EXPECT_EQ(ReadDataByte(file), 0x3C);
    try {
        ReadDataByte(file);
        FAIL() << "no error";
    } catch (const CMidiObject::CmmioError_BadData& error) {
        EXPECT_EQ(error.GetByte(), 0x90);
        EXPECT_EQ(error.GetOffset(), 1u);
        EXPECT_NE(std::string(error.what()).find("0x90"), std::string::npos);
    }
    EXPECT_THROW(ReadDataByte(file), CMidiObject::CmmioError_NotRead);
}

TEST(MidiFileIo, RunningStatusPushesTheDataByteBack)
{
    CMemoryByteStream in(Bytes{0x93, 0x3C, 0x40, 0x3E, 0x41});
    CMidiFile file(in);
    EXPECT_EQ(ReadStatusByte(file), 0x93);
    EXPECT_EQ(ReadDataByte(file), 0x3C);
    EXPECT_EQ(ReadDataByte(file), 0x40);
    // A data byte in status position continues the last channel status.
    EXPECT_EQ(ReadStatusByte(file), 0x93);
    EXPECT_TRUE(file.m_bHasPushedByte);
    EXPECT_EQ(ReadDataByte(file), 0x3E);
    EXPECT_EQ(ReadDataByte(file), 0x41);
}

TEST(MidiFileIo, RunningStatusWithoutStatusIsBadStatAndTheByteWaits)
{
    CMemoryByteStream in(Bytes{0x05, 0x90});
    CMidiFile file(in);
    try {
        ReadStatusByte(file);
        FAIL() << "no error";
    } catch (const CMidiObject::CmmioError_BadStat& error) {
        EXPECT_EQ(error.GetByte(), 0x05);
        EXPECT_EQ(error.GetOffset(), 0u) << "the offset of the byte, not of the one after";
    }
    // The byte is read again as the next delta time.
    EXPECT_EQ(ReadVarLen(file), 5u);
    EXPECT_EQ(ReadStatusByte(file), 0x90);
}

TEST(MidiFileIo, StatusWhileAByteWaitsIsBadData)
{
    CMemoryByteStream in(Bytes{0x90, 0x3C, 0x3D});
    CMidiFile file(in);
    ReadStatusByte(file);
    ReadDataByte(file);
    ReadStatusByte(file); // running status, 0x3D waits
    EXPECT_THROW(ReadStatusByte(file), CMidiObject::CmmioError_BadData);
}

TEST(MidiFileIo, MetaAndSystemExclusiveDoNotEndChannelRunningStatus)
{
    struct Row {
        const char* name;
        std::uint8_t status;
    };
    for (const Row& row : {Row{"meta", 0xFF}, Row{"system exclusive", 0xF0}, Row{"escape", 0xF7},
                           Row{"realtime", 0xF8}}) {
        SCOPED_TRACE(row.name);
        CMemoryByteStream in(Bytes{0xB2, 0x07, row.status, 0x43});
        CMidiFile file(in);
        ReadStatusByte(file);
        ReadDataByte(file);
        EXPECT_EQ(ReadStatusByte(file), row.status);
        EXPECT_EQ(ReadStatusByte(file), 0xB2);
    }
}

TEST(MidiFileIo, TheReadLimitEndsTheDataAtAChunksEnd)
{
    CMemoryByteStream in(Bytes{1, 2, 3, 4, 5});
    CMidiFile file(in);
    file.SetReadLimit(3);
    EXPECT_EQ(file.BytesLeft(), 3u);
    std::uint8_t buffer[4];
    ReadMidiBytes(file, buffer, 2);
    EXPECT_EQ(file.BytesLeft(), 1u);
    EXPECT_THROW(ReadMidiBytes(file, buffer, 2), CMidiObject::CmmioError_NotRead);
    file.ClearReadLimit();
    EXPECT_EQ(file.BytesLeft(), 2u);
}

// A file in memory, whose bytes the reader takes one by one without a
// call, stops at the limit as any stream does: set after bytes were read,
// with a byte pushed back, cleared, and with bytes written on the way.
TEST(MidiFileIo, TheReadLimitHoldsByteByByteOverBytesInMemory)
{
    const Bytes bytes{0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    struct Case {
        const char* name;
        int before; // bytes read before the limit is set
        std::uint64_t limit;
        bool pushBack; // a data byte in status position waits at the limit
        int readable;  // bytes ReadByte then gives
    };
    const Case cases[] = {
        {"from the start", 0, 3, false, 3},
        {"set after two bytes", 2, 3, false, 3},
        {"no room left", 2, 0, false, 0},
        {"past the end", 4, 10, false, 2},
        {"the largest limit", 1, CMidiFile::kNoLimit - 1, false, 5},
        {"the waiting byte comes first and was charged already", 0, 2, true, 2},
    };
    for (const Case& c : cases) {
        CSpanByteStream stream(bytes);
        CMidiFile file(stream);
        std::uint8_t byte = 0;
        for (int i = 0; i < c.before; ++i)
            ASSERT_TRUE(file.ReadByte(byte)) << c.name;
        file.SetReadLimit(c.limit);
        if (c.pushBack) {
            file.m_bRunningStatus = 0x90;
            EXPECT_EQ(ReadStatusByte(file), 0x90) << c.name;
        }
        EXPECT_EQ(file.BytesLeft(), static_cast<std::uint64_t>(c.readable)) << c.name;
        Bytes read;
        while (file.ReadByte(byte))
            read.push_back(byte);
        // The waiting byte is the first byte past those read before.
        EXPECT_EQ(read, Bytes(bytes.begin() + c.before, bytes.begin() + c.before + c.readable))
            << c.name;
        EXPECT_EQ(file.BytesLeft(), 0u) << c.name;
        EXPECT_EQ(file.GetByteCount(), static_cast<std::uint64_t>(c.before + c.readable)) << c.name;
        file.ClearReadLimit();
        EXPECT_EQ(file.BytesLeft(), stream.Remaining()) << c.name;
    }
    // Bytes written count as bytes of the file, not against a read limit.
    CMemoryByteStream both(Bytes{1, 2, 3, 4});
    CMidiFile file(both);
    file.SetReadLimit(2);
    WriteMidiByte(file, 9);
    EXPECT_EQ(file.BytesLeft(), 2u);
    std::uint8_t buffer[2];
    ReadMidiBytes(file, buffer, 2);
    EXPECT_EQ(file.BytesLeft(), 0u);
    EXPECT_EQ(file.GetByteCount(), 3u);
}

TEST(MidiFileIo, ResetReaderForgetsRunningStatus)
{
    CMemoryByteStream in(Bytes{0x90, 0x3C});
    CMidiFile file(in);
    ReadStatusByte(file);
    file.ResetReader();
    EXPECT_THROW(ReadStatusByte(file), CMidiObject::CmmioError_BadStat);
}

} // namespace
