#pragma once
// The content of a measure in a score's MIDI mirror: volume and sustain
// pedal, lyrics, tempo, and time and key signatures. A content event lies at
// the time of its measure event plus its offset (at least 0; the offset
// alone without a measure event), hangs from the measure event so that it
// moves with it, and keeps the offset of its notation record; the song grows
// to reach it.
//
// Each operation looks up (score header, score context) in the binding
// table, raises the document's busy count while it works and returns 0 when
// the score is unbound or what it names is missing. Handles are node handles
// in the voice track of (score part, voice); 0 names no measure event.
//
// UI thread only.

#include <cstdint>
#include <string>

struct ScoreContext;
struct ScoreHeader;

// Where a content event goes: its notation record's offset, its measure
// event, the event to search from, and its offset from the measure's start.
struct ContentPlace {
    int nRecordOffset = 0;
    std::uint16_t wMeasure = 0;
    std::uint16_t wHint = 0;
    std::int32_t nOffset = 0;
};

// Controller 7 with `volume`, on the channel of the voice pair.
int MidiLinkInsertVolumeEvent(ScoreHeader* header, ScoreContext* context, int scorePart,
                              int voice, const ContentPlace& place, std::uint8_t first,
                              std::uint8_t second, int volume);
// Controller 64, 127 when `down`, else 0.
int MidiLinkInsertPedalEvent(ScoreHeader* header, ScoreContext* context, int scorePart,
                             int voice, const ContentPlace& place, std::uint8_t first,
                             std::uint8_t second, bool down);
// A lyric (meta type 5) in a measure (a measure handle is required); the
// track then starts with a lyric at tick 0, an empty one when it had none
// before its first later event. The document is modified.
int MidiLinkInsertLyric(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                        const ContentPlace& place, const std::string& text);
// A tempo of |tempo| quarters a minute: with both handles, at the partner of
// the first measure event of voice (score part 0, voice) plus the offset,
// hanging from it (a record offset of -1 keeps `tempo` itself as the value,
// with `reference` as its extra byte: the conversion's fermata marks);
// without them, the tempo at tick 0. 0 for a tempo of 0, with `skip`, or
// unbound.
int MidiLinkSetTempo(ScoreHeader* header, ScoreContext* context, bool skip, int voice,
                     int recordOffset, std::uint16_t first, std::uint16_t second, int tempo,
                     std::int32_t offset, int reference);
// Microseconds per quarter note of `bpm` quarters a minute (its absolute
// value), rounded; 0 for 0.
std::uint32_t TempoToMicroseconds(int bpm);
// A time signature at the partner of the measure event when another partner
// follows it (score part 0 only; a denominator of 0 or a numerator of 0 is
// refused; the denominator is a power of two, at most 128). The measure
// table is rebuilt and the views and controls told (hint 17); the document
// is modified.
int MidiLinkInsertTimeSignature(ScoreHeader* header, ScoreContext* context, int scorePart,
                                int voice, std::uint16_t measure, int numerator,
                                int denominator);
// A key signature (sharps positive) at the measure event when an event
// follows it, in the voice track (negative voice: the score part's track)
// and, for a voice track without `partnerDone`, at its partner too.
int MidiLinkInsertKeySignature(ScoreHeader* header, ScoreContext* context, int scorePart,
                               int voice, std::uint16_t measure, int key, bool partnerDone);
// The time signature in force at the measure event (or at the one after it,
// with `next`): the numerator, denominator power and tick of the measure
// before its partner. 1 when found, 0 when not, -1 when unbound.
int MidiLinkGetMeasureSignature(ScoreHeader* header, ScoreContext* context, int scorePart,
                                int voice, std::uint16_t measure, int& numerator, int& power,
                                std::int32_t& tick, bool next);

