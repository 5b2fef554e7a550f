#pragma once
// Measure events: the events that tie a score's hidden MIDI document to the
// notation. The conversion puts a CVoiceEvent at the start of every measure
// of a voice's track, keyed by the score position of the measure (score part,
// page, system, staff); the notes and other events of the measure hang from
// it, so that their times and bars are relative to it. A CMeasureVoiceEvent,
// in one track per score part, also carries the repeat passes of its measure,
// from which the measure table and the playing order are built.
//
// Measure events are never written to a file and never played. The track
// keeps an index over them (CMidiTrack::GetMeasureEvents), rebuilt from the
// list whenever the list changed, so that insertions, deletions and their
// undo keep it right without links to mend.
//
// Packed key: score part << 24 | page << 16 | system << 8 | ordinal, the
// ordinal (from 1) counting the measure events of the same part, page and
// system that directly precede the event in track order, plus one.

#include "midi/sequence/midi_event.h"

#include <array>
#include <cstdint>

class CVoiceEvent : public CMidiCopyable<CVoiceEvent, CMidiEvent>
{
public:
    // Pages of a score part that the track's page index covers.
    static constexpr int kPages = 64;

    CVoiceEvent() : CMidiCopyable(1) {}


    std::uint32_t GetPlayMessage(CMidiContext& /*ctx*/, int /*direction*/) const override
    {
        return 0;
    }
    bool SetFromMessage(std::uint32_t /*message*/) override { return false; }
    // Moves the events that hang from it to the previous measure event
    // first, keeping their positions.
    CMidiEventPtr Delete(CMidiContext& ctx, CMidiTrack* track, bool notify,
                         const void* view) override;
    bool WriteBody(CMidiContext& /*ctx*/, CMidiFile& /*file*/, std::uint8_t& /*lastStatus*/,
                   std::int32_t& /*lastTime*/, std::int32_t /*shift*/, int /*verse*/) const override
    {
        return true;
    }
    // Inserts a clone in measure order (by time, then by key) and hangs the
    // following events of the track, up to the next measure event, from it.
    // Refused (0) for a page of 64 or more.
    std::uint16_t InsertVoiceOrdered(CMidiContext& ctx, CMidiTrack& track) override;
    bool IsVoiceEvent() const override { return true; }
    bool GetPositionKey(std::uint8_t key[4]) const override;
    // Sets each byte that is not 0xFF; a page of 64 or more is refused.
    void SetPositionKey(const std::uint8_t key[4]) override;
    int GetKeyScorePart() const override { return m_abKey[0]; }
    int GetKeyPage() const override { return m_abKey[1]; }
    int GetKeySystem() const override { return m_abKey[2]; }
    int GetKeyStaff() const override { return m_abKey[3]; }

    // The stored key (part, page, system, staff) as one value.
    std::uint32_t GetStoredKey() const;

    // --- The thirteen operations of measure events ------------------------
    virtual bool IsMeasureVoiceEvent() const { return false; }
    virtual std::uint8_t GetRepeatFlags() const { return 0; }
    virtual int GetPassCount() const { return 0; }
    virtual int GetLastPass() const { return 0; }
    virtual std::uint32_t GetPassMask() const { return 0; }
    virtual bool IsInPass(int /*n*/) const { return false; }
    virtual std::uint16_t GetOptionWord() const { return m_wOptions; }
    virtual void SetRepeatFlags(std::uint8_t /*flags*/) {}
    virtual void SetPassCount(int /*count*/) {}
    virtual void SetPassMask(std::uint32_t /*mask*/) {}
    virtual void AddPass(int /*n*/) {}
    virtual void RemovePass(int /*n*/) {}
    // A plain measure event keeps only bit 3 (replay of the measures before).
    virtual void SetOptionWord(std::uint16_t value) { m_wOptions = value & 0x0008; }

