#pragma once
// The system message events: system exclusive (0xF0, and the 0xF7 escape
// that carries arbitrary bytes), MIDI time code quarter frame (0xF1), song
// position pointer (0xF2), song select (0xF3), and every other system or
// realtime status without data (0xF6, 0xF8..0xFE). None of them plays.

#include "midi/sequence/channel_events.h"
#include "midi/sequence/event_data.h"
#include "midi/sequence/midi_event.h"

#include <cstdint>

class CSysExEvent : public CMidiEvent
{
public:
    // 0xF0 for a system exclusive message, 0xF7 for an escape.
    explicit CSysExEvent(std::uint8_t status = 0xF0) : CMidiEvent(status) {}
    CSysExEvent& operator=(const CSysExEvent&) = delete;

    std::size_t GetObjectSize() const override { return sizeof(CSysExEvent); }
    // The clone owns its own copy of the data; null when that copy fails.
    CMidiObject* Clone() const override;
    // Copies the data first; when that fails nothing changes.
    void CopyFrom(CMidiObject* source, bool freeSource) override;

    std::uint32_t GetPlayMessage(CMidiContext& /*ctx*/, int /*direction*/) const override
    {
        return 0;
    }
    bool SetFromMessage(std::uint32_t /*message*/) override { return false; }
    // Status 0xF0 or 0xF7, a variable-length count, then that many bytes. A
    // count beyond the bytes left in the chunk is refused before anything
    // is allocated.
    bool ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta) override;
    // Status (always written), count, data.
    bool WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                   std::int32_t& lastTime, std::int32_t shift, int verse) const override;
    bool MatchesFilter(std::uint32_t mask) const override { return (mask >> kFilterSysEx) & 1; }

    bool AllocateData(std::uint32_t length) override { return m_Data.AllocateHeap(length); }
    // The length when the data is on the heap, else 0.
    std::uint32_t GetDataLength() const override { return m_Data.HasHeap() ? m_Data.Length() : 0; }
    std::uint8_t* GetData() const override { return m_Data.Heap(); }
    void FreeData() override { m_Data.Free(); }
    const std::uint8_t* GetDataBlock() const override { return m_Data.Block(); }

    std::uint32_t GetLength() const { return m_Data.Length(); }
    bool SetBytes(const std::uint8_t* bytes, std::uint32_t length)
    {
        return m_Data.Assign(bytes, length);
    }

private:
    // Copies the event fields only; Clone adds the data.
    CSysExEvent(const CSysExEvent& other) : CMidiEvent(other) {}

    CMidiEventData m_Data;
};

class CTimeCodeEvent : public CMidiEvent
{
public:
    CTimeCodeEvent() : CMidiEvent(0xF1) {}
    std::size_t GetObjectSize() const override { return sizeof(CTimeCodeEvent); }
    CMidiObject* Clone() const override { return CloneEvent(*this); }
    void CopyFrom(CMidiObject* source, bool freeSource) override
    {
        CopyMidiRecord(*this, source, freeSource);
    }
    std::uint32_t GetPlayMessage(CMidiContext& /*ctx*/, int /*direction*/) const override
    {
        return 0;
    }
    bool SetFromMessage(std::uint32_t /*message*/) override { return false; }
    bool ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta) override;
    bool WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                   std::int32_t& lastTime, std::int32_t shift, int verse) const override;

    std::uint8_t m_bType = 0;  // high nibble of the data byte
    std::uint8_t m_bValue = 0; // low nibble
};

class CSongPositionEvent : public CMidiEvent
{
public:
    CSongPositionEvent() : CMidiEvent(0xF2) {}
    std::size_t GetObjectSize() const override { return sizeof(CSongPositionEvent); }
    CMidiObject* Clone() const override { return CloneEvent(*this); }
    void CopyFrom(CMidiObject* source, bool freeSource) override
    {
        CopyMidiRecord(*this, source, freeSource);
    }
    std::uint32_t GetPlayMessage(CMidiContext& /*ctx*/, int /*direction*/) const override
    {
        return 0;
    }
    bool SetFromMessage(std::uint32_t /*message*/) override { return false; }
    bool ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta) override;
    bool WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                   std::int32_t& lastTime, std::int32_t shift, int verse) const override;

    std::uint8_t m_bLsb = 0;
    std::uint8_t m_bMsb = 0;
};

class CSongSelectEvent : public CMidiEvent
{
public:
    CSongSelectEvent() : CMidiEvent(0xF3) {}
    std::size_t GetObjectSize() const override { return sizeof(CSongSelectEvent); }
    CMidiObject* Clone() const override { return CloneEvent(*this); }
    void CopyFrom(CMidiObject* source, bool freeSource) override
    {
        CopyMidiRecord(*this, source, freeSource);
    }
    std::uint32_t GetPlayMessage(CMidiContext& /*ctx*/, int /*direction*/) const override
    {
        return 0;
    }
    bool SetFromMessage(std::uint32_t /*message*/) override { return false; }
    bool ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta) override;
    bool WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                   std::int32_t& lastTime, std::int32_t shift, int verse) const override;

    std::uint8_t m_bSong = 0;
};

// Every other system or realtime status: a channel byte (0) and no data.
class CSimpleEvent : public CChannelEvent
{
public:
    CSimpleEvent() : CChannelEvent(0, 0) {}
    std::size_t GetObjectSize() const override { return sizeof(CSimpleEvent); }
    CMidiObject* Clone() const override { return CloneEvent(*this); }
    void CopyFrom(CMidiObject* source, bool freeSource) override
    {
        CopyMidiRecord(*this, source, freeSource);
    }
    std::uint32_t GetPlayMessage(CMidiContext& /*ctx*/, int /*direction*/) const override
    {
        return 0;
    }
    bool SetFromMessage(std::uint32_t /*message*/) override { return false; }
    // Statuses 0xF6 and 0xF8..0xFE; 0xF4 and 0xF5 (undefined) are refused.
    bool ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta) override;
    bool WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                   std::int32_t& lastTime, std::int32_t shift, int verse) const override;
    bool MatchesFilter(std::uint32_t mask) const override { return (mask >> kFilterOther) & 1; }
};

// A new event of the class that reads a body of `status` (the status read
// from a file): notes for 0x80 and 0x90, the channel classes for 0xA0..0xE0,
// system exclusive for 0xF0 and 0xF7, the system classes, meta for 0xFF, and
// the simple event for the rest. Null when memory runs out.
CMidiEvent* NewEventForStatus(std::uint8_t status);
