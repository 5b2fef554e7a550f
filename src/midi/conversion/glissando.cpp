/*
 * Turns a pair of stems into a run of notes between their first heads. The start call stores its
 * stem's key, velocity, time and measure event in the table entry of its staff and voice; the end
 * call reads that entry, computes its own head, has PlanGlissando lay out the run and inserts the
 * planned notes. The table is the only link between the two calls, so a start must be emitted
 * before its end.
 */
#include "midi/conversion/glissando.h"

#include "midi/conversion/head_clef.h"
#include "midi/conversion/midi_measure_content.h"
#include "midi/conversion/note_run.h"
#include "store/records/record_view.h"

namespace
{

// The pending glissando of the staff and voice; null when the staff id has
// no row.
PendingGlissando* pendingOf(GlissandoTable& table, const MeasureHeader& head, int voice)
{
    if (head.staffId < 0 || head.staffId >= kGlissandoStaves)
        return nullptr;
    // Slots four apart share an entry: slot 5 uses voice 1.
    return &table[static_cast<std::size_t>(head.staffId)]
                 [static_cast<std::size_t>(voice % kGlissandoVoices)];
}

// The offset of the stem's first note head; 0 when it has none.
std::int32_t firstNote(const std::uint8_t* stream, std::int32_t stem)
{
    // The search covers the records after the stem's own and gives up at the first of the tags
    // below or at a size of 0. A head lies past the stem's record, which leaves offset 0 free to
    // mean none.
    for (std::int32_t at = stem + RecordSizeOf(stream + stem); RecordSizeOf(stream + at) != 0;
         at += RecordSizeOf(stream + at)) {
        if (HasTag(stream + at, "not~"))
            return at;
        if (HasTag(stream + at, "stem") || HasTag(stream + at, "vrte") ||
            HasTag(stream + at, "grcn") || HasTag(stream + at, "barl") ||
            HasTag(stream + at, "send"))
            return 0;
    }
    return 0;
}

struct Head {
    int key = 0;
    int velocity = 0;
};

Head headOf(const StemEmission& emission, const ChordColumn& column, const StemSlot& slot,
            std::int32_t note)
{
    const NoteRecord& record = NoteView(emission.stream + note);
    Head head;
    const HeadClef clef = ClefOfHead(emission, column, record);
    head.key =
        NoteKey(record.m_bPosition, clef.clef, record.m_bAccidental, *emission.memory, clef.key);
    // An accented stem's velocity overrides the one stored in the note.
    head.velocity = (slot.flags & kSlotAccented) != 0 ? slot.velocity : record.m_bVelocity;
    return head;
}

} // namespace

bool GlissandoStart(GlissandoTable& table, const StemEmission& emission, int columnIndex,
                    int slotIndex)
{
    const MeasureHeader& head = emission.buffer->header;
    PendingGlissando* pending = pendingOf(table, head, slotIndex);
    const ChordColumn& column = emission.buffer->columns[static_cast<std::size_t>(columnIndex)];
    const StemSlot& slot = column.stems[static_cast<std::size_t>(slotIndex)];
    const std::int32_t note = firstNote(emission.stream, slot.stemOffset);
    // A stem without a head is refused before the entry is touched, so an earlier start in that
    // voice stays pending; a successful start overwrites it.
    if (pending == nullptr || note == 0)
        return false;
    const Head first = headOf(emission, column, slot, note);
    pending->active = true;
    pending->key = first.key;
    pending->velocity = first.velocity;
    // Counted from the song's start, since the end may come in a later measure whose column times
    // count from another point.
    pending->start = static_cast<std::int64_t>(head.measureStart) + column.start;
    pending->duration = TimeOfUnits(slot.duration);
    pending->measureStart = head.measureStart / kUnitsPerTick;
    pending->measureEvent = head.openingEvent;
    pending->stemOffset = slot.stemOffset;
    pending->scorePart = head.scorePart;
    return true;
}

int GlissandoEnd(GlissandoTable& table, const StemEmission& emission, int columnIndex,
                 int slotIndex)
{
    const MeasureHeader& head = emission.buffer->header;
    PendingGlissando* pending = pendingOf(table, head, slotIndex);
    const ChordColumn& column = emission.buffer->columns[static_cast<std::size_t>(columnIndex)];
    const StemSlot& slot = column.stems[static_cast<std::size_t>(slotIndex)];
    const std::int32_t note = firstNote(emission.stream, slot.stemOffset);
    // A missing head also returns -1 but leaves the start pending for a later stem of the voice.
    if (pending == nullptr || !pending->active || note == 0)
        return -1;
    const Head last = headOf(emission, column, slot, note);
    // The run covers both stems' durations, counted from the start stem. Both ends are converted
    // as absolute positions before subtracting, so the rounding of single durations does not add
    // up.
    const auto startTick = static_cast<std::int32_t>((pending->start + 105) / kUnitsPerTick);
    const auto endTick = static_cast<std::int32_t>(
        (pending->start + pending->duration + TimeOfUnits(slot.duration) + 105) / kUnitsPerTick);
    const std::int32_t measureTick = head.measureStart / kUnitsPerTick;
    int inserted = 0;
    PlanGlissando(pending->key, last.key, startTick, endTick - startTick, pending->velocity,
                  last.velocity, [&](const RunNote& run, int velocity, bool atStart) {
                      NoteRequest request;
                      // Notes at the start hang from the start stem and its measure, the others
                      // from this one. The offset must count from the same measure: tick 500 in a
                      // measure starting at 384 gives 116.
                      request.place.nRecordOffset = atStart ? pending->stemOffset : slot.stemOffset;
                      request.place.wMeasure = atStart ? pending->measureEvent : head.openingEvent;
                      request.place.nOffset =
                          run.tick - (atStart ? pending->measureStart : measureTick);
                      request.bFirst = static_cast<std::uint8_t>(slotIndex % kConversionVoices);
                      request.bVoice = request.bFirst;
                      request.bSecond = emission.templateByte;
                      request.nNoteValue = run.key;
                      request.nDuration = run.ticks;
                      request.nVelocity = velocity;
                      request.bOctaveShift = column.octaveLines;
                      inserted += MidiLinkInsertNote(emission.header, emission.context,
                                                     head.scorePart, head.staffId, request);
                  });
    // Cleared even when no note went in, so the next end stem cannot replay this start.
    pending->active = false;
    return inserted;
}