    // --- Moves ------------------------------------------------------------
    // Moves this and every later measure event of its track by the distance
    // to `tick`; the events that hang from them move along. Returns the
    // distance.
    std::int32_t MoveTo(CMidiContext& ctx, std::int32_t tick);
    // Sets this event's bar and moves the bars of the following measure
    // events of the same system by as much. Returns the change.
    int SetBarInSystem(CMidiContext& ctx, int bar);
    // The distance to the previous (backward, negated) or next measure
    // event; INT_MAX when there is none or nothing lies between them (see
    // the .cpp for equal times).
    std::int32_t GetNeighbourGap(CMidiContext& ctx, bool backward) const;
    void CopyContext(const std::uint8_t group4[4], const std::uint8_t group16[16]);
    void GetTimeSignature(int* numerator, int* denominatorPower) const;
    void SetTimeSignature(int numerator, int denominatorPower);

    // The neighbours in the track's measure index; null at the ends and
    // outside a track.
    CVoiceEvent* GetNextMeasure(CMidiContext& ctx) const;
    CVoiceEvent* GetPrevMeasure(CMidiContext& ctx) const;
    // Whether it starts a system: its page or system differs from those of
    // the previous measure event (or it has none).
    bool IsSystemStart(CMidiContext& ctx) const;

    std::uint8_t GetContextFlags() const { return m_bContextFlags; }
    void SetContextFlags(std::uint8_t flags) { m_bContextFlags = flags; }
    std::uint8_t GetDynamicsMarks() const { return m_bDynamicsMarks; }
    void SetDynamicsMarks(std::uint8_t marks) { m_bDynamicsMarks = marks; }
    std::int32_t GetLinkWord() const { return m_nLink; }
    void SetLinkWord(std::int32_t link) { m_nLink = link; }
    std::int32_t GetMeasureCount() const { return m_nMeasureCount; }
    void SetMeasureCount(std::int32_t count) { m_nMeasureCount = count; }
    const std::array<std::uint8_t, 4>& GetContext4() const { return m_abContext4; }
    const std::array<std::uint8_t, 16>& GetContext16() const { return m_abContext16; }
    // The measure's key signature, inherited as its time signature is.
    std::uint8_t GetKeySignature() const { return m_bContextByte; }
    void SetKeySignature(std::uint8_t key) { m_bContextByte = key; }
    // A value the score-to-MIDI conversion keeps with the measure.
    std::uint32_t GetConversionValue() const { return m_dwConversionValue; }
    void SetConversionValue(std::uint32_t value) { m_dwConversionValue = value; }
    // The four voice slots of the measure's notation voices (two bytes, a
    // word and a byte each), their count and the carry byte (bit 3: the
    // measure carries a note lengthened from an earlier one), and the final
    // byte; the conversion gives them meaning.
    struct VoiceSlot {
        std::uint8_t bFirst = 0;
        std::uint8_t bSecond = 0;
        std::uint16_t wValue = 0;
        std::uint8_t bThird = 0;
        bool operator==(const VoiceSlot&) const = default;
    };
    static constexpr int kVoiceSlots = 4;
    VoiceSlot GetVoiceSlot(int slot) const
    {
        const auto i = static_cast<std::size_t>(slot & 3);
        return {m_abVoiceA[i], m_abVoiceB[i], m_awVoiceC[i], m_abVoiceD[i]};
    }
    void SetVoiceSlot(int slot, const VoiceSlot& value)
    {
        const auto i = static_cast<std::size_t>(slot & 3);
        m_abVoiceA[i] = value.bFirst;
        m_abVoiceB[i] = value.bSecond;
        m_awVoiceC[i] = value.wValue;
        m_abVoiceD[i] = value.bThird;
    }
    std::uint8_t GetSlotCount() const { return m_abVoiceBytes[0]; }
    void SetSlotCount(std::uint8_t count) { m_abVoiceBytes[0] = count; }
    std::uint8_t GetCarryByte() const { return m_abVoiceBytes[1]; }
    void SetCarryByte(std::uint8_t value) { m_abVoiceBytes[1] = value; }
    std::uint8_t GetFinalByte() const { return m_bVoiceByte; }
    void SetFinalByte(std::uint8_t value) { m_bVoiceByte = value; }

protected:
    friend class CMidiTrack;

