/*
 * Writes the content of a score's measures (controllers, lyrics, tempo, signatures, notes and
 * dynamics) into the MIDI document bound to that score. The MidiLink functions open a
 * CMirrorScope, take the voice's track and measure event from it, build an event on the stack and
 * have it inserted at the measure's start plus an offset. The inserted event is then looked up by
 * its handle, because parents, partners and ties belong to the object the track holds. Dynamics
 * come last: a ramp changes notes already in the track, so a measure's notes must be inserted
 * before its hairpins and dynamic changes are applied.
 */
#include "midi/conversion/midi_measure_content.h"

#include "midi/conversion/mirror_tracks.h"
#include "midi/playback/mid_doc.h"
#include "midi/playback/midi_player.h"
#include "midi/sequence/channel_events.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"
#include "midi/sequence/note_event.h"
#include "midi/sequence/ramp_events.h"
#include "platform/timer_library.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace
{

// The MIDI standard's damper pedal controller.
constexpr int kControllerSustain = 64;
// A time signature's MIDI clocks per click.
constexpr std::uint8_t kClocksPerClick = 24;
constexpr std::uint32_t kMicrosecondsPerMinute = 60000000;

// Where an event's search for its place starts: the caller's hint, else the
// measure event after its own. Placed from the track's end, an event of an
// early measure walked back over every later event of the song; from the
// next measure event it lands after the events of its own tick as before,
// over the events of its measure only.
std::uint16_t placeHint(CMidDoc& doc, CVoiceEvent* measure, std::uint16_t hint)
{
    // A hint from the caller wins. Without a measure there is nothing to derive one from, so the 0
    // is passed on as "no hint".
    if (hint != 0 || measure == nullptr)
        return hint;
    // In the last measure there is no next measure event. The result is then 0, and the insertion
    // finds its place without a hint.
    const CVoiceEvent* next = measure->GetNextMeasure(doc);
    return next != nullptr ? next->GetHandle(0) : 0;
}

// Places a content event by the rule of the header: the handle, 0 when it
// could not be inserted.
std::uint16_t placeContent(CMidDoc& doc, CMidiTrack& track, CMidiEvent& event, CVoiceEvent* measure,
                           const ContentPlace& place)
{
    // Without a measure the offset counts from the start of the song.
    const std::int32_t start = measure != nullptr ? measure->GetAbsoluteTime() : 0;
    // A negative offset may reach back into the measure before, but not before the song: offset
    // -30 gives tick 1890 for a measure at 1920, and tick 0 for a measure at 0.
    const std::int32_t tick = std::max(start + place.nOffset, 0);
    GrowSongTo(doc, tick);
    event.SetTimeOffset(tick);
    // The bar field carries the offset of the score record the event was made from, not a measure
    // number.
    event.SetBar(place.nRecordOffset);
    const std::uint16_t handle = event.InsertInTrack(
        doc, track, false, false, placeHint(doc, measure, place.wHint), 0, false, true);
    // The callers pass a local event, so the parent is set on the object found under the handle.
    // An event placed without a measure gets no parent.
    CMidiEvent* inserted = track.EventAt(handle);
    if (inserted != nullptr && measure != nullptr)
        inserted->SetParent(doc, measure, false, true);
    return inserted != nullptr ? handle : 0;
}

// Whether the track holds a tempo of `microseconds` per quarter at `tick`:
// the search walks back to the tick from `hint` (a later event), or from the
// track's end when the hint is missing or earlier.
bool holdsTempoAt(CMidDoc& doc, CMidiTrack& track, std::int32_t tick, std::uint32_t microseconds,
                  std::uint16_t hint)
{
    const CEventList& events = track.GetEvents();
    const CMidiEvent* from = track.EventAt(hint);
    // A hint before the tick is useless, since the walk goes backwards and would never meet the
    // tick; the tail replaces it. With tick 960 and a hint at 1920, the walk passes 1920 and 1440,
    // compares what lies at 960 and stops at 480.
    std::uint16_t at = from != nullptr && from->GetAbsoluteTime() >= tick ? hint : events.GetTail();
    for (const void* item = events.Step(at, false); item != nullptr;
         item = events.Step(at, false)) {
        const auto* event = static_cast<const CMidiEvent*>(item);
        const std::int32_t time = event->GetAbsoluteTime();
        // The track is in time order, so nothing further back can lie at the tick.
        if (time < tick)
            return false;
        const auto* meta = dynamic_cast<const CMetaEvent*>(event);
        if (time == tick && meta != nullptr && meta->GetType() == kMetaTempo &&
            meta->GetEffectiveTempo(doc) == microseconds)
            return true;
    }
    return false;
}

// Shared path of the volume and pedal events: 1 when the controller is in the track, 0 without a
// mirror, without a track for the voice, or when the insertion failed. A measure that is not found
// is no failure; the offset then counts from the start of the song.
int insertController(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                     const ContentPlace& place, std::uint8_t first, std::uint8_t second,
                     int controller, int value)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CMidDoc& doc = mirror.Doc();
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    if (track == nullptr)
        return 0;
    // The two port bytes settle the channel, which the event needs when it is built, so this comes
    // first.
    const int channel = track->AddVoicePort(doc, first, second, doc.GetColorMode());
    // A controller value has seven bits: 200 is stored as 127 and -5 as 0.
    CControlEvent event(channel, controller, std::clamp(value, 0, 127));
    return placeContent(doc, *track, event, mirror.Measure(scorePart, voice, place.wMeasure),
                        place) != 0
               ? 1
               : 0;
}

