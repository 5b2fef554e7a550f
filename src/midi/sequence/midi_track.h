#pragma once
// CMidiTrack: one track of the song: its events in time order (the
// end-of-track event, when present, last), the channel bookkeeping that the
// events keep up to date, and the two track edits that note insertion needs
// (keeping an event in time order, resolving overlapping notes).

#include "midi/sequence/event_list.h"
#include "midi/sequence/midi_object.h"

#include <array>
#include <cstdint>

class CMidiTrack : public CMidiElement
{
public:
    static constexpr std::uint16_t kTempoTrack = 0x2;
    static constexpr std::uint16_t kSelected = 0x4;

    CMidiTrack();
    // Frees the events still in the list.
    ~CMidiTrack() override;
    CMidiTrack(const CMidiTrack&) = delete;
    CMidiTrack& operator=(const CMidiTrack&) = delete;

    std::size_t GetObjectSize() const override { return sizeof(CMidiTrack); }
    CMidiObject* Clone() const override { return nullptr; }
    void CopyFrom(CMidiObject* /*source*/, bool /*freeSource*/) override {}

    CEventList& GetEvents() { return m_Events; }
    const CEventList& GetEvents() const { return m_Events; }
    CMidiEvent* EventAt(std::uint16_t handle) const;
    CMidiEvent* GetHeadEvent() const;
    CMidiEvent* GetTailEvent() const;

    std::int8_t GetNumber() const { return m_nNumber; }
    void SetNumber(int number) { m_nNumber = static_cast<std::int8_t>(number); }
    int GetOrdinal() const { return m_nOrdinal; }
    void SetOrdinal(int ordinal) { m_nOrdinal = ordinal; }
    std::uint16_t GetFlags() const { return m_wFlags; }
    void SetFlags(std::uint16_t flags) { m_wFlags = flags; }
    bool IsSelectedTrack() const { return (m_wFlags & kSelected) != 0; }

    std::uint16_t m_wNameHandle = 0;
    std::uint16_t m_wInstrumentHandle = 0;
    std::int32_t m_nEndTime = 0;

    // Channel bookkeeping: bit c of the mask is set while channel c has
    // note-ons; the map gives each channel its output (port << 4 | channel).
    std::uint32_t GetChannelMask() const { return m_dwChannelMask; }
    std::uint16_t GetChannelMapEntry(int channel) const { return m_awChannelMap[channel & 0x0F]; }
    void SetChannelMapEntry(int channel, std::uint16_t entry)
    {
        m_awChannelMap[channel & 0x0F] = entry;
    }
    std::uint32_t GetUseCount(int channel) const { return m_adwUseCount[channel & 0x0F]; }
    std::uint8_t GetEditedCount(int channel) const { return m_abEditedCount[channel & 0x0F]; }
    // One more note-on on the channel (`edited`: it came from editing an
    // event's channel). Keeps the track's, the document's and the sequence's
    // counts and masks, and tells the console of a channel's first use.
    void CountChannelUse(CMidiContext& ctx, int channel, bool edited);
    // One note-on fewer; tells the console when the channel falls unused.
    void UncountChannelUse(CMidiContext& ctx, int channel, bool edited);
    // Forgets the channel counts, as at the start of reading a track chunk.
    void ClearChannelCounts();

    // Removes every event from the tail; each leaves the selection first and
    // is then freed.
    void RemoveAllEvents(CMidiContext& ctx);

    // Moves the event at `handle` to its place in time order after its time
    // changed, keeping the end-of-track event last. An event moving forward
    // goes before other events of its tick, one moving backward after them.
    // Returns true when it moved.
    bool ResortEvent(CMidiContext& ctx, std::uint16_t handle);

    // Resolves overlaps of the note whose on-event is at `handle` with the
    // other notes of its pitch and channel, while the overlap switch is off.
    // Returns 22 when the note itself was removed, 19 when other notes
    // changed, 0 otherwise.
    int ResolveNoteOverlaps(CMidiContext& ctx, std::uint16_t handle);

private:
    CEventList m_Events;
    std::int8_t m_nNumber = 0;
    int m_nOrdinal = 0;
    std::uint16_t m_wFlags = 0;
    std::uint32_t m_dwChannelMask = 0;
    std::array<std::uint16_t, 16> m_awChannelMap{};
    std::array<std::uint32_t, 16> m_adwUseCount{};
    std::array<std::uint8_t, 16> m_abEditedCount{};
};
