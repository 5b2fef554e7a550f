/*
 * Turns hairpins and velocity ramps into note velocities: it walks the track's event list from the
 * ramp's earlier end, collects the sounding notes, then gives each one an interpolated level.
 * Collecting comes first because the time of the last note sets the slope. A hairpin computes from
 * a note's base velocity and a velocity ramp adds to the current one, so a hairpin applied after a
 * ramp discards what the ramp added. Deleting either kind takes its effect back while the event is
 * still linked in its track.
 */
#include "midi/sequence/ramp_events.h"

#include "midi/sequence/measure_event.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_track.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace
{

// The velocity of a note at `level`, from `from` (its base or its current
// velocity), kept to 0..127.
int leveledVelocity(int from, int level)
{
    // Level 105 lifts 64 to 84; level 115 would lift 100 to 130, which is held at 127.
    return std::clamp(from + level - kNeutralLevel, 0, 127);
}

// Gives the note-on (and its note-off, when that carries a velocity) the
// velocity.
void setNoteVelocity(CMidiContext& ctx, CMidiEvent& on, int velocity)
{
    on.SetVelocity(velocity);
    CMidiEvent* off = on.GetPartner(ctx);
    if (off != nullptr && off->GetVelocity() != 0)
        off->SetVelocity(velocity);
}

// Events that are not measures pass through untouched, so callers can hand over whatever they
// meet. A mark is a single bit per position, with no count of how many ramps set it.
void markMeasure(CMidiEvent& event, int bits, bool undo)
{
    CVoiceEvent* measure = AsMeasureEvent(&event);
    if (measure == nullptr || bits == 0)
        return;
    const auto marks = static_cast<std::uint8_t>(undo ? measure->GetDynamicsMarks() & ~bits
                                                      : measure->GetDynamicsMarks() | bits);
    measure->SetDynamicsMarks(marks);
}

// The level at `t` of a ramp from `startLevel` at `first` to `endLevel` at
// `last`. A ramp over one point (a single note) is at its end level.
int levelAt(int startLevel, int endLevel, std::int32_t first, std::int32_t last, std::int32_t t)
{
    if (last <= first)
        return endLevel;
    // The product is taken in 64 bits because a level difference times a tick distance can exceed
    // an int. From 85 at tick 0 to 105 at 480, tick 240 gives 85 + 20 * 240 / 480 = 95.
    return startLevel +
           static_cast<int>(std::int64_t{endLevel - startLevel} * (t - first) / (last - first));
}

// In MIDI a note-on of velocity 0 acts as a note-off, so such an event neither bounds a ramp nor
// gets a level.
bool isSoundingNoteOn(const CMidiEvent& event)
{
    return event.IsNote() && event.IsNoteOn() && event.GetVelocity() != 0;
}

} // namespace

// --- CSpanEvent ------------------------------------------------------------------

CSpanEvent::CSpanEvent(bool start, std::uint8_t voiceTag, std::uint16_t id, std::uint8_t level)
    : CMidiCopyable(start ? 4 : 5), m_bLevel(level), m_bFlags(start ? 1 : 0), m_wId(id),
      m_bVoiceTag(voiceTag)
{
}

// The flag answers IsSpanStart and the status holds the type code, so both must change together.
// The partner is not told.
void CSpanEvent::SetOn(bool start)
{
    m_bFlags = static_cast<std::uint8_t>(start ? m_bFlags | 1 : m_bFlags & ~1);
    m_bStatus = start ? 4 : 5;
}

// Sets this side of the link only; the other end needs its own call. An event that is not a
// hairpin clears the link.
void CSpanEvent::SetPartner(CMidiEvent* partner)
{
    m_pPartner = AsHairpinEvent(partner);
}

std::int32_t CSpanEvent::GetDuration(CMidiContext& /*ctx*/) const
{
    if (m_pPartner == nullptr)
        return INT_MAX;
    return std::abs(m_pPartner->GetAbsoluteTime() - GetAbsoluteTime());
}