// Whether the track holds a lyric at tick 0 before anything later.
bool startsWithLyric(const CMidiTrack& track)
{
    // The walk ends at the first event after tick 0, so only the events of the song's start are
    // looked at. An empty track gives false.
    const CEventList& list = track.GetEvents();
    std::uint16_t h = list.GetHead();
    while (const auto* event = static_cast<const CMidiEvent*>(list.Step(h, true))) {
        if (event->GetAbsoluteTime() > 0)
            return false;
        if (event->IsMetaType(kMetaLyric))
            return true;
    }
    return false;
}

// The measure table and the views after a signature changed.
void signaturesChanged(CMidDoc& doc)
{
    // The table is rebuilt before anyone is notified, so that views redrawing on the hint read the
    // new measure lengths.
    doc.GetSequence().BuildMeasureTable(doc, doc.GetMeasureTable());
    doc.Notify(nullptr, kHintSongLength, nullptr);
    if (!doc.m_bNoConsole)
        doc.NotifyControls(0, kControlSongLength);
    doc.SetModifiedFlag(true);
}

// A signature meta event at the measure event, hanging from it; false when
// nothing follows the measure event in its track or the insertion failed.
bool insertAtMeasure(CMidDoc& doc, CMidiTrack& track, CVoiceEvent& measure, CMetaEvent& meta)
{
    // A measure event with nothing behind it only closes the track and takes no signature.
    if (track.GetEvents().GetNext(measure.GetHandle(0)) == 0)
        return false;
    ContentPlace place;
    place.nRecordOffset = measure.GetBar();
    // Giving the measure event itself as the hint keeps placeHint from starting at the next
    // measure event, as it does for other content.
    place.wHint = measure.GetHandle(0);
    return placeContent(doc, track, meta, &measure, place) != 0;
}

} // namespace

int MidiLinkInsertVolumeEvent(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                              const ContentPlace& place, std::uint8_t first, std::uint8_t second,
                              int volume)
{
    return insertController(header, context, scorePart, voice, place, first, second,
                            kControllerVolume, volume);
}

int MidiLinkInsertPedalEvent(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                             const ContentPlace& place, std::uint8_t first, std::uint8_t second,
                             bool down)
{
    // A pedal has two states here. By the MIDI standard values from 64 up mean down, so the two
    // ends of the range are clear to any receiver.
    return insertController(header, context, scorePart, voice, place, first, second,
                            kControllerSustain, down ? 127 : 0);
}

int MidiLinkInsertLyric(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                        const ContentPlace& place, const std::string& text)
{
    // A lyric needs a measure event to hang from; unlike a controller it is not placed from the
    // song's start when the measure is missing.
    if (place.wMeasure == 0)
        return 0;
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CMidDoc& doc = mirror.Doc();
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    CVoiceEvent* measure = mirror.Measure(scorePart, voice, place.wMeasure);
    if (track == nullptr || measure == nullptr)
        return 0;
    // The text goes in as its bytes with their count, without a terminating zero.
    CMetaEvent lyric(kMetaLyric, static_cast<std::uint32_t>(text.size()),
                     reinterpret_cast<const std::uint8_t*>(text.data()));
    if (placeContent(doc, *track, lyric, measure, place) == 0)
        return 0;
    // The player finds a voice's lyrics from its track's first event on.
    if (!startsWithLyric(*track)) {
        // An empty lyric at tick 0, without a measure and so without a parent, gives the player
        // its starting point. The check runs after the real lyric is in, so a lyric that itself
        // lands on tick 0 gets no empty one beside it. The result is not looked at, since the
        // wanted lyric is already placed.
        CMetaEvent empty(kMetaLyric, 0, nullptr);
        placeContent(doc, *track, empty, nullptr, ContentPlace{});
    }
    doc.SetModifiedFlag(true);
    return 1;
}

std::uint32_t TempoToMicroseconds(int bpm)
{
    // The sign of the tempo is dropped, and 0 is answered with 0 before it can become a divisor.
    const auto t = static_cast<std::uint32_t>(std::abs(bpm));
    // Adding half the divisor rounds to the nearest microsecond: 120 gives 500000, and 7 gives
    // 60000003 / 7 = 8571429 where plain division would give 8571428.
    return t == 0 ? 0 : (t / 2 + kMicrosecondsPerMinute) / t;
}

