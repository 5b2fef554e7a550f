#pragma once
// CMidiDataEvent: what system exclusive and meta events share: the data
// bytes each owns (up to four inline, more on the heap; event_data.h), the
// data accessors, and copies that take the data with them.

#include "midi/sequence/event_data.h"
#include "midi/sequence/midi_event.h"

#include <cstdint>

class CMidiFile;

class CMidiDataEvent : public CMidiEvent
{
public:
    bool AllocateData(std::uint32_t length) override { return m_Data.AllocateHeap(length); }
    // The length when the data is on the heap, else 0.
    std::uint32_t GetDataLength() const override { return m_Data.HasHeap() ? m_Data.Length() : 0; }
    std::uint8_t* GetData() const override { return m_Data.Heap(); }
    void FreeData() override { m_Data.Free(); }
    const std::uint8_t* GetDataBlock() const override { return m_Data.Block(); }

    std::uint32_t GetLength() const { return m_Data.Length(); }
    // Copies `length` bytes in; false, and no data, when memory runs out.
    bool SetBytes(const std::uint8_t* bytes, std::uint32_t length)
    {
        return m_Data.Assign(bytes, length);
    }

protected:
    explicit CMidiDataEvent(std::uint8_t status) : CMidiEvent(status) {}
    // Reads `length` data bytes of a body. False, without data, when the
    // chunk holds fewer; the read errors of the file primitives pass through
    // (the data is then freed), and memory for the bytes running out throws
    // std::bad_alloc, which the file reader turns into its message.
    bool ReadData(CMidiFile& file, std::uint32_t length);
    // A copy owns a copy of the data; both throw std::bad_alloc when that
    // cannot be had, and the assignment then changes nothing.
    CMidiDataEvent(const CMidiDataEvent& other) = default;
    CMidiDataEvent& operator=(const CMidiDataEvent& other);

    CMidiEventData m_Data;
};
