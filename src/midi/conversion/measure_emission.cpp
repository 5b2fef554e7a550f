/*
 * Puts a collected and timed measure into the MIDI mirror and writes the results back into the
 * stave's records. EmitMeasure drives it in a fixed order: the old events go, the length is
 * fitted, grace notes, beams and swing settle the buffer, and only then are the columns walked. A
 * StemEmission carries the shared state to the mark and stem emitters; its templateByte is set
 * anew before each stem. Ramps and dynamic changes come after all notes, as they set the
 * velocities of notes already there. Buffer positions are in units, whereas the MIDI calls and the
 * chord and barline records take ticks.
 */
#include "midi/conversion/measure_emission.h"

#include "midi/conversion/beam_grouping.h"
#include "midi/conversion/conversion_state.h"
#include "midi/conversion/glissando.h"
#include "midi/conversion/grace_placement.h"
#include "midi/conversion/mark_emission.h"
#include "midi/conversion/midi_measure_content.h"
#include "midi/conversion/midi_measure_fit.h"
#include "midi/conversion/midi_voice_events.h"
#include "midi/conversion/note_emission.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/swing.h"
#include "store/object_ids.h"
#include "store/object_stream.h"
#include "store/record_text.h"
#include "store/records/record_view.h"
#include "store/score_header.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace
{

constexpr std::uint8_t kExplicitVoiceByte = 0x40; // stem byte 19: the voice is the stem's lane

// The fitted length in ticks of the measure the MIDI side keeps; the
// content's own length when the score is unbound.
std::int32_t fitMeasure(ScoreHeader* header, ScoreContext* context, const MeasureHeader& head)
{
    // The measure word holds a length and flag bits together. Only the length is converted to
    // ticks; the flags are split off first and joined again in the call, where the mask keeps a
    // large tick count from running into them.
    const std::uint32_t flags = head.measureWord & ~kFitLengthMask;
    const auto ticks = static_cast<std::uint32_t>(
        UnitsToTicks(static_cast<std::int32_t>(head.measureWord & kFitLengthMask)));
    const FitResult fit =
        MidiLinkFitMeasure(header, context, head.scorePart, head.staffId, head.openingEvent,
                           head.closingEvent, flags | (ticks & kFitLengthMask), false);
    // A negative fitted length means there is none to use, so the content's length is converted
    // instead and the caller gets ticks either way.
    return fit.nLength >= 0 ? fit.nLength : UnitsToTicks(head.contentLength);
}

// A measure opened by a record other than a "barl" has nowhere to keep its length and is left
// alone. The signature bytes change only when the lookup returns 1; otherwise the barline keeps
// those it had, though its length is new.
void writeBarline(ScoreHeader* header, ScoreContext* context, std::uint8_t* stream,
                  const MeasureHeader& head, std::int32_t length)
{
    std::uint8_t* opening = stream + head.openingOffset;
    if (!HasTag(opening, "barl"))
        return;
    BarlineRecord& barline = BarlineView(opening);
    barline.m_nMeasureTicks = length;
    int numerator = 0;
    int power = 0;
    std::int32_t tick = 0;
    if (MidiLinkGetMeasureSignature(header, context, head.scorePart, head.staffId,
                                    head.openingEvent, numerator, power, tick, false) == 1) {
        // The denominator comes as a power of two: 2 gives 1 << 2 = 4, 3 gives 8. The clamp keeps
        // the result within 1..128, which fits the byte.
        barline.m_bMeasureDenominator = static_cast<std::uint8_t>(1 << std::clamp(power, 0, 7));
        barline.m_bMeasureNumerator = static_cast<std::uint8_t>(numerator);
    }
}

// The lyric of the column's chord, as a lyric event at the column's tick.
void emitLyric(const StemEmission& emission, const ChordColumn& column, std::int32_t tick)
{
    const MeasureHeader& head = emission.buffer->header;
    // The text is owned here and released with free, on the early return as well as after the
    // insertion.
    const std::unique_ptr<char, decltype(&std::free)> text(
        GetChordLyricText(emission.context, head.cursor, column.chordOffset, nullptr), &std::free);
    if (text == nullptr)
        return;
    ContentPlace place;
    place.nRecordOffset = column.chordOffset;
    place.wMeasure = head.openingEvent;
    place.nOffset = tick;
    MidiLinkInsertLyric(emission.header, emission.context, head.scorePart, head.staffId, place,
                        text.get());
}

// The grace columns the next measure lends, appended after this measure's
// own: they sound here, before the next measure's beat, but their records
// are the next measure's (in its stave's stream), which keeps what is
// written into them.
void emitLentGraces(StemEmission emission, const MeasureHeader& head, const MeasureBuffer* next)
{
    if (next == nullptr || head.appendedGraces <= 0)
        return;
    // The lent columns hold offsets into the next measure's stave stream, so that stream has to be
    // fetched through its own cursor. Without a context the current stream is used.
    std::uint8_t* stream =
        emission.context != nullptr ? GetObjectStream(emission.context, next->header.cursor)
                                    : emission.stream;
    if (stream == nullptr)
        return;
    // The lent notes get a memory of their own, so this measure's accidentals do not reach them.
    // The emission was passed by value, so the stream and memory set here do not affect the
    // caller's.
    AccidentalMemory memory{};
    emission.stream = stream;
    emission.memory = &memory;
    // Appended graces are the last columns of the buffer: with 7 columns and 2 appended, the walk
    // starts at column 5.
    for (int c = head.columnCount - head.appendedGraces; c < head.timedColumns; ++c) {
        const ChordColumn& column = emission.buffer->columns[static_cast<std::size_t>(c)];
        if (column.start >= emission.fittedEnd)
            continue;
        for (int lane = 0; lane < kColumnStems; ++lane) {
            const StemSlot& slot = column.stems[static_cast<std::size_t>(lane)];
            // Offset 0 marks an empty lane. The tag test also skips an offset that does not lead
            // to a stem in this stream.
            if (slot.stemOffset == 0 || !HasTag(stream + slot.stemOffset, "stem"))
                continue;
            emission.templateByte = VoiceTemplateByte(emission.context, head, lane);
            EmitStem(emission, c, lane);
        }
    }
}

// The marks met before a column, or after the measure's last chord.
struct ColumnMarks {
    // In these fields, as in a hairpin's start and end, 0 means that there is no mark.
    std::int32_t dynamics = 0;
    std::int32_t pedal = 0;
    std::int32_t crescWord = 0;
    std::array<HairpinMarks, kConversionVoices> hairpins{};
};

// What the measure's notes need once they are in: the ramps of the voices
// whose hairpins began before it or lie in it, and its dynamic changes.
struct MeasureDynamics {
    std::uint8_t hairpinVoices = 0; // a bit per voice
    bool changes = false;
};

// Besides emitting the marks, this notes in `dynamics` what applyDynamics has to do at the end. It
// only adds to it, so one record gathers the marks of all columns and the trailing ones.
void emitMarks(const StemEmission& emission, const ColumnMarks& marks, std::int32_t tick,
               std::int32_t endTick, MeasureDynamics& dynamics)
{
    if (marks.dynamics != 0)
        EmitDynamicsMark(emission, marks.dynamics, tick);
    if (marks.pedal != 0)
        EmitPedalMark(emission, marks.pedal, tick);
    for (int voice = 0; voice < kConversionVoices; ++voice) {
        const HairpinMarks& hairpin = marks.hairpins[static_cast<std::size_t>(voice)];
        if (hairpin.start == 0 && hairpin.end == 0)
            continue;
        // A hairpin's end counts like its start, so a voice whose hairpin merely ends here is
        // reset too. Voice 2 sets bit value 4.
        dynamics.hairpinVoices = static_cast<std::uint8_t>(dynamics.hairpinVoices | 1u << voice);
        EmitHairpin(emission, voice, hairpin, tick, endTick);
    }
    if (marks.crescWord != 0 && EmitCrescWord(emission, marks.crescWord, tick, endTick) != 0)
        dynamics.changes = true;
}

// The notes were made at their own velocities: the ramps that cover them
// set them again, the hairpins' of each voice first, then the words' on top.
void applyDynamics(const StemEmission& emission, const MeasureDynamics& dynamics)
{
    const MeasureHeader& head = emission.buffer->header;
    for (int voice = 0; voice < kConversionVoices; ++voice)
        if ((dynamics.hairpinVoices & (1u << voice)) != 0)
            MidiLinkResetMeasureDynamics(emission.header, emission.context, head.scorePart,
                                         head.staffId, head.openingEvent, head.closingEvent, voice);
    if (dynamics.changes)
        MidiLinkApplyDynamicChanges(emission.header, emission.context, head.scorePart, head.staffId,
                                    head.openingEvent, head.closingEvent);
}

} // namespace