void CSpanEvent::SetDuration(CMidiContext& ctx, std::int32_t duration)
{
    if (m_pPartner == nullptr)
        return;
    // RecordChange has to see the partner before SetTime moves it. This event stays put: a start
    // at 960 with duration 480 puts its end at 1440.
    m_pPartner->RecordChange(ctx, nullptr);
    const std::int32_t t = GetAbsoluteTime();
    m_pPartner->SetTime(ctx, IsSpanStart() ? t + duration : t - duration);
}

// The match is not symmetric: id 0 on this event accepts other ids, but id 7 does not accept an
// event with id 0. An event with id 0xFFFF is never accepted.
bool CSpanEvent::IsSameKind(const CMidiEvent& other) const
{
    const auto* span = dynamic_cast<const CSpanEvent*>(&other);
    if (span == nullptr || !AsSpanEvent(const_cast<CMidiEvent*>(&other)))
        return false;
    return span->IsSpanStart() == IsSpanStart() && span->m_bVoiceTag == m_bVoiceTag &&
           span->m_wId != 0xFFFF && (m_wId == 0 || m_wId == span->m_wId);
}

int CSpanEvent::ApplyRamp(CMidiContext& ctx, int tag, bool undo)
{
    CMidiTrack* track = GetTrack(ctx);
    // Without a linked event and a partner at another time there is no range to walk. This also
    // makes deleting the second end harmless to the notes once the first has cleared the link: its
    // undo stops here.
    if (track == nullptr || m_wHandle == 0 || !IsLinkedIn(*track) || m_pPartner == nullptr ||
        AsHairpinEvent(m_pPartner) == nullptr || m_pPartner->GetAbsoluteTime() == GetAbsoluteTime())
        return 0;
    // Walk from the start to the end whichever end was asked.
    const CSpanEvent* start = IsSpanStart() ? this : m_pPartner;
    const CSpanEvent* end = IsSpanStart() ? m_pPartner : this;
    // The walk only goes forward, so from the later end it would miss the other handle and run to
    // the end of the list. The levels swap along with the ends.
    if (start->GetAbsoluteTime() > end->GetAbsoluteTime())
        std::swap(start, end);
    const CEventList& list = track->GetEvents();
    const std::uint16_t endHandle = end->GetHandle(0);

    // The range ends at the voice's last sounding note-on before the end.
    const std::int32_t startTime = start->GetAbsoluteTime();
    std::int32_t first = startTime;
    std::int32_t last = end->GetAbsoluteTime();
    bool seenFirst = false;
    std::vector<CMidiEvent*> notes;
    std::uint16_t h = list.GetNext(start->GetHandle(0));
    while (h != 0 && h != endHandle) {
        CMidiEvent* event = track->EventAt(h);
        // Advance before the test below, whose continue would otherwise repeat the same event
        // forever.
        h = list.GetNext(h);
        if (!isSoundingNoteOn(*event) || event->GetSourceId() != tag)
            continue;
        notes.push_back(event);
        // The slope runs from the first note to the last, not between the hairpin's own ticks.
        // With ends at 0 and 480, levels 85 to 105 and notes at 120, 240 and 360, the notes get
        // 85, 95 and 105.
        if (!seenFirst) {
            first = event->GetAbsoluteTime();
            seenFirst = true;
        }
        last = event->GetAbsoluteTime();
    }
    if (!seenFirst)
        last = end->GetAbsoluteTime();

    int changed = 0;
    for (CMidiEvent* note : notes) {
        const int level =
            undo ? kNeutralLevel
                 : levelAt(start->m_bLevel, end->m_bLevel, first, last, note->GetAbsoluteTime());
        setNoteVelocity(ctx, *note, leveledVelocity(note->GetBaseVelocity(), level));
        ++changed;
    }
    // A tag outside 0..7 has no bit in the marks byte; the zero makes markMeasure do nothing. This
    // second walk is separate because measures are marked whatever their source id, while the
    // first skips other voices.
    const int bit = tag >= 0 && tag <= 7 ? 1 << tag : 0;
    h = list.GetNext(start->GetHandle(0));
    while (h != 0 && h != endHandle) {
        CMidiEvent* event = track->EventAt(h);
        h = list.GetNext(h);
        markMeasure(*event, bit, undo);
    }
    return changed;
}