int MidiLinkSetTempo(ScoreHeader* header, ScoreContext* context, bool skip, int voice,
                     int recordOffset, std::uint16_t first, std::uint16_t second, int tempo,
                     std::int32_t offset, int reference)
{
    // A tempo of 0 sets nothing; past this point the microseconds are never 0.
    if (skip || tempo == 0)
        return 0;
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CMidDoc& doc = mirror.Doc();
    CMidiSequence& song = doc.GetSequence();
    const std::uint32_t microseconds = TempoToMicroseconds(tempo);
    // Without both measures this is the starting tempo of the song, set at tick 0. Offset, record
    // offset and reference play no part in it.
    if (first == 0 || second == 0) {
        // From the head: a search from the tail would stop at the measure
        // events of tick 0 and leave the tempo there beside the new one.
        song.InsertMetaAt(doc, microseconds, 0, true, true, 0, 0, true);
        return 1;
    }
    // Tempo belongs to the whole song, so the measures are looked up in part 0 whichever staff the
    // change came from.
    CMidiTrack* track = mirror.VoiceTrack(0, voice);
    CVoiceEvent* from = mirror.Measure(0, voice, first);
    CVoiceEvent* to = mirror.Measure(0, voice, second);
    CMeasureVoiceEvent* start = from != nullptr ? mirror.PartnerOf(*track, *from) : nullptr;
    CMeasureVoiceEvent* end = to != nullptr ? mirror.PartnerOf(*track, *to) : nullptr;
    // Only the start is required. The end merely serves as the hint for the searches below, which
    // begin at the track's tail without it.
    if (start == nullptr)
        return 0;
    const std::int32_t tick = std::max(start->GetAbsoluteTime() + offset, 0);
    // A record offset of -1 marks a tempo handed over as a plain number together with its
    // reference: 80 is passed as 80, while otherwise it becomes 750000 microseconds. The duplicate
    // check below compares microseconds and is therefore skipped for it.
    const std::uint32_t value =
        recordOffset == -1 ? static_cast<std::uint32_t>(std::abs(tempo)) : microseconds;
    CMidiTrack* first0 = MirrorTrackAt(song, 0);
    const std::uint16_t hint = end != nullptr ? end->GetHandle(0) : 0;
    // Every staff of a system reaches the same tempo points, and a rebuild
    // sets the song's starting tempo first: a tempo the song already holds
    // at that tick is not set again, so that each change plays once.
    if (recordOffset != -1 && first0 != nullptr &&
        holdsTempoAt(doc, *first0, tick, microseconds, hint))
        return 1;
    const std::uint16_t handle = song.InsertMetaAt(doc, value, tick, false, false, hint,
                                                   static_cast<std::uint8_t>(reference), true);
    // The tempo is looked up in the song's first track. InsertMetaAt answers 0xFFFF when it fails,
    // unlike the handle 0 used elsewhere here.
    CMidiEvent* inserted =
        first0 != nullptr && handle != 0xFFFF ? first0->EventAt(handle) : nullptr;
    if (inserted == nullptr)
        return 0;
    // The tempo hangs from the measure event it was measured from, with the record offset in its
    // bar field.
    inserted->SetParent(doc, start, false, true);
    inserted->SetBar(recordOffset);
    return 1;
}

bool InsertTimeSignatureAt(CMidDoc& doc, CMidiTrack& partTrack, CVoiceEvent& partner, int numerator,
                           int power)
{
    // The measure event that closes the song starts no measure, so a signature there would govern
    // nothing.
    if (partner.GetNextMeasure(doc) == nullptr)
        return false;
    // The four data bytes of a standard time signature event. The denominator is stored as a power
    // of two, so 6/8 begins with the bytes 6 and 3.
    const std::array<std::uint8_t, 4> data = {
        static_cast<std::uint8_t>(numerator),
        static_cast<std::uint8_t>(ClampDenominatorPower(power)), kClocksPerClick,
        kThirtySecondsPerQuarter};
    CMetaEvent meta(kMetaTimeSignature, 4, data.data());
    if (!insertAtMeasure(doc, partTrack, partner, meta))
        return false;
    signaturesChanged(doc);
    return true;
}

int MidiLinkInsertTimeSignature(ScoreHeader* header, ScoreContext* context, int scorePart,
                                int voice, std::uint16_t measure, int numerator, int denominator)
{
    // A time signature holds for all parts, so it is taken from part 0 alone; calls for other
    // parts answer 0 without touching the document.
    if (scorePart != 0 || numerator <= 0 || denominator <= 0)
        return 0;
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CVoiceEvent* event = mirror.Measure(0, voice, measure);
    // The signature goes to the part's own track, so the voice's measure event is exchanged for
    // its partner there.
    CMeasureVoiceEvent* partner =
        event != nullptr ? mirror.PartnerOf(*mirror.VoiceTrack(0, voice), *event) : nullptr;
    if (partner == nullptr)
        return 0;
    // The position of the highest set bit is the power: 4 gives 2 and 8 gives 3. A denominator
    // that is no power of two is rounded down, so 6 also gives 2, a quarter.
    const int power = std::bit_width(static_cast<unsigned>(denominator)) - 1;
    return InsertTimeSignatureAt(mirror.Doc(), *mirror.PartTrack(0), *partner, numerator, power)
               ? 1
               : 0;
}

