/*
 * Turns the dynamics, hairpin, crescendo word and pedal records of a stave stream into events of
 * the staff's MIDI data. The emitters take a record offset and a tick, read the record through the
 * view its tag calls for, and pass the level, voice or pedal state on to the MIDI link with a
 * place built from the measure's opening event. Hairpins need more: their two ends are separate
 * records, paired by searching the stream for the same id. The emitters return the sum of what the
 * link calls report.
 */
#include "midi/conversion/mark_emission.h"

#include "midi/conversion/midi_measure_content.h"
#include "store/records/record_view.h"

namespace
{

constexpr int kFirstVolumeKind = 3; // dynamics kinds that set a volume
constexpr int kLastVolumeKind = 15;
constexpr int kCrescendoWord = 1; // "dyns" kinds of the words
constexpr int kDiminuendoWord = 2;
constexpr int kSoftLevel = 50; // percent: where a crescendo starts, a diminuendo ends
constexpr int kLoudLevel = 105;
constexpr std::uint8_t kCrescendo = 1; // "dyna" byte 18
constexpr std::uint8_t kDiminuendo = 2;

// The tick counts from the measure's opening event, so the place holds only within the measure the
// buffer describes.
ContentPlace placeAt(const StemEmission& emission, std::int32_t mark, std::int32_t tick)
{
    ContentPlace place;
    place.nRecordOffset = mark;
    place.wMeasure = emission.buffer->header.openingEvent;
    place.nOffset = tick;
    return place;
}

// The records of the pedal line a part belongs to; 0 when its start is not
// in the stave.
int lineRecords(const std::uint8_t* stream, std::uint16_t id)
{
    // A record size of 0 ends the stream; the walk relies on it as its only stop besides a match.
    for (std::int32_t at = 0; RecordSizeOf(stream + at) != 0; at += RecordSizeOf(stream + at))
        if (HasTag(stream + at, "pedd") && PedalLineView(stream + at).m_wId == id)
            return PedalLineView(stream + at).m_wRecords;
    return 0;
}

// The pair id of a hairpin record; whether the record starts its hairpin.
std::uint16_t hairpinId(const std::uint8_t* record, bool& start)
{
    start = HasTag(record, "dyna") || HasTag(record, "cres");
    if (HasTag(record, "dyna") || HasTag(record, "dyn-"))
        return LineView(record).m_wId;
    if (HasTag(record, "cres"))
        return ExtenderLineView(record).m_wId;
    // Reached by every remaining tag, so callers must pass only hairpin records; a "cre^" is what
    // belongs here.
    return ExtenderPartView(record).m_wId;
}

// The record of the other end of the hairpin at `offset`; -1 when the stave
// holds none.
std::int32_t otherEnd(const std::uint8_t* stream, std::int32_t offset)
{
    bool start = false;
    const std::uint16_t id = hairpinId(stream + offset, start);
    const bool line = HasTag(stream + offset, "dyna") || HasTag(stream + offset, "dyn-");
    // The opposite tag of the same family is wanted, so a "cres" that happens to carry the same id
    // as a "dyna" is never taken for its partner.
    const char* wanted = line ? (start ? "dyn-" : "dyna") : (start ? "cre^" : "cres");
    for (std::int32_t at = 0; RecordSizeOf(stream + at) != 0; at += RecordSizeOf(stream + at)) {
        bool otherStart = false;
        if (HasTag(stream + at, wanted) && hairpinId(stream + at, otherStart) == id)
            return at;
    }
    return -1;
}

// Whether the hairpin grows: the direction of its "dyna" (an end reads its
// start's); a crescendo line always grows.
bool grows(const std::uint8_t* stream, std::int32_t offset)
{
    const std::uint8_t* record = stream + offset;
    if (HasTag(record, "dyn-")) {
        // An end with a direction bit of its own is decided by that bit, without a search for its
        // start.
        if ((LineView(record).m_bValue & (kCrescendo | kDiminuendo)) == 0) {
            const std::int32_t start = otherEnd(stream, offset);
            // The recursion goes one level deep at most, since the record found is a "dyna". An
            // end without a start in the stave counts as growing.
            return start < 0 || grows(stream, start);
        }
    } else if (!HasTag(record, "dyna")) {
        return true;
    }
    // Only a lone diminuendo bit makes it shrink; with both bits or neither it grows.
    return (LineView(record).m_bValue & kCrescendo) != 0 ||
           (LineView(record).m_bValue & kDiminuendo) == 0;
}

} // namespace

int HairpinLevel(const std::uint8_t* stream, std::int32_t offset)
{
    const std::uint8_t* record = stream + offset;
    // A byte of 0 means no level of its own, and "cres" and "cre^" records skip this test and take
    // the defaults.
    if ((HasTag(record, "dyna") || HasTag(record, "dyn-")) && LineView(record).m_bPlayback != 0)
        return LineView(record).m_bPlayback;
    bool start = false;
    hairpinId(record, start);
    // The soft level belongs to a crescendo's start and a diminuendo's end, the two cases where
    // both values agree: a diminuendo's end gives false == false and so 50, its start false ==
    // true and so 105.
    return grows(stream, offset) == start ? kSoftLevel : kLoudLevel;
}