CMidiEventPtr CSpanEvent::Delete(CMidiContext& ctx, CMidiTrack* track, bool notify,
                                 const void* view)
{
    // The undo needs the track link and the partner, so it must precede the base class's Delete.
    ApplyRamp(ctx, m_bVoiceTag, true);
    CSpanEvent* partner = m_pPartner;
    CMidiEventPtr self = CMidiEvent::Delete(ctx, track, notify, view);
    // Only an event the undo list keeps may still be reached through it.
    if (partner != nullptr && self != nullptr)
        partner->m_pPartner = nullptr;
    return self;
}

// --- CValueEvent --------------------------------------------------------------

CValueEvent::CValueEvent(std::uint8_t startLevel, std::uint8_t endLevel, std::int32_t length)
    : CMidiCopyable(6), m_bStartLevel(startLevel), m_bEndLevel(endLevel), m_nLength(length)
{
}

// Goes by the other event's answers, not its class. 0xFFFF is the id CSpanEvent::IsSameKind
// refuses, so the two never both accept the same hairpin end.
bool CValueEvent::IsSameKind(const CMidiEvent& other) const
{
    return other.IsSpanStart() && other.GetIdWord() == 0xFFFF;
}

int CValueEvent::ApplyRamp(CMidiContext& ctx, int /*tag*/, bool undo)
{
    CMidiTrack* track = GetTrack(ctx);
    if (track == nullptr || m_wHandle == 0 || !IsLinkedIn(*track) || m_nLength <= 0)
        return 0;
    const std::int32_t start = GetAbsoluteTime();
    // Summed in 64 bits and capped, so a long ramp late in a song cannot wrap to a negative end.
    const std::int32_t end =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{start} + m_nLength, INT_MAX));
    const CEventList& list = track->GetEvents();

    std::vector<CMidiEvent*> covered;
    std::int32_t last = end;
    std::uint16_t h = list.GetNext(m_wHandle);
    while (h != 0) {
        CMidiEvent* event = track->EventAt(h);
        h = list.GetNext(h);
        const std::int32_t t = event->GetAbsoluteTime();
        // The end tick is exclusive: a ramp from 0 of length 480 leaves a note at 480 alone.
        if (event->IsEndOfTrack() || t >= end)
            break;
        covered.push_back(event);
        // The slope starts at the ramp's own tick but ends at its last note, which thus reaches
        // the end level. With length 480, levels 85 to 105 and notes at 240 and 360, the first
        // gets 85 + 20 * 240 / 360 = 98, so velocity 64 becomes 77.
        if (isSoundingNoteOn(*event) && t > start)
            last = t;
    }

    int changed = 0;
    for (CMidiEvent* event : covered) {
        markMeasure(*event, 0x0F, undo);
        if (!isSoundingNoteOn(*event))
            continue;
        // Taking the ramp back restores the notes from their base velocity,
        // as a hairpin does; adding the neutral level to the current one
        // would leave them as the ramp made them.
        const int velocity =
            undo ? leveledVelocity(event->GetBaseVelocity(), kNeutralLevel)
                 : leveledVelocity(event->GetVelocity(), levelAt(m_bStartLevel, m_bEndLevel, start,
                                                                 last, event->GetAbsoluteTime()));
        setNoteVelocity(ctx, *event, velocity);
        ++changed;
    }
    return changed;
}

CMidiEventPtr CValueEvent::Delete(CMidiContext& ctx, CMidiTrack* track, bool notify,
                                  const void* view)
{
    // Must run while the event is still linked, or ApplyRamp returns without touching the notes.
    // The tag is ignored here.
    ApplyRamp(ctx, 0, true);
    return CMidiEvent::Delete(ctx, track, notify, view);
}

// Both tests must pass: AsSpanEvent has to accept the event and its class has to be CSpanEvent.
CSpanEvent* AsHairpinEvent(CMidiEvent* event)
{
    if (AsSpanEvent(event) == nullptr)
        return nullptr;
    return dynamic_cast<CSpanEvent*>(event);
}

CValueEvent* AsVelocityRampEvent(CMidiEvent* event)
{
    if (AsValueEvent(event) == nullptr)
        return nullptr;
    return dynamic_cast<CValueEvent*>(event);
}