    // Hangs the events after this one that hang from it from the previous
    // measure event, keeping their times: those up to the next measure event
    // and, with `pastNextMeasure`, those further on too. A long note's end
    // or an overfull measure's note lies among a later measure's events and
    // must not be left hanging from a measure that is gone.
    void MoveChildrenToPrevious(CMidiContext& ctx, bool pastNextMeasure);
    // Takes over what the measure before (and one at the same tick after)
    // passes on.
    void InheritContext(CMidiContext& ctx);

    std::uint8_t m_bContextFlags = 1;
    std::uint8_t m_bDynamicsMarks = 0;
    std::uint8_t m_bContextByte = 0;
    std::uint8_t m_bNumerator = 4;
    std::uint8_t m_bDenominatorPower = 2;
    std::int32_t m_nLink = -1;
    std::array<std::uint8_t, 4> m_abKey{};
    std::uint32_t m_dwConversionValue = 0;
    std::array<std::uint8_t, 4> m_abContext4{};
    std::array<std::uint8_t, 16> m_abContext16{};
    std::array<std::uint8_t, 2> m_abVoiceBytes{};
    std::array<std::uint8_t, 4> m_abVoiceA{};
    std::array<std::uint8_t, 4> m_abVoiceB{};
    std::array<std::uint16_t, 4> m_awVoiceC{};
    std::array<std::uint8_t, 4> m_abVoiceD{};
    std::uint8_t m_bVoiceByte = 0;
    std::uint16_t m_wOptions = 0;
    // The number of measures the event stands for (set by the conversion).
    std::int32_t m_nMeasureCount = 1;
    // Its place in the track's measure index, kept by the index.
    mutable int m_nIndexInTrack = -1;
};

class CMeasureVoiceEvent : public CMidiCopyable<CMeasureVoiceEvent, CVoiceEvent>
{
public:

    bool IsMeasureVoiceEvent() const override { return true; }
    std::uint8_t GetRepeatFlags() const override { return m_bRepeatFlags; }
    // The number of passes (set bits), at least 2 with repeat flag bit 0.
    int GetPassCount() const override;
    // The highest pass (from 1), at least 2 with repeat flag bit 0.
    int GetLastPass() const override;
    std::uint32_t GetPassMask() const override { return m_dwPassMask; }
    bool IsInPass(int n) const override { return n >= 0 && n < 32 && (m_dwPassMask >> n) & 1; }
    void SetRepeatFlags(std::uint8_t flags) override { m_bRepeatFlags = flags; }
    // `count` consecutive passes (1 for 0) from the lowest one set; nothing
    // without passes.
    void SetPassCount(int count) override;
    void SetPassMask(std::uint32_t mask) override { m_dwPassMask = mask; }
    void AddPass(int n) override;
    void RemovePass(int n) override;
    void SetOptionWord(std::uint16_t value) override { m_wOptions = value; }
    // The repeat value and the value the score side keeps with the
    // measure's repeat structure.
    std::uint16_t GetRepeatValue() const { return m_wRepeatValue; }
    void SetRepeatValue(std::uint16_t value) { m_wRepeatValue = value; }
    std::int32_t GetPartnerValue() const { return m_nPartnerValue; }
    void SetPartnerValue(std::int32_t value) { m_nPartnerValue = value; }

private:
    std::uint32_t m_dwPassMask = 0;
    std::int32_t m_nPartnerValue = 0;
    std::uint16_t m_wRepeatValue = 0;
    std::uint8_t m_bRepeatFlags = 0;
};

// The measure event itself when `event` is one, else null.
CVoiceEvent* AsMeasureEvent(CMidiEvent* event);