std::uint8_t VoiceTemplateByte(const ScoreContext* context, const MeasureHeader& head, int lane)
{
    // The count is tested before the modulo below, which would otherwise divide by zero.
    const int templates = context != nullptr ? context->m_Templates.Count() : 0;
    if (templates == 0)
        return 0;
    // Lanes past the voices wrap round: with 4 voices, lane 5 reads voice 1's byte, at index 4 + 1
    // = 5. A byte of 9 with 4 templates then gives template 1.
    const std::uint8_t byte = head.staffEntry[static_cast<std::size_t>(kStaffEntryVoiceTemplates +
                                                                       lane % kConversionVoices)];
    return static_cast<std::uint8_t>(byte % templates);
}

// With 6 columns, all timed, 1 leading grace and 2 appended ones, the result is [1, 4). The
// minimum also leaves out the measure's own columns past the timed ones.
EmittedColumns EmittedColumnsOf(const MeasureHeader& head)
{
    return {head.leadingGraces,
            std::min(head.timedColumns, head.columnCount - head.appendedGraces)};
}

int EmitMeasure(ConversionState& state, ScoreContext* context, int /*cursor*/,
                std::uint8_t* stream, MeasureBuffer& buffer, const MeasureBuffer* next)
{
    MeasureHeader& head = buffer.header;
    ScoreHeader* header = context != nullptr ? FindHeaderOfVersion(context) : nullptr;
    // Clearing comes first because the same measure may be emitted several times while its beam
    // records are corrected; its events would otherwise pile up.
    MidiLinkClearMeasure(header, context, head.scorePart, head.staffId, head.openingEvent,
                         head.closingEvent, true);
    const std::int32_t length = fitMeasure(header, context, head);
    // The same limit in both scales: `length` in ticks for records and events, `fittedEnd` in
    // units to compare with column starts.
    const std::int32_t fittedEnd = length * kUnitsPerTick;
    writeBarline(header, context, stream, head, length);
    // This placement needs the fitted end, so it waits until here; with the option off,
    // TimeMeasure has already placed the graces on the beat.
    if (GetGraceNoteTimingOption() != 0)
        PlaceGraceNotesBeforeBeat(buffer, stream, fittedEnd, next, context);
    // Taken only after the grace placement, whose appended columns must be left out of the range.
    const EmittedColumns emitted = EmittedColumnsOf(head);

    AccidentalMemory memory{};
    // Grouping and swing precede the column loop, which reads the slots' beam counts, starts and
    // durations as they stand.
    GroupBeams(buffer, stream, [] { return NewObjectId(); });
    if (GetSwingOption() != 0 && head.timedColumns > 0)
        ApplySwing(buffer, stream);

    MeasureDynamics dynamics;
    // Hairpins still open from before the measure cover its notes even when it holds no hairpin
    // mark, so their voices are flagged from the start.
    dynamics.hairpinVoices = head.startState.hairpinVoices;
    StemEmission emission;
    emission.header = header;
    emission.context = context;
    emission.stream = stream;
    emission.buffer = &buffer;
    emission.memory = &memory;
    emission.fittedEnd = fittedEnd;
    for (int c = emitted.first; c < emitted.last; ++c) {
        ChordColumn& column = buffer.columns[static_cast<std::size_t>(c)];
        const std::int32_t tick = UnitsToTicks(column.start);
        // Each own chord gets a start tick, even one past the end, but no later than the measure's
        // length: tick 1100 in a measure of 1024 is stored as 1024.
        ChordView(stream + column.chordOffset).m_nTime = std::min(tick, length);
        // A mark exactly at the end is still emitted, while a stem must start before it.
        if (column.start <= fittedEnd)
            emitMarks(emission,
                      {column.dynamicsMark, column.pedalMark, column.crescWord, column.hairpins},
                      tick, length, dynamics);
        for (int lane = 0; lane < kColumnStems; ++lane) {
            StemSlot& slot = column.stems[static_cast<std::size_t>(lane)];
            if (slot.stemOffset == 0 || !HasTag(stream + slot.stemOffset, "stem"))
                continue;
            // Lane 2 with an explicit voice gives 0x42, without one 0x02.
            const auto voice = static_cast<std::uint8_t>(
                lane | ((slot.flags & kSlotExplicitVoice) != 0 ? kExplicitVoiceByte : 0));
            emission.templateByte = VoiceTemplateByte(context, head, lane);
            // This stands before the end test below so that stems which no longer sound still get
            // their beam counts. The repair count it is handed decides later whether RepairStems
            // runs.
            SetStemBeamCounts(StemView(stream + slot.stemOffset), slot.flagCount, slot.nextFlags,
                              slot.previousFlags, voice, state.repairCount);
            if (column.start >= fittedEnd)
                continue;
            // The two flag bits share the word with the time and must survive the cut. With a
            // start of 900 and an end of 1000, a time of 300 becomes 100 under the same flags; the
            // room is above 0 because later starts were skipped.
            const auto flags =
                static_cast<std::uint32_t>(slot.duration) & (kTimeFlag | (kTimeFlag >> 1));
            const std::int32_t room = fittedEnd - column.start;
            if (TimeOfUnits(slot.duration) > room)
                slot.duration = static_cast<std::int32_t>(flags | static_cast<std::uint32_t>(room));
            // A stem that the glissando code takes over must not be emitted again. When
            // GlissandoStart returns 0 or GlissandoEnd a negative value, the stem is emitted as an
            // ordinary one.
            if (slot.glissando == 1 && GlissandoStart(state.glissandos, emission, c, lane))
                continue;
            if (slot.glissando == 2 && GlissandoEnd(state.glissandos, emission, c, lane) >= 0)
                continue;
            EmitStem(emission, c, lane);
        }
        if (column.grace == 0 && column.start < fittedEnd)
            emitLyric(emission, column, tick);
    }
    emitLentGraces(emission, head, next);
    // Marks after the last chord have no column, so they are placed at the measure's end, with
    // equal start and end ticks.
    emitMarks(
        emission,
        {head.trailingDynamics, head.trailingPedal, head.trailingCrescWord, head.trailingHairpins},
        length, length, dynamics);
    applyDynamics(emission, dynamics);
    MidiLinkSetVoiceSlots(header, context, head.scorePart, head.staffId, head.closingEvent,
                          VoiceSlots{}, 0);
    return 1;
}
