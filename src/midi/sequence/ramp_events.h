#pragma once
// The dynamics that change over time in a score's hidden MIDI document:
// a CSpanEvent pair marks the start (type code 4) and the end (5) of a
// hairpin of one voice, and applying it sets the velocities of that voice's
// notes between its ends by interpolating between the levels of the two
// ends; a CValueEvent (6) is a velocity ramp of a given length over every
// note it covers. Both leave marks on the measure events they cross and can
// be taken back, which restores the velocities from the notes' base
// velocities. Neither is written to a file nor played.
//
// Levels are velocities 0..127; 85 is neutral: a note's velocity is its base
// velocity plus level minus 85.

#include "midi/sequence/midi_event.h"

#include <cstdint>

inline constexpr int kNeutralLevel = 85;

class CSpanEvent : public CMidiCopyable<CSpanEvent, CMidiEvent>
{
public:
    CSpanEvent(bool start, std::uint8_t voiceTag, std::uint16_t id, std::uint8_t level);


    std::uint32_t GetPlayMessage(CMidiContext& /*ctx*/, int /*direction*/) const override
    {
        return 0;
    }
    bool SetFromMessage(std::uint32_t /*message*/) override { return false; }
    bool WriteBody(CMidiContext& /*ctx*/, CMidiFile& /*file*/, std::uint8_t& /*lastStatus*/,
                   std::int32_t& /*lastTime*/, std::int32_t /*shift*/, int /*verse*/) const override
    {
        return true;
    }
    // Takes the hairpin back, deletes itself and leaves its partner alone.
    CMidiEventPtr Delete(CMidiContext& ctx, CMidiTrack* track, bool notify,
                         const void* view) override;
    int GetSourceId() const override { return m_bVoiceTag; }
    // The distance to the partner; INT_MAX without one.
    std::int32_t GetDuration(CMidiContext& ctx) const override;
    // Moves the partner `duration` ticks after (start) or before (end) it.
    void SetDuration(CMidiContext& ctx, std::int32_t duration) override;
    void SetOn(bool start) override;
    // Sets the velocities of the voice `tag`'s notes between the two ends
    // (with `undo`: back to their base velocities) and marks or unmarks the
    // measure events between them. Returns the number of notes changed.
    int ApplyRamp(CMidiContext& ctx, int tag, bool undo) override;
    std::uint16_t GetIdWord() const override { return m_wId; }
    void SetIdWord(std::uint16_t id) override { m_wId = id; }
    bool IsSpan() const override { return true; }
    bool IsSpanStart() const override { return (m_bFlags & 1) != 0; }
    bool IsSpanEnd() const override { return (m_bFlags & 1) == 0; }
    CMidiEvent* GetOffEvent(CMidiContext& /*ctx*/) const override
    {
        return IsSpanStart() ? m_pPartner : nullptr;
    }
    CMidiEvent* GetOnEvent(CMidiContext& /*ctx*/) const override
    {
        return IsSpanEnd() ? m_pPartner : nullptr;
    }
    CMidiEvent* GetPartner(CMidiContext& /*ctx*/) const override { return m_pPartner; }
    // The other end, which a span keeps by its address.
    CSpanEvent* GetSpanPartner() const { return m_pPartner; }
    void SetPartner(CMidiEvent* partner) override;
    bool IsSameKind(const CMidiEvent& other) const override;

    std::uint8_t GetLevel() const { return m_bLevel; }
    void SetLevel(std::uint8_t level) { m_bLevel = level; }

private:
    CSpanEvent* m_pPartner = nullptr;
    std::uint8_t m_bLevel = kNeutralLevel;
    std::uint8_t m_bFlags = 0;
    std::uint16_t m_wId = 0;
    std::uint8_t m_bVoiceTag = 0;
};

class CValueEvent : public CMidiCopyable<CValueEvent, CMidiEvent>
{
public:
    CValueEvent(std::uint8_t startLevel, std::uint8_t endLevel, std::int32_t length);


    std::uint32_t GetPlayMessage(CMidiContext& /*ctx*/, int /*direction*/) const override
    {
        return 0;
    }
    bool SetFromMessage(std::uint32_t /*message*/) override { return false; }
    bool WriteBody(CMidiContext& /*ctx*/, CMidiFile& /*file*/, std::uint8_t& /*lastStatus*/,
                   std::int32_t& /*lastTime*/, std::int32_t /*shift*/, int /*verse*/) const override
    {
        return true;
    }
    // Takes the ramp back first.
    CMidiEventPtr Delete(CMidiContext& ctx, CMidiTrack* track, bool notify,
                         const void* view) override;
    std::int32_t GetDuration(CMidiContext& /*ctx*/) const override { return m_nLength; }
    void SetDuration(CMidiContext& /*ctx*/, std::int32_t duration) override
    {
        m_nLength = duration;
    }
    // Adds the ramp's level minus 85 to the velocity of every note it covers
    // (any voice); with `undo` the notes go back to their base velocities.
    // Returns the number of notes changed.
    int ApplyRamp(CMidiContext& ctx, int tag, bool undo) override;
    bool IsSpan() const override { return true; }
    bool IsSameKind(const CMidiEvent& other) const override;

    std::uint8_t GetStartLevel() const { return m_bStartLevel; }
    std::uint8_t GetEndLevel() const { return m_bEndLevel; }

private:
    std::uint8_t m_bStartLevel;
    std::uint8_t m_bEndLevel;
    std::int32_t m_nLength;
};

CSpanEvent* AsHairpinEvent(CMidiEvent* event);
CValueEvent* AsVelocityRampEvent(CMidiEvent* event);
