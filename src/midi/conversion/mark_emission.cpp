#include "midi/conversion/mark_emission.h"

#include "midi/conversion/midi_measure_content.h"
#include "store/records/record_view.h"

namespace
{

constexpr int kFirstVolumeKind = 3; // dynamics kinds that set a volume
constexpr int kLastVolumeKind = 15;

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
    for (std::int32_t at = 0; RecordSizeOf(stream + at) != 0; at += RecordSizeOf(stream + at))
        if (HasTag(stream + at, "pedd") && PedalLineView(stream + at).m_wId == id)
            return PedalLineView(stream + at).m_wRecords;
    return 0;
}

} // namespace

int EmitDynamicsMark(const StemEmission& emission, std::int32_t mark, std::int32_t tick)
{
    const DynamicRecord& dynamics = DynamicView(emission.stream + mark);
    if (dynamics.m_bMark < kFirstVolumeKind || dynamics.m_bMark > kLastVolumeKind)
        return 0;
    const MeasureHeader& head = emission.buffer->header;
    int inserted = 0;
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
        press = part.m_wPart + 1 < lineRecords(emission.stream, part.m_wId);
    }
    const MeasureHeader& head = emission.buffer->header;
    int inserted = 0;
    for (int voice = 0; voice < kConversionVoices; ++voice) {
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