int MidiLinkInsertKeySignature(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                               std::uint16_t measure, int key, bool partnerDone)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CMidDoc& doc = mirror.Doc();
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    CVoiceEvent* event = mirror.Measure(scorePart, voice, measure);
    if (track == nullptr || event == nullptr)
        return 0;
    // The first byte is the count of sharps, or of flats as a negative number in two's complement:
    // -3 becomes 0xFD. The second byte is the mode, here always 0 for major.
    const std::array<std::uint8_t, 2> data = {static_cast<std::uint8_t>(key), 0};
    CMetaEvent meta(kMetaKeySignature, 2, data.data());
    const bool inserted = insertAtMeasure(doc, *track, *event, meta);
    // The part's track needs the signature once, though several voices may bring it; partnerDone
    // tells that it is already there. The result of the copy does not count: the return value
    // speaks for the voice's track alone.
    if (voice >= 0 && !partnerDone) {
        if (CMeasureVoiceEvent* partner = mirror.PartnerOf(*track, *event)) {
            CMetaEvent copy(kMetaKeySignature, 2, data.data());
            insertAtMeasure(doc, *mirror.PartTrack(scorePart), *partner, copy);
        }
    }
    if (!inserted)
        return 0;
    // A key does not change the length of a measure, so the measure table stays as it is and only
    // the views are told.
    doc.Notify(nullptr, kHintSongLength, nullptr);
    doc.SetModifiedFlag(true);
    return 1;
}

// Answers -1 without a mirror, 0 when the measure cannot be found and 1 on success. The three
// outputs are written only on success, so a caller must check the result before using them.
int MidiLinkGetMeasureSignature(ScoreHeader* header, ScoreContext* context, int scorePart,
                                int voice, std::uint16_t measure, int& numerator, int& power,
                                std::int32_t& tick, bool next)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return -1;
    CMidDoc& doc = mirror.Doc();
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    CVoiceEvent* event = mirror.Measure(scorePart, voice, measure);
    // With next set, the question is about the measure that follows; from the last measure event
    // this leads to the 0 below.
    if (event != nullptr && next)
        event = event->GetNextMeasure(doc);
    CMidiTrack* part = mirror.PartTrack(scorePart);
    if (track == nullptr || event == nullptr || part == nullptr)
        return 0;
    // The two tracks share no handles, so the measure event's key is used to find its counterpart:
    // the first event of the part's track at or after that key, accepted only if it is a measure
    // event.
    CVoiceEvent* partner = AsMeasureEvent(
        part->EventAt(part->FindVoiceEventAtOrAfter(track->GetVoiceEventKey(event->GetHandle(0)))));
    if (partner == nullptr)
        return 0;
    // The signature in force comes from the measure before; the first
    // measure has its own.
    const CVoiceEvent* before = partner->GetPrevMeasure(doc);
    // Asked about measure 5, this reads measure 4, and tick becomes the start of measure 4, not of
    // measure 5. With next set the same call would read measure 5 itself.
    const CVoiceEvent& source = before != nullptr ? *before : *partner;
    source.GetTimeSignature(&numerator, &power);
    tick = source.GetAbsoluteTime();
    return 1;
}

int ShiftedPitch(int pitch, int index, std::uint8_t octaveShift)
{
    constexpr int kOctave = 12;
    // One byte has room for four pairs of bits, so an index outside 0 to 3 has no shift and its
    // pitch is just clamped.
    if (index >= 0 && index < 4) {
        // Two bits per index, lowest first; 3 is an octave up, 1 an octave down, 0 and 2 no shift.
        // With index 1, a shift byte of 0x0C turns pitch 60 into 72, and 0x04 turns it into 48.
        const int bits = octaveShift >> (2 * index) & 0x3;
        if (bits == 0x3)
            pitch += kOctave;
        else if (bits == 0x1)
            pitch -= kOctave;
    }
    // A shifted pitch outside the MIDI range would become a status byte.
    return std::clamp(pitch, 0, 127);
}