// A note of the conversion.
struct NoteRequest {
    ContentPlace place;       // its measure event (wMeasure) and offset
    std::uint16_t wTie = 0;   // the measure event a tie-linked note hangs from the run of
    std::uint8_t bFirst = 0;  // the voice pair, whose index is the note's channel
    std::uint8_t bSecond = 0;
    int nNoteValue = 60;      // pitch in the low byte
    // Ticks; with bit 30 the whole measure.
    std::int32_t nDuration = 96;
    bool bTiedToNext = false;
    bool bTiedFromPrevious = false;
    int nAccent = 0;          // percentage added to the velocity
    bool bFixedVelocity = false;
    bool bTieLink = false;
    int nVelocity = 100;
    int nLengthening = 0;     // percentage added to the duration
    // Two bits per voice index: both raise the pitch by an octave, the low
    // one alone lowers it.
    std::uint8_t bOctaveShift = 0;
    // Sound the note (only while the player is idle and holds no ring).
    bool bSound = false;
    // The staff's voice (0..3) the note belongs to: that voice's hairpins
    // change its velocity.
    std::uint8_t bVoice = 0;
};
// Inserts the note and its note-off, hung from its measure event (or the
// end of the tie target's run). A lengthened note stops at the first later
// measure start it crosses, and the measure events it passes are marked
// carried. Pitches are kept within 0..127. A sounded note plays from a ring
// of its own, its clock stepping whole-note ticks / 96 at a time. 1; 0 when
// unbound or the insertion fails.
int MidiLinkInsertNote(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                       const NoteRequest& note);
// The pitch of a note of voice index `index` after the octave-shift byte.
int ShiftedPitch(int pitch, int index, std::uint8_t octaveShift);

// A dynamic ramp: a pair of linked events `length` ticks apart, the first of
// start kind (type 4) when `startKind` is set, else of end kind (5), the
// second of the other; both carry `value` and the percentage, a percentage
// of 0 becoming 105 when the other end's is 50, else 50. The first is placed
// and hung from the measure event.
int MidiLinkInsertDynamicRange(ScoreHeader* header, ScoreContext* context, int scorePart,
                               int voice, const ContentPlace& place, bool startKind,
                               std::uint16_t value, int percentage, std::int32_t length);
// Sets the velocities again that the dynamics of voice `voiceNumber` (the
// voice tag of its ramps) give the notes of the voice track from `from` up
// to `to` (0: the track's end): a ramp of that voice begun before and
// marked in bit `voiceNumber` of the measure's dynamics byte, then every
// dynamic event of the range once a ramp of that voice has started it. 1;
// 0 when unbound or the event before `from` is not a measure event.
int MidiLinkResetDynamics(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                          std::uint16_t from, std::uint16_t to, int voiceNumber);
// A dynamic change (type 6) from one percentage to another over `length`.
int MidiLinkInsertDynamicChange(ScoreHeader* header, ScoreContext* context, int scorePart,
                                int voice, const ContentPlace& place, int startPercentage,
                                int endPercentage, std::int32_t length);

// One end of a hairpin of the staff's voice `voiceTag`, the pair `id` (the
// hairpin's pair id in the stave), at `level`. Its two ends may lie in
// different measures and each is converted with its own measure, so each
// finds the other by voice and id in the voice track.
struct HairpinEnd {
    std::uint8_t voiceTag = 0;
    std::uint16_t id = 0;
    int level = 0;
};
// Places the start of a hairpin, linked to the end of the same voice and id
// when the track holds one without a start; else to a provisional end
// `length` ticks later at `endLevel` (where a later end moves it). Applies
// nothing: MidiLinkResetDynamics does, once the measure's notes are in.
int MidiLinkStartHairpin(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                         const ContentPlace& place, const HairpinEnd& start, int endLevel,
                         std::int32_t length);
// Places the end of a hairpin: the end its start already has (provisional,
// or from a conversion before) moves here and takes the level, the ramp it
// made taken back first; a start without an end gets this one, and the
// ramp is applied (the notes it covers lie before its end, so they are
// in); without a start the end waits for one.
int MidiLinkEndHairpin(ScoreHeader* header, ScoreContext* context, int scorePart, int voice,
                       const ContentPlace& place, const HairpinEnd& end);
// MidiLinkResetDynamics over the events of a measure: from the event after
// the measure event `opening` up to the measure event `closing`.
int MidiLinkResetMeasureDynamics(ScoreHeader* header, ScoreContext* context, int scorePart,
                                 int voice, std::uint16_t opening, std::uint16_t closing,
                                 int voiceNumber);
// Applies every dynamic change (type 6) between the measure events `opening`
// and `closing` once to the notes it covers. The number applied.
int MidiLinkApplyDynamicChanges(ScoreHeader* header, ScoreContext* context, int scorePart,
                                int voice, std::uint16_t opening, std::uint16_t closing);
