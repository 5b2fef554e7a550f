/*
 * Turns one stem record and the note records behind it into inserted MIDI notes. The stem's marks
 * first settle the duration, lengthening, ornament and accent its heads share; each head then gets
 * its key, and a planner splits it into run notes that are inserted one by one. Times are held in
 * units of 210 to a tick until they are rounded. The accidental memory is shared by the stems of a
 * measure and changes as heads are read, so the order of calls affects the keys.
 */
#include "midi/conversion/note_emission.h"

#include "midi/conversion/head_clef.h"
#include "midi/conversion/midi_measure_content.h"
#include "midi/conversion/note_run.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/played_articulations.h"
#include "store/records/record_view.h"

#include <algorithm>

namespace
{

constexpr std::uint8_t kFermataBits = 0x03;    // stem byte 25
constexpr std::uint8_t kMarkAccidental = 0x06; // ornament bytes: the auxiliary accidental
constexpr std::uint8_t kTieToNext = 0x80;       // note byte 11
constexpr std::uint8_t kTieFromPrevious = 0x08; // note byte 11
constexpr std::uint8_t kSoundOnInsert = 0x01;   // note byte 15
constexpr int kFermataStart = 2;                // tempo-map marks of a fermata
constexpr int kFermataEnd = 1;

// The accidental byte a trill-line or ornament accidental stands for.
std::uint8_t neighbourAccidental(std::uint8_t bits)
{
    // The two bits are a code, not separate flags: 2 becomes 0x80, which NoteKey reads as a sharp,
    // 4 becomes 0x20, a flat, and 6 becomes 0x08, a natural.
    switch (bits & kMarkAccidental) {
    case 2:
        return 0x80;
    case 4:
        return 0x20;
    case 6:
        return 0x08;
    default:
        return 0;
    }
}

// A neighbour's key, without the neighbour's accidental entering the
// measure's memory.
int neighbourKey(int position, const HeadClef& clef, std::uint8_t bits,
                 const AccidentalMemory& memory)
{
    // NoteKey writes a given accidental into the memory it receives, so it gets a copy;
    // accidentals already written in the measure still apply to the neighbour.
    AccidentalMemory copy = memory;
    return NoteKey(position, clef.clef, neighbourAccidental(bits), copy, clef.key);
}

// The head's place in the arpeggio, matched by staff position; -1 when the column's list lacks
// that position.
int arpeggioIndex(const ChordColumn& column, int position)
{
    for (int i = 0; i < column.arpeggio.count; ++i)
        if (column.arpeggio.positions[static_cast<std::size_t>(i)] == position)
            return i;
    return -1;
}

} // namespace