namespace
{

// A flag in bit 30 of a requested duration: the note fills its measure, and the length comes from
// the time signature instead of the number.
constexpr std::int32_t kWholeMeasure = 1 << 30;
// The ring a sounded note plays from, and the whole-note ticks of one step
// of its clock.
constexpr int kPreviewRecords = 100;
constexpr int kPreviewStepDivisor = 96;

// Sounds a note just inserted when the player is idle and holds no ring:
// its note-on and note-off from a ring of their own.
void soundPreview(CMidDoc& doc, const CMidiEvent& on)
{
    CMidiPlayer& player = doc.GetPlayer();
    platform::CTimerLibrary* timer = player.GetTimer();
    const CMidiEvent* off = on.GetOffEvent(doc);
    // The preview must not disturb playback: it is dropped when the player is running or still has
    // a ring, and also when the note has no end to play.
    if (timer == nullptr || off == nullptr || player.IsActive() || player.GetRing() != 0)
        return;
    const std::uint32_t ring = timer->AllocCircularBuffer(kPreviewRecords);
    if (ring == 0)
        return;
    const platform::RingRecord start{0, on.GetPlayMessage(doc, 1), on.GetPlayMessage(doc, -1), 0,
                                     0};
    // Record times count from the note-on, which sits at 0. A note from 1920 to 2400 therefore has
    // its end at 480 and sounds at once, not after the song time before it.
    const platform::RingRecord end{off->GetAbsoluteTime() - on.GetAbsoluteTime(),
                                   off->GetPlayMessage(doc, 1), off->GetPlayMessage(doc, -1), 0, 0};
    timer->PutEvent(ring, &start);
    timer->PutEvent(ring, &end);
    player.m_bToneMode = true;
    // The step follows the resolution of the song: 1920 ticks per whole note give 20. The lower
    // bound of 1 keeps the clock moving when the resolution is below 96.
    player.PlayToneRing(doc.GetSequence(), ring, 0,
                        std::max(doc.m_wWholeNoteTicks / kPreviewStepDivisor, 1));
}
// An earlier note of the same pitch and channel whose note-off lies inside
// the new note ends where the new one begins, so that the two do not sound
// over each other.
void endEarlierNotes(CMidDoc& doc, CMidiTrack& track, int pitch, int channel, std::int32_t start,
                     std::int32_t end)
{
    // The note-offs are collected first and changed afterwards, because moving them during the
    // walk would alter the list being walked.
    std::vector<CMidiEvent*> offs;
    const CEventList& list = track.GetEvents();
    // The track is in time order: the walk starts at the last measure event
    // that begins by the start.
    const std::vector<CVoiceEvent*>& measures = track.GetMeasureEvents();
    const auto after =
        std::partition_point(measures.begin(), measures.end(), [start](const CVoiceEvent* measure) {
            return measure->GetAbsoluteTime() <= start;
        });
    // With measures at 0, 1920 and 3840 and a start of 2000, the search stops at 3840 and the walk
    // begins at 1920. When no measure begins by the start, it begins at the head of the track.
    std::uint16_t h = after == measures.begin() ? list.GetHead() : (*(after - 1))->GetHandle(0);
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
        const std::int32_t t = event->GetAbsoluteTime();
        if (t >= end)
            break;
        // A note-off exactly at the start is left alone, since that note already ends in time. For
        // a new note from 960 to 1440, an earlier one from 480 to 1200 is cut to 480 ticks and
        // ends at 960.
        if (t > start && event->IsNoteOff() && event->GetPitch() == pitch &&
            event->GetChannel() == channel && event->GetOnEvent(doc) != nullptr)
            offs.push_back(event);
    }
    for (CMidiEvent* off : offs) {
        CMidiEvent* on = off->GetOnEvent(doc);
        on->SetDuration(doc, start - on->GetAbsoluteTime());
        // The new duration gives the note-off an earlier time, so it must move to its place in the
        // time order that the other walks rely on.
        track.ResortEvent(doc, off->GetHandle(0));
    }
}

// The note's length after lengthening: cut at the first measure start after
// the first one it reaches, the measure events it passes marked carried.
std::int32_t lengthen(CMidDoc& doc, CVoiceEvent* measure, std::int32_t start, std::int32_t duration,
                      int percentage)
{
    duration += duration * percentage / 100;
    if (measure == nullptr)
        return duration;
    // Start 1440 and duration 480 with 500 percent give 2880, an end at 4320. The measure at 1920
    // is the first one reached and is marked; the one at 3840 cuts the duration to 2400 and stays
    // unmarked.
    std::int32_t reference = -1;
    for (CVoiceEvent* next = measure->GetNextMeasure(doc); next != nullptr;
         next = next->GetNextMeasure(doc)) {
        const std::int32_t t = next->GetAbsoluteTime();
        // A note that ends exactly on a measure start does not reach into that measure.
        if (t >= start + duration)
            break;
        if (reference < 0)
            reference = t;
        else if (t > reference) {
            duration = t - start;
            break;
        }
        next->SetCarryByte(static_cast<std::uint8_t>(next->GetCarryByte() | kCarryMark));
    }
    return duration;
}

} // namespace

