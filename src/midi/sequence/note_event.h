#pragma once
// CNoteEvent: one note-on or note-off. Every note of a track is a pair of
// events that point at each other; the pair is made when a note is inserted,
// or, when a file is read, when the note-off finds its note-on. Several pairs
// of one pitch can form a tie chain (one sounding note), joined at a tick
// where a tied note-off meets a tied note-on.
//
// A file's notes are most of a large song (a million of them), so a note
// holds only what every note needs: 32 bytes. Its partner is named by its
// handle in the note's track (both halves of a note always lie in one
// track), kept in the top bits of the parent's word (parent_link.h), and
// found through the context. The notes that the voices of a score make
// (CVoiceNoteEvent) add their voice, the velocity the score asks for and the
// accent's percentage.

#include "midi/sequence/channel_events.h"

#include <cstdint>
#include <span>

class CNoteEvent : public CMidiCopyable<CNoteEvent, CChannelEvent>
{
public:
    static constexpr std::uint8_t kFlagOn = 0x01;
    static constexpr std::uint8_t kFlagTied = 0x02;
    static constexpr std::uint8_t kFlagAccented = 0x04;
    static constexpr std::uint8_t kFlagFixedVelocity = 0x08;
    static constexpr int kFixedVelocity = 110;
    // The base velocity of a note that no score made: what a velocity ramp
    // taken back gives it.
    static constexpr int kDefaultBaseVelocity = 120;

    // The reader's note: status 0x90, pitch 60, velocity and base velocity
    // 120, source id 255.
    CNoteEvent();
    // A note-on or note-off of source 255, velocity 120.
    explicit CNoteEvent(bool on);

    // With a negative flag and a partner, the partner's handle.
    std::uint16_t GetHandle(int flag) const final;
    // Port << 24 | velocity << 16 | pitch << 8 | status | output channel; at
    // a tie junction pitch 0, so that the chain sounds as one note.
    std::uint32_t GetPlayMessage(CMidiContext& ctx, int direction) const final;
    bool SetFromMessage(std::uint32_t message) final;
    // Selects the note, its partner and the rest of its tie chain.
    void Select(CMidiContext& ctx, bool on, bool notify, const void* view) final;
    int ResetLinks(CMidiContext& ctx) final;
    void NotifyEvent(CMidiContext& ctx, int hint, const void* view, int value) final;
    // Deletes the note and then its partner.
    CMidiEventPtr Delete(CMidiContext& ctx, CMidiTrack* track, bool notify,
                         const void* view) final;
    bool ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta) final;
    // A tied note writes nothing (the chain's first pair sounds for it).
    bool WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                   std::int32_t& lastTime, std::int32_t shift, int verse) const final;
    // Inserts as a channel event; a note-off then pairs with the latest
    // unpaired note-on of its pitch and channel before it, found by walking
    // back (PairNoteOff).
    std::uint16_t InsertCopy(CMidiContext& ctx, CMidiTrack& track, bool after,
                             std::uint16_t handle) const final;
    // Inserts as a channel event only: the file reader pairs the notes it
    // reads itself (CNotePairing), with PairNoteOff. A plain note is copied
    // without the virtual clone.
    std::uint16_t InsertUnpaired(CMidiContext& ctx, CMidiTrack& track, bool after,
                                 std::uint16_t handle) const;
    // Pairs the note-off at `offHandle` of `track` with the note-on at
    // `onHandle` (0: none), the latest unpaired note-on of its pitch and
    // channel before it; `inside` are the complete notes of that pitch and
    // channel between the two, latest first, which go without the overlap
    // switch. Without a note-on the note-off stays unpaired under the
    // overlap switch; otherwise it is removed and refused. Returns the
    // note-off's handle, 0 when refused.
    static std::uint16_t PairNoteOff(CMidiContext& ctx, CMidiTrack& track, std::uint16_t offHandle,
                                     std::uint16_t onHandle, std::span<CNoteEvent* const> inside);
    // Inserts the note with a partner `extra` ticks away (0: the snap step).
    std::uint16_t InsertInTrack(CMidiContext& ctx, CMidiTrack& track, bool forward, bool replace,
                                std::uint16_t hint, std::int32_t extra, bool select,
                                bool notify) final;

    int GetPitch() const final { return m_bData1; }
    void SetPitch(int pitch) final { m_bData1 = static_cast<std::uint8_t>(pitch); }
    int GetVelocity() const final { return m_bData2; }
    // With the fixed-velocity flag, 110 whatever v was; v capped to 0..127.
    void SetVelocity(int velocity) override;
    int GetBaseVelocity() const override { return kDefaultBaseVelocity; }
    // The distance to the partner; INT_MAX without one.
    std::int32_t GetDuration(CMidiContext& ctx) const final;
    // From the start of the tie chain to the off-event of its last pair.
    std::int32_t GetTiedDuration(CMidiContext& ctx) const final;
    // Records a change of the partner and moves it `duration` away.
    void SetDuration(CMidiContext& ctx, std::int32_t duration) final;
    void SetOn(bool on) final;
    int IsStatus(CMidiContext& /*ctx*/) const final { return IsTied() ? 0 : 1; }

    bool IsNote() const final { return true; }
    bool IsNoteOn() const final { return (m_bFlags & kFlagOn) != 0; }
    bool IsNoteOff() const final { return (m_bFlags & kFlagOn) == 0; }
    void SetTied(bool tied) final;
    bool IsTied() const final { return (m_bFlags & kFlagTied) != 0; }
    bool IsAccented() const final { return (m_bFlags & kFlagAccented) != 0; }
    bool MatchesFilter(std::uint32_t mask) const final;

    CMidiEvent* GetOffEvent(CMidiContext& ctx) const final
    {
        return IsNoteOn() ? PartnerNote(ctx) : nullptr;
    }
    CMidiEvent* GetOnEvent(CMidiContext& ctx) const final
    {
        return IsNoteOff() ? PartnerNote(ctx) : nullptr;
    }
    CMidiEvent* GetPartner(CMidiContext& ctx) const final { return PartnerNote(ctx); }
    // Takes the handle of `partner`, a note of this note's track (none for
    // anything else, or a note in no list).
    void SetPartner(CMidiEvent* partner) final;
    // Whether the note names a partner, without looking it up.
    bool IsPaired() const { return PartnerHandle() != 0; }
    // The partner's handle in the note's track; 0 without one.
    std::uint16_t PartnerHandle() const { return m_Parent.GetHandle(); }
    // The partner in `track`, the note's own; null without one.
    CNoteEvent* GetPartnerIn(const CMidiTrack& track) const;

    std::int32_t GetParam(CMidiContext& ctx, int column) const final;
    // On-events only: moves the note and its partner to the new parent,
    // keeping their absolute times and bars.
    void SetParent(CMidiContext& ctx, CMidiEvent* parent, bool recordChange,
                   bool keepPosition) final;
    // For an on-event, the time of the on-event that starts its tie chain.
    std::int32_t GetTime(CMidiContext& ctx) const final;

    // The next pair of the tie chain: an on-event asks its partner; a tied
    // off-event looks forward at its tick for a tied note-on of `pitch` (own
    // when 0) and `channel` (own when above 15). Returns that note-on with
    // `flag`, else its partner; null when there is none.
    CNoteEvent* TieNext(CMidiContext& ctx, bool flag, int pitch = 0, int channel = 16) const;
    // The mirror image: the previous pair's note-off with `flag`, else its
    // note-on.
    CNoteEvent* TiePrevious(CMidiContext& ctx, bool flag, int pitch = 0, int channel = 16) const;
    // Direction 0: the next pair for an off-event, the previous pair for an
    // on-event; any other direction the opposite.
    CNoteEvent* TieNeighbour(CMidiContext& ctx, int direction, int pitch = 0,
                             int channel = 16) const;

    void SetFixedVelocity(bool fixed);
    bool IsFixedVelocity() const { return (m_bFlags & kFlagFixedVelocity) != 0; }
    std::uint8_t GetFlags() const { return m_bFlags; }

