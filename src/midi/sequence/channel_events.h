#pragma once
// The channel-message events: polyphonic key pressure, control change,
// program change, channel pressure and pitch bend. They share the channel
// byte (the status field keeps only the high nibble), up to two data bytes,
// the channel map of their track and running status when written.

#include "midi/sequence/midi_event.h"

#include <cstdint>

// What the channel-message classes (and the note and simple events) share.
class CChannelEvent : public CMidiEvent
{
public:

    // The player's word: port << 24 | data 2 << 16 | data 1 << 8 | status |
    // output channel, from the track's channel map.
    std::uint32_t GetPlayMessage(CMidiContext& ctx, int direction) const override;
    bool SetFromMessage(std::uint32_t message) override;
    bool ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta) override;
    // Writes with the output channel of the track's map and running status.
    bool WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                   std::int32_t& lastTime, std::int32_t shift, int verse) const override;
    std::uint16_t InsertCopy(CMidiContext& ctx, CMidiTrack& track, bool after,
                             std::uint16_t handle) const override;
    void OnInserted(CMidiContext& ctx, CMidiTrack& track) override;
    void OnRemoved(CMidiContext& ctx, CMidiTrack& track) override;
    int GetChannel() const final { return m_bChannel; }
    // The track's channel-map word for the channel; the channel itself
    // (port 0) for an event in no track.
    std::uint16_t GetChannelMapEntry(CMidiContext& ctx) const override;
    void SetChannel(CMidiContext& ctx, int channel) override;
    std::int32_t GetParam(CMidiContext& ctx, int column) const override;

    std::uint8_t GetData1() const { return m_bData1; }
    std::uint8_t GetData2() const { return m_bData2; }
    void SetData1(std::uint8_t value) { m_bData1 = value; }
    void SetData2(std::uint8_t value) { m_bData2 = value; }

protected:
    explicit CChannelEvent(std::uint8_t status, std::uint8_t data1 = 0, std::uint8_t data2 = 0)
        : CMidiEvent(status), m_bData1(data1), m_bData2(data2)
    {
    }

    // The data bytes after the status, told by the status itself rather
    // than a field of every event: one for program change and channel
    // pressure, none for the system statuses (CSimpleEvent), two for the
    // rest.
    int DataBytes() const
    {
        if (m_bStatus < 0x80 || m_bStatus >= 0xF0)
            return 0;
        return (m_bStatus & 0xE0) == 0xC0 ? 1 : 2;
    }

    // Whether a status read from a file belongs to this class.
    virtual bool AcceptsStatus(std::uint8_t status) const { return (status & 0xF0) == m_bStatus; }
    // ReadBody once the class accepted the status: a class that knows its
    // own statuses (the note, most of a file) asks without a virtual call.
    bool ReadAcceptedBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta);
    // The data bytes as they go into a file (0..127).
    virtual void WriteData(CMidiContext& ctx, CMidiFile& file) const;

    // Three bytes: the event's last four bytes hold them and, in a note,
    // its flags.
    std::uint8_t m_bChannel = 0;
    std::uint8_t m_bData1 = 0;
    std::uint8_t m_bData2 = 0;
};

class CPolyPressureEvent : public CMidiCopyable<CPolyPressureEvent, CChannelEvent>
{
public:
    CPolyPressureEvent() : CMidiCopyable(0xA0, 60, 0) {}
    bool MatchesFilter(std::uint32_t mask) const override;
    std::int32_t GetParam(CMidiContext& ctx, int column) const override;
};

class CControlEvent : public CMidiCopyable<CControlEvent, CChannelEvent>
{
public:
    CControlEvent() : CMidiCopyable(0xB0) {}
    CControlEvent(int channel, int controller, int value)
        : CMidiCopyable(0xB0, static_cast<std::uint8_t>(controller),
                        static_cast<std::uint8_t>(value))
    {
        m_bChannel = static_cast<std::uint8_t>(channel & 0x0F);
    }
    bool MatchesFilter(std::uint32_t mask) const override;
    bool IsController(int number) const override { return m_bData1 == number; }
    // A control change of the same controller on the same channel.
    bool IsSameKind(const CMidiEvent& other) const override;
    std::int32_t GetParam(CMidiContext& ctx, int column) const override;
};

class CProgramEvent : public CMidiCopyable<CProgramEvent, CChannelEvent>
{
public:
    CProgramEvent() : CMidiCopyable(0xC0) {}
    CProgramEvent(int channel, int program)
        : CMidiCopyable(0xC0, static_cast<std::uint8_t>(program))
    {
        m_bChannel = static_cast<std::uint8_t>(channel & 0x0F);
    }
    bool MatchesFilter(std::uint32_t mask) const override;
    // A program change on the same channel.
    bool IsSameKind(const CMidiEvent& other) const override;
    std::int32_t GetParam(CMidiContext& ctx, int column) const override;
    bool IsProgram() const override { return true; }
};

class CChannelPressureEvent : public CMidiCopyable<CChannelPressureEvent, CChannelEvent>
{
public:
    CChannelPressureEvent() : CMidiCopyable(0xD0) {}
    bool MatchesFilter(std::uint32_t mask) const override;
    std::int32_t GetParam(CMidiContext& ctx, int column) const override;
};

// Data 1 holds the low seven bits of the bend, data 2 the high seven.
class CPitchBendEvent : public CMidiCopyable<CPitchBendEvent, CChannelEvent>
{
public:
    CPitchBendEvent() : CMidiCopyable(0xE0) {}
    bool MatchesFilter(std::uint32_t mask) const override;
    // Column 5: data 1 + 128 x data 2 (0x2000 is the centre).
    std::int32_t GetParam(CMidiContext& ctx, int column) const override;
};