int MidiLinkInsertNote(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                       const NoteRequest& request)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CMidDoc& doc = mirror.Doc();
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    if (track == nullptr)
        return 0;
    const int channel =
        track->AddVoicePort(doc, request.bFirst, request.bSecond, doc.GetColorMode());
    // The pitch is the low byte of the note value. The channel selects the pair of shift bits, so
    // it has to be known first, and channels from 4 up are never shifted.
    const int pitch = ShiftedPitch(request.nNoteValue & 0xFF, channel, request.bOctaveShift);
    CVoiceEvent* measure = mirror.Measure(scorePart, voice, request.place.wMeasure);

    // The flag bit is removed so that it cannot be taken for a huge length.
    std::int32_t duration = request.nDuration & ~kWholeMeasure;
    if ((request.nDuration & kWholeMeasure) != 0) {
        int numerator = 0;
        int power = 0;
        if (measure != nullptr)
            measure->GetTimeSignature(&numerator, &power);
        // With 1920 ticks per whole note, 6/8 gives 240 * 6 = 1440. Without a measure the
        // numerator stays 0 and so does the duration; the insertion below then uses one tick.
        duration = (doc.m_wWholeNoteTicks >> ClampDenominatorPower(power)) * numerator;
    }
    const std::int32_t start =
        std::max((measure != nullptr ? measure->GetAbsoluteTime() : 0) + request.place.nOffset, 0);
    // Notes joined to a following one keep their written length, since a longer one would run into
    // its own continuation.
    if (request.nLengthening != 0 && !request.bTiedToNext && !request.bTieLink)
        duration = lengthen(doc, measure, start, duration, request.nLengthening);

    CVoiceNoteEvent note(true, request.bVoice);
    note.SetPitch(pitch);
    note.SetChannel(doc, channel);
    // Pitch and channel are read back from the note, so they must be set before this. It also has
    // to run before the insertion, or the new note's own note-off could be among those found.
    endEarlierNotes(doc, *track, note.GetPitch(), note.GetChannel(), start, start + duration);
    if (request.nAccent != 0)
        note.SetAccent(true, request.nAccent);
    note.SetFixedVelocity(request.bFixedVelocity);
    note.SetBaseVelocity(std::clamp(request.nVelocity, 0, 127));
    note.SetVelocity(std::clamp(request.nVelocity, 0, 127));
    // The song must reach to the note's end, not just to its start.
    GrowSongTo(doc, start + duration);
    note.SetTimeOffset(start);
    note.SetBar(request.place.nRecordOffset);
    // Without a hint both halves would find their place walking back from
    // the track's end, through every later measure of a long score.
    const std::uint16_t hint = request.place.wHint != 0
                                   ? request.place.wHint
                                   : track->FindVoiceEventAfter(start + std::max(duration, 1));
    // The note-off is inserted along with the note-on, at least one tick later, so that the two do
    // not share a tick.
    const std::uint16_t handle =
        note.InsertInTrack(doc, *track, false, false, hint, std::max(duration, 1), false, true);
    auto* on = dynamic_cast<CNoteEvent*>(track->EventAt(handle));
    if (on == nullptr)
        return 0;

    CVoiceEvent* parent = measure;
    // A tie link can hang from a later measure event than its own: the first one from wTie on with
    // the attribute bit set and a gap to its neighbour. If none is found, the note's own measure
    // remains the parent.
    if (request.bTieLink && request.wTie != 0) {
        CVoiceEvent* tie = mirror.Measure(scorePart, voice, request.wTie);
        for (; tie != nullptr; tie = tie->GetNextMeasure(doc)) {
            if ((tie->GetContextFlags() & kAttributeBit6) != 0 &&
                tie->GetNeighbourGap(doc, false) != 0)
                break;
        }
        if (tie != nullptr)
            parent = tie;
    }
    if (parent != nullptr)
        on->SetParent(doc, parent, false, true);
    // The tie to the note before is kept on the note-on and the tie to the note after on the
    // note-off, so a note in the middle of a chain has both set.
    on->SetTied(request.bTiedFromPrevious);
    if (CMidiEvent* off = on->GetOffEvent(doc))
        off->SetTied(request.bTiedToNext);
    if (request.nAccent != 0)
        doc.UpdateVovNoteFromEvent(*on);
    // This comes last because the preview reads its messages and its length from the finished note
    // in the track.
    if (request.bSound)
        soundPreview(doc, *on);
    return 1;
}

namespace
{

constexpr std::uint8_t kDefaultRampLow = 50;
constexpr std::uint8_t kDefaultRampHigh = 105;

// A percentage of 0 means none was given and chooses a default: the high one when the other end
// has the low one, otherwise the low one.
std::uint8_t rampLevel(int percentage, std::uint8_t other)
{
    if (percentage != 0)
        return static_cast<std::uint8_t>(std::clamp(percentage, 0, 255));
    return other == kDefaultRampLow ? kDefaultRampHigh : kDefaultRampLow;
}

} // namespace

