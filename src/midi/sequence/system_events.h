#pragma once
// The system message events: system exclusive (0xF0, and the 0xF7 escape
// that carries arbitrary bytes), MIDI time code quarter frame (0xF1), song
// position pointer (0xF2), song select (0xF3), and every other system or
// realtime status without data (0xF6, 0xF8..0xFE). None of them plays.

#include "midi/sequence/channel_events.h"
#include "midi/sequence/data_event.h"
#include "midi/sequence/midi_event.h"

#include <cstdint>

class CSysExEvent : public CMidiCopyable<CSysExEvent, CMidiDataEvent>
{
public:
    // 0xF0 for a system exclusive message, 0xF7 for an escape.
    explicit CSysExEvent(std::uint8_t status = 0xF0) : CMidiCopyable(status) {}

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
};

class CTimeCodeEvent : public CMidiCopyable<CTimeCodeEvent, CMidiEvent>
{
public:
    CTimeCodeEvent() : CMidiCopyable(0xF1) {}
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

class CSongPositionEvent : public CMidiCopyable<CSongPositionEvent, CMidiEvent>
{
public:
    CSongPositionEvent() : CMidiCopyable(0xF2) {}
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

class CSongSelectEvent : public CMidiCopyable<CSongSelectEvent, CMidiEvent>
{
public:
    CSongSelectEvent() : CMidiCopyable(0xF3) {}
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
class CSimpleEvent : public CMidiCopyable<CSimpleEvent, CChannelEvent>
{
public:
    CSimpleEvent() : CMidiCopyable(0) {}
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
CMidiEventPtr NewEventForStatus(std::uint8_t status);