int EmitHairpin(const StemEmission& emission, int voice, const HairpinMarks& marks,
                std::int32_t tick, std::int32_t endTick)
{
    const MeasureHeader& head = emission.buffer->header;
    int inserted = 0;
    // End before start, so that a hairpin finishing at this column is closed before the voice's
    // next one opens at the same tick.
    for (const std::int32_t mark : {marks.end, marks.start}) {
        // Offset 0 stands for no mark.
        if (mark == 0)
            continue;
        bool start = false;
        HairpinEnd end;
        end.voiceTag = static_cast<std::uint8_t>(voice);
        end.id = hairpinId(emission.stream + mark, start);
        end.level = HairpinLevel(emission.stream, mark);
        const ContentPlace place = placeAt(emission, mark, tick);
        if (!start) {
            inserted += MidiLinkEndHairpin(emission.header, emission.context, head.scorePart,
                                           head.staffId, place, end);
            continue;
        }
        // The partner is looked up in the whole stave, so the end level can come from a record in
        // a later measure, although the length passed below stops at this measure's end.
        const std::int32_t other = otherEnd(emission.stream, mark);
        // With no partner in the stave the end level follows from the direction alone: 105 when
        // growing, 50 when shrinking.
        const int endLevel = other >= 0 ? HairpinLevel(emission.stream, other)
                                        : (grows(emission.stream, mark) ? kLoudLevel : kSoftLevel);
        inserted += MidiLinkStartHairpin(emission.header, emission.context, head.scorePart,
                                         head.staffId, place, end, endLevel, endTick - tick);
    }
    return inserted;
}

int EmitCrescWord(const StemEmission& emission, std::int32_t mark, std::int32_t tick,
                  std::int32_t endTick)
{
    const int kind = DynamicView(emission.stream + mark).m_bMark;
    if (kind != kCrescendoWord && kind != kDiminuendoWord)
        return 0;
    const bool crescendo = kind == kCrescendoWord;
    const MeasureHeader& head = emission.buffer->header;
    return MidiLinkInsertDynamicChange(emission.header, emission.context, head.scorePart,
                                       head.staffId, placeAt(emission, mark, tick),
                                       crescendo ? kSoftLevel : kLoudLevel,
                                       crescendo ? kLoudLevel : kSoftLevel, endTick - tick);
}

int EmitDynamicsMark(const StemEmission& emission, std::int32_t mark, std::int32_t tick)
{
    const DynamicRecord& dynamics = DynamicView(emission.stream + mark);
    if (dynamics.m_bMark < kFirstVolumeKind || dynamics.m_bMark > kLastVolumeKind)
        return 0;
    const MeasureHeader& head = emission.buffer->header;
    int inserted = 0;
    // The volume goes to all voices, since the mark belongs to the staff and not to one voice.
    for (int voice = 0; voice < kConversionVoices; ++voice)
        inserted += MidiLinkInsertVolumeEvent(emission.header, emission.context, head.scorePart,
                                              head.staffId, placeAt(emission, mark, tick),
                                              static_cast<std::uint8_t>(voice),
                                              emission.templateByte, dynamics.m_bVelocity);
    return inserted;
}

int EmitPedalMark(const StemEmission& emission, std::int32_t mark, std::int32_t tick)
{
    const std::uint8_t* record = emission.stream + mark;
    bool release = false;
    bool press = false;
    if (HasTag(record, "pedl")) {
        const int kind = SmallMarkView(record).m_bValue;
        release = kind == 0 || kind == 1;
        press = kind == 1;
    } else if (HasTag(record, "pedd")) {
        release = press = true;
    } else if (HasTag(record, "ped^")) {
        const PedalPartRecord& part = PedalPartView(record);
        release = true;
        // In a line of 3 records, part 1 gives 2 < 3 and presses again, while part 2 gives 3 < 3
        // and only releases. When the line's start is not in the stave the count is 0, so the part
        // only releases.
        press = part.m_wPart + 1 < lineRecords(emission.stream, part.m_wId);
    }
    const MeasureHeader& head = emission.buffer->header;
    int inserted = 0;
    for (int voice = 0; voice < kConversionVoices; ++voice) {
        // Both events share one tick, so the order of insertion matters: a press before the
        // release would leave the pedal up.
        for (bool down : {false, true}) {
            if (down ? !press : !release)
                continue;
            inserted += MidiLinkInsertPedalEvent(emission.header, emission.context, head.scorePart,
                                                 head.staffId, placeAt(emission, mark, tick),
                                                 static_cast<std::uint8_t>(voice),
                                                 emission.templateByte, down);
        }
    }
    return inserted;
}