int MidiLinkInsertDynamicRange(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                               const ContentPlace& place, bool startKind, std::uint16_t value,
                               int percentage, std::int32_t length)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CMidDoc& doc = mirror.Doc();
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    if (track == nullptr)
        return 0;
    // Without a percentage the first end gets 50 and the second 105. A given percentage, say 80,
    // goes to both ends and makes a level ramp.
    const std::uint8_t firstLevel = rampLevel(percentage, static_cast<std::uint8_t>(percentage));
    const std::uint8_t secondLevel = rampLevel(percentage, firstLevel);
    const auto tag = static_cast<std::uint8_t>(voice);
    CSpanEvent first(startKind, tag, value, firstLevel);
    CVoiceEvent* measure = mirror.Measure(scorePart, voice, place.wMeasure);
    const std::uint16_t firstHandle = placeContent(doc, *track, first, measure, place);
    auto* placed = AsHairpinEvent(track->EventAt(firstHandle));
    if (placed == nullptr)
        return 0;
    CSpanEvent second(!startKind, tag, value, secondLevel);
    // The second end is measured from where the first really landed, not from the request, since
    // clamping may have moved it. A negative length puts both on the same tick.
    second.SetTimeOffset(placed->GetAbsoluteTime() + std::max(length, 0));
    second.SetBar(place.nRecordOffset);
    const std::uint16_t secondHandle =
        second.InsertInTrack(doc, *track, true, false, firstHandle, 0, false, true);
    auto* end = AsHairpinEvent(track->EventAt(secondHandle));
    if (end == nullptr)
        return 0;
    // Each end must know the other, and the pointers must lead to the events in the track, not to
    // the locals that were inserted.
    placed->SetPartner(end);
    end->SetPartner(placed);
    return 1;
}

int MidiLinkInsertDynamicChange(ScoreHeader* header, ScoreContext* context, int scorePart,
                                int voice, const ContentPlace& place, int startPercentage,
                                int endPercentage, std::int32_t length)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    if (track == nullptr)
        return 0;
    // Unlike a hairpin, this is a single event holding both levels and its length. It is just
    // stored here; MidiLinkApplyDynamicChanges brings it to the notes.
    CValueEvent change(static_cast<std::uint8_t>(std::clamp(startPercentage, 0, 255)),
                       static_cast<std::uint8_t>(std::clamp(endPercentage, 0, 255)),
                       std::max(length, 0));
    return placeContent(mirror.Doc(), *track, change,
                        mirror.Measure(scorePart, voice, place.wMeasure), place) != 0
               ? 1
               : 0;
}

int MidiLinkResetDynamics(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                          std::uint16_t from, std::uint16_t to, int voiceNumber)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CMidDoc& doc = mirror.Doc();
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    if (track == nullptr || from == 0 || track->EventAt(from) == nullptr)
        return 0;
    const CEventList& list = track->GetEvents();
    // `from` must be the event directly behind a measure event, because the marks of ramps running
    // into the measure are read from that measure event.
    const CVoiceEvent* measure = AsMeasureEvent(track->EventAt(list.GetPrev(from)));
    if (measure == nullptr)
        return 0;
    const auto rampOfVoice = [voiceNumber](CMidiEvent* event) {
        return AsHairpinEvent(event) != nullptr && event->GetSourceId() == voiceNumber;
    };
    // The marks hold one bit per voice: 0x04 says that a ramp of voice 2 runs into this measure.
    // The range check comes first, as voices outside 0 to 7 have no bit.
    const bool carriedIn = voiceNumber >= 0 && voiceNumber < 8 &&
                           ((measure->GetDynamicsMarks() >> voiceNumber) & 1) != 0;
    // A ramp begun in an earlier measure also covers notes of this one, so the nearest hairpin
    // event of the voice before `from` is applied, and no other.
    for (std::uint16_t h = list.GetPrev(from); carriedIn && h != 0; h = list.GetPrev(h)) {
        CMidiEvent* event = track->EventAt(h);
        if (rampOfVoice(event)) {
            event->ApplyRamp(doc, voiceNumber, false);
            break;
        }
    }
    // Only this voice's ramps: applied for this voice, another voice's
    // levels would land on this voice's notes; a dynamic change covers every
    // voice and is applied once for the measure (MidiLinkApplyDynamicChanges).
    for (std::uint16_t h = from; h != 0 && h != to; h = list.GetNext(h)) {
        CMidiEvent* event = track->EventAt(h);
        if (event != nullptr && rampOfVoice(event))
            event->ApplyRamp(doc, voiceNumber, false);
    }
    return 1;
}

namespace
{

// The other end of a hairpin event while the track holds it (an end an
// undo list keeps is gone from the song).
CSpanEvent* partnerIn(CMidiTrack& track, const CSpanEvent& span)
{
    CMidiEvent* partner = span.GetSpanPartner();
    // Comparing the pointer as well as the handle matters, since another event may by now be found
    // under the same handle. The partner's handle is read from the object itself, so the object
    // must still exist, in the track or in an undo list.
    return partner != nullptr && track.EventAt(partner->GetHandle(0)) == partner
               ? AsHairpinEvent(partner)
               : nullptr;
}

// The hairpin event of the voice and pair of the wanted kind; with
// `unpaired`, only one without its other end.
CSpanEvent* findHairpin(CMidiTrack& track, const HairpinEnd& end, bool start, bool unpaired)
{
    const CEventList& list = track.GetEvents();
    for (std::uint16_t h = list.GetHead(); h != 0; h = list.GetNext(h)) {
        CSpanEvent* span = AsHairpinEvent(track.EventAt(h));
        // Voice, pair number and kind are compared together, since both ends of a pair carry the
        // same voice and number. The first match from the head of the track wins.
        if (span != nullptr && span->IsSpanStart() == start &&
            span->GetSourceId() == end.voiceTag && span->GetIdWord() == end.id &&
            (!unpaired || partnerIn(track, *span) == nullptr))
            return span;
    }
    return nullptr;
}

std::uint8_t levelByte(int level)
{
    return static_cast<std::uint8_t>(std::clamp(level, 0, 255));
}

void link(CSpanEvent& start, CSpanEvent& end)
{
    start.SetPartner(&end);
    end.SetPartner(&start);
}

} // namespace