int EmitStem(const StemEmission& emission, int columnIndex, int slotIndex)
{
    MeasureBuffer& buffer = *emission.buffer;
    MeasureHeader& head = buffer.header;
    const ChordColumn& column = buffer.columns[static_cast<std::size_t>(columnIndex)];
    const StemSlot& slot = column.stems[static_cast<std::size_t>(slotIndex)];
    std::uint8_t* bytes = emission.stream + slot.stemOffset;
    if (slot.stemOffset == 0 || !HasTag(bytes, "stem"))
        return 0;
    const StemRecord& stem = StemView(bytes);
    // Slots are grouped in lanes of kConversionVoices, so the remainder is the voice that also
    // indexes the column's slur and trill arrays.
    const int voice = slotIndex % kConversionVoices;
    const bool plain = GetPlainNotesMode();
    std::int32_t duration = TimeOfUnits(slot.duration);
    // Lengthening starts from the slur value, and a tenuto replaces it rather than adding to it.
    int lengthening = column.slurValue[static_cast<std::size_t>(voice)];
    // A negative amount switches a mark off. Staccato is tried first, so with both marks present
    // tenuto counts only when the staccato amount is negative. A tied slot keeps its full
    // duration.
    if (!plain && (slot.flags & kSlotTied) == 0) {
        const int staccato = PerformanceAmount(stem, StemPerformance::Staccato);
        const int tenuto = PerformanceAmount(stem, StemPerformance::Tenuto);
        if ((stem.m_bArticulations & stem_marks::kStaccatoBits) != 0 && staccato >= 0)
            duration = StaccatoDuration(duration, staccato);
        else if ((stem.m_bArticulations & stem_marks::kTenutoBits) != 0 && tenuto >= 0)
            lengthening = tenuto;
    }

    // The ornament of the first head, or the tremolo.
    std::uint8_t ornament = 0;
    std::uint8_t trillLine = column.trillLine[static_cast<std::size_t>(voice)];
    const std::uint8_t marks[] = {stem.m_bMordent, stem.m_bInvertedMordent, stem.m_bTurn};
    const std::uint8_t kinds[] = {kOrnamentLowerMordent, kOrnamentUpperMordent, kOrnamentTurn};
    int strokes = 0;
    if (!plain) {
        // The first mark present wins, in the order of the arrays. Its accidental bits join the
        // trill line's, since the neighbour keys are later computed from that one byte.
        for (int m = 0; m < 3 && ornament == 0; ++m)
            if ((marks[m] & stem_marks::kOrnamentPresent) != 0) {
                ornament = kinds[m];
                trillLine = static_cast<std::uint8_t>(trillLine | (marks[m] & kMarkAccidental));
            }
        strokes =
            std::min<int>(stem.m_bTremolo & stem_marks::kTremoloStrokes, kMostTremoloStrokes);
        // A tremolo gives way to an ornament. Its code rises by two for each stroke: one stroke
        // gives the base value, two give base + 2, three give base + 4.
        if (ornament == 0 && strokes > 0)
            ornament = static_cast<std::uint8_t>(kOrnamentTremolo + 2 * (strokes - 1));
    }

    // Adding 105, half of 210, rounds to the nearest tick. The end is rounded as a position, not
    // as start plus a rounded length: start 104 with duration 212 gives ticks 0 and 2, although
    // 212 alone would round to 1. A stem beginning where this one ends therefore shares its tick.
    const std::int32_t startTick = (column.start + 105) / 210;
    const std::int32_t endTick = (column.start + duration + 105) / 210;
    const int fermata = PerformanceAmount(stem, StemPerformance::Fermata);
    const bool hasFermata = (stem.m_bFermataBowing & kFermataBits) != 0 && fermata >= 0;
    const bool skipTempo = head.scorePart != 0;
    // Plain mode does not suppress the fermata. This mark opens it with its amount, and the
    // matching call after the notes closes it, so both must use the same condition.
    if (hasFermata)
        MidiLinkSetTempo(emission.header, emission.context, skipTempo, head.staffId, -1,
                         head.openingEvent, head.closingEvent, kFermataStart, startTick, fermata);

    const int accent = (stem.m_bArticulations & stem_marks::kAccentBits) != 0
                           ? std::max(PerformanceAmount(stem, StemPerformance::Accent), 0)
                           : 0;
    int inserted = 0;
    bool first = true;
    // The heads follow their stem in the stream. The walk ends at a record of size 0, which could
    // not advance it, or at a tag that begins something else; other records in between are stepped
    // over.
    for (std::int32_t at = slot.stemOffset + RecordSizeOf(bytes);
         RecordSizeOf(emission.stream + at) != 0; at += RecordSizeOf(emission.stream + at)) {
        std::uint8_t* record = emission.stream + at;
        if (HasTag(record, "stem") || HasTag(record, "vrte") || HasTag(record, "grcn") ||
            HasTag(record, "barl") || HasTag(record, "send"))
            break;
        if (!HasTag(record, "not~"))
            continue;
        NoteRecord& note = NoteView(record);
        const bool sound = (note.m_bSoundOnInsert & kSoundOnInsert) != 0;
        // The request to sound is used up here, in the stream itself, so converting the same
        // record again stays silent unless the bit is set anew.
        note.m_bSoundOnInsert = static_cast<std::uint8_t>(note.m_bSoundOnInsert & ~kSoundOnInsert);
        const bool tiedToNext = (note.m_bTies & kTieToNext) != 0;
        // The comparison uses the performed duration, so a stem shortened by staccato no longer
        // reaches the fitted end. A fitted end of 0 turns the test off.
        if (tiedToNext && emission.fittedEnd > 0 && column.start + duration == emission.fittedEnd)
            head.convertNext = true;
        const HeadClef clef = ClefOfHead(emission, column, note);
        // This comes before the neighbour keys because it records the head's own accidental in the
        // shared memory, where later heads and the neighbours find it.
        const int key =
            NoteKey(note.m_bPosition, clef.clef, note.m_bAccidental, *emission.memory, clef.key);

        NoteRunInput input;
        input.start = column.start;
        input.duration = duration;
        input.writtenDuration = TimeOfUnits(slot.duration);
        if (slot.arpeggiated) {
            // The delay is worked out in whole ticks from the rounded length. Start and duration
            // then change by the same number of units, so a delay of 5 ticks moves the start by
            // 1050 units and leaves the end in place.
            const std::int32_t ticks = (column.start + duration + 105) / 210 - startTick;
            const std::int32_t delay =
                ArpeggioDelay(arpeggioIndex(column, note.m_bPosition), column.arpeggio.count,
                              column.arpeggio.spread, ticks);
            input.start += delay * 210;
            input.duration -= delay * 210;
        }
        input.mainKey = key;
        // The ornament or tremolo goes to the first head alone, while the trill line's bits go to
        // each head of the stem.
        input.ornament =
            plain ? 0 : static_cast<std::uint8_t>((trillLine | (first ? ornament : 0)));
        input.trillMode = column.trillMode[static_cast<std::size_t>(voice)];
        input.trillsUp = GetTrillOption() != 0;
        input.tremoloStrokes = strokes;
        input.tiedToNext = tiedToNext;
        input.tiedFromPrevious = (note.m_bTies & kTieFromPrevious) != 0;
        // Neighbour keys are computed just for ornaments that are not a tremolo; they are the
        // staff positions one below and one above the head.
        if ((input.ornament & kOrnamentBits) != 0 &&
            (input.ornament & kOrnamentBits) != kOrnamentTremolo) {
            input.lowerKey = neighbourKey(note.m_bPosition - 1, clef, trillLine, *emission.memory);
            input.upperKey = neighbourKey(note.m_bPosition + 1, clef, trillLine, *emission.memory);
        }
        // An accented slot brings its own velocity, which replaces the head's and is marked as
        // fixed in the request.
        const int velocity = (slot.flags & kSlotAccented) != 0 ? slot.velocity : note.m_bVelocity;
        // The planner calls back for each note of the run. They share the record offset of the
        // head, so several MIDI notes can point to one note record.
        PlanNoteRun(input, [&](const RunNote& run) {
            NoteRequest request;
            request.place.nRecordOffset = at;
            request.place.wMeasure = head.openingEvent;
            request.place.nOffset = run.tick;
            request.bFirst = static_cast<std::uint8_t>(voice);
            request.bVoice = static_cast<std::uint8_t>(voice);
            request.bSecond = emission.templateByte;
            request.nNoteValue = run.key;
            request.nDuration = run.ticks;
            request.bTiedToNext = run.tiedToNext;
            request.bTiedFromPrevious = run.tiedFromPrevious;
            request.nAccent = accent;
            request.bFixedVelocity = (slot.flags & kSlotAccented) != 0;
            request.nVelocity = velocity;
            request.nLengthening = lengthening;
            request.bOctaveShift = column.octaveLines;
            request.bSound = sound;
            inserted += MidiLinkInsertNote(emission.header, emission.context, head.scorePart,
                                           head.staffId, request);
        });
        first = false;
    }
    if (hasFermata)
        MidiLinkSetTempo(emission.header, emission.context, skipTempo, head.staffId, -1,
                         head.openingEvent, head.closingEvent, kFermataEnd, endTick, 0);
    return inserted;
}
