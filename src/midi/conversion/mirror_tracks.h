#pragma once
// What the operations on a score's MIDI mirror share: the bound document
// with its busy count raised, its voice and score-part tracks, measure
// events by handle and the partner of a measure event.

#include "midi/conversion/busy_scope.h"
#include "midi/sequence/measure_event.h"

#include <optional>

class CMidiTrack;
struct ScoreContext;
struct ScoreHeader;

// The bound document of a score while an operation works on it.
class CMirrorScope
{
public:
    // `create`: make the binding when there is none.
    CMirrorScope(ScoreHeader* header, ScoreContext* context, bool create);
    CMirrorScope(const CMirrorScope&) = delete;
    CMirrorScope& operator=(const CMirrorScope&) = delete;

    explicit operator bool() const { return m_pDoc != nullptr; }
    CMidDoc& Doc() { return *m_pDoc; }

    // The voice track of (score part, voice) when it exists; negative voices
    // name the score part's track.
    CMidiTrack* VoiceTrack(int scorePart, int voice);
    // The score part's track, made when missing (null when it cannot be).
    CMidiTrack* PartTrack(int scorePart);
    // The measure event at the handle of the voice track; null when missing.
    CVoiceEvent* Measure(int scorePart, int voice, std::uint16_t handle);
    // The partner of a measure event of `track`: the measure event of the
    // score part's track with the same packed key; null when none.
    CMeasureVoiceEvent* PartnerOf(CMidiTrack& track, const CVoiceEvent& measure);

private:
    CMidDoc* m_pDoc = nullptr;
    std::optional<CBusyScope> m_Busy;
};

// The track of a slot of the song (negative: the score-part tracks after
// the first); null when the slot holds none.
CMidiTrack* MirrorTrackAt(CMidiSequence& song, int slot);
// Gives a track of the mirror its end-of-track event when it has none: a
// track of a MIDI file ends with one, and the track keeps it last, so that
// placing an event never walks the whole track to look for it.
void EndTrack(CMidDoc& doc, CMidiTrack& track);
// The song grows to `tick` when it is shorter.
void GrowSongTo(CMidDoc& doc, std::int32_t tick);
// A time signature (meta 0x58) at a partner of the score part's track when
// another partner follows it, hanging from it; the measure table rebuilt,
// views and controls told. False when nothing was inserted.
bool InsertTimeSignatureAt(CMidDoc& doc, CMidiTrack& partTrack, CVoiceEvent& partner,
                           int numerator, int power);

// The volume controller, and the 32nd notes per quarter of a time
// signature.
inline constexpr int kControllerVolume = 7;
inline constexpr std::uint8_t kThirtySecondsPerQuarter = 8;
// Bit 6 of a measure event's attribute byte (the end of a run of tied
// measures), and the carry byte's mark of a note carried in from before.
inline constexpr std::uint8_t kAttributeBit6 = 0x40;
inline constexpr std::uint8_t kCarryMark = 0x08;

// Time-signature denominators are powers of two kept within 0..7, so that a
// damaged value shifts nothing out of range.
inline int ClampDenominatorPower(int power)
{
    return power < 0 ? 0 : power > 7 ? 7 : power;
}