int MidiLinkStartHairpin(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                         const ContentPlace& place, const HairpinEnd& start, int endLevel,
                         std::int32_t length)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CMidDoc& doc = mirror.Doc();
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    if (track == nullptr)
        return 0;
    CSpanEvent first(true, start.voiceTag, start.id, levelByte(start.level));
    const std::uint16_t handle =
        placeContent(doc, *track, first, mirror.Measure(scorePart, voice, place.wMeasure), place);
    CSpanEvent* placed = AsHairpinEvent(track->EventAt(handle));
    if (placed == nullptr)
        return 0;
    // An end that waits without a start, as MidiLinkEndHairpin leaves it when it finds none, is
    // taken as the other end. endLevel and length are then not used. The ramp is not applied here.
    if (CSpanEvent* waiting = findHairpin(*track, start, false, true)) {
        link(*placed, *waiting);
        return 1;
    }
    // Otherwise the start gets a provisional end, so that the pair is complete from the beginning.
    // MidiLinkEndHairpin later replaces it with the real one.
    CSpanEvent second(false, start.voiceTag, start.id, levelByte(endLevel));
    second.SetTimeOffset(placed->GetAbsoluteTime() + std::max(length, 0));
    second.SetBar(place.nRecordOffset);
    CSpanEvent* end = AsHairpinEvent(
        track->EventAt(second.InsertInTrack(doc, *track, true, false, handle, 0, false, true)));
    if (end == nullptr)
        return 0;
    link(*placed, *end);
    return 1;
}

int MidiLinkEndHairpin(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                       const ContentPlace& place, const HairpinEnd& end)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CMidDoc& doc = mirror.Doc();
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    if (track == nullptr)
        return 0;
    CVoiceEvent* measure = mirror.Measure(scorePart, voice, place.wMeasure);
    // A start that already has an end is wanted too, because that end is the one to be replaced.
    CSpanEvent* start = findHairpin(*track, end, true, false);
    if (start != nullptr) {
        // Deleting the old end takes its ramp back and unlinks the start.
        if (CSpanEvent* old = partnerIn(*track, *start))
            old->Delete(doc, track, false, nullptr);
    }
    // The old end is gone before the new one goes in, so the start never has two ends and the old
    // ramp does not mix with the new.
    CSpanEvent last(false, end.voiceTag, end.id, levelByte(end.level));
    CSpanEvent* placed =
        AsHairpinEvent(track->EventAt(placeContent(doc, *track, last, measure, place)));
    if (placed == nullptr)
        return 0;
    // The notes the ramp covers lie before its end: all of them are in.
    if (start != nullptr) {
        link(*start, *placed);
        start->ApplyRamp(doc, end.voiceTag, false);
    }
    return 1;
}

int MidiLinkResetMeasureDynamics(ScoreHeader* header, ScoreContext* context, int scorePart,
                                 int voice, std::uint16_t opening, std::uint16_t closing,
                                 int voiceNumber)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    if (track == nullptr || AsMeasureEvent(track->EventAt(opening)) == nullptr)
        return 0;
    // The range starts behind the opening measure event, which is what MidiLinkResetDynamics
    // requires of `from`. If nothing follows, the handle is 0 and the call is refused there. That
    // function opens a mirror scope of its own inside this one.
    return MidiLinkResetDynamics(header, context, scorePart, voice,
                                 track->GetEvents().GetNext(opening), closing, voiceNumber);
}

// Returns how many changes were applied, so 0 can mean a measure without changes as well as a
// refused call. Call it once per measure, after its notes are in.
int MidiLinkApplyDynamicChanges(ScoreHeader* header, ScoreContext* context, int scorePart,
                                int voice, std::uint16_t opening, std::uint16_t closing)
{
    CMirrorScope mirror(header, context, false);
    if (!mirror)
        return 0;
    CMidiTrack* track = mirror.VoiceTrack(scorePart, voice);
    if (track == nullptr || AsMeasureEvent(track->EventAt(opening)) == nullptr)
        return 0;
    const CEventList& list = track->GetEvents();
    int applied = 0;
    // Both measure events are left out of the walk. A closing handle of 0 lets it run to the end
    // of the track.
    for (std::uint16_t h = list.GetNext(opening); h != 0 && h != closing; h = list.GetNext(h)) {
        if (CValueEvent* change = AsVelocityRampEvent(track->EventAt(h))) {
            change->ApplyRamp(mirror.Doc(), 0, false);
            ++applied;
        }
    }
    return applied;
}