protected:
    void SetFlag(std::uint8_t flag, bool on)
    {
        m_bFlags = static_cast<std::uint8_t>(on ? m_bFlags | flag : m_bFlags & ~flag);
    }
    void WriteData(CMidiContext& ctx, CMidiFile& file) const final;
    bool AcceptsStatus(std::uint8_t status) const final { return (status & 0xE0) == 0x80; }

private:
    CNoteEvent* findTiedAtSameTime(CMidiContext& ctx, bool forward, bool flag, int pitch,
                                   int channel) const;
    // The partner, looked up in the note's own track; null without one.
    CNoteEvent* PartnerNote(CMidiContext& ctx) const;
    void SetPartnerHandle(std::uint16_t handle) { m_Parent.SetHandle(handle); }
    // The on-event of this pair (itself, or its partner).
    const CNoteEvent* OnOfPair(CMidiContext& ctx) const;
    // Removes an unrecorded note (and its partner) from the track and frees
    // both, as the file reader does with notes it drops.
    static void DropNote(CMidiContext& ctx, CMidiTrack& track, CNoteEvent* note);

    // In the last byte of the channel event's fields.
    std::uint8_t m_bFlags = 0;
};

// A note that a voice of a score made (the conversions of notation into the
// song): it knows its voice (the source id that hairpins and velocity ramps
// match), the velocity the score asks for before hairpins and ramps change
// it, and the percentage an accent adds.
class CVoiceNoteEvent final : public CMidiCopyable<CVoiceNoteEvent, CNoteEvent>
{
public:
    // Its callers set the velocity and the base velocity.
    CVoiceNoteEvent(bool on, std::uint8_t sourceId);

    int GetSourceId() const override { return m_bSourceId; }
    // With the accent flag, v + percentage x v / 100 before the note's own
    // rules (fixed velocity, the range 0..127).
    void SetVelocity(int velocity) override;
    int GetBaseVelocity() const override { return m_bBaseVelocity; }
    void SetBaseVelocity(int velocity) override
    {
        m_bBaseVelocity = static_cast<std::uint8_t>(velocity);
    }
    void SetAccent(bool accented, int percentage);
    std::uint8_t GetAccentPercentage() const { return m_bAccentPercentage; }

private:
    std::uint8_t m_bBaseVelocity = kDefaultBaseVelocity;
    std::uint8_t m_bSourceId = 255;
    std::uint8_t m_bAccentPercentage = 0;
};
