// One barline record of a recognised page, linked and announced.

#include "recognition/pages/score_records/barline_record_writer.h"

#include "editops/measure_numbers.h"
#include "editops/object_links.h"
#include "editops/stave_walks.h"
#include "recognition/pages/score_records/barline_records.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"

namespace
{

void Announce(ScoreContext* context, BarlineRecord& record, int offset)
{
    IMidiLink* link = GetMidiLink();
    // Without a MIDI link the record simply stays unannounced; the caller still returns it.
    if (link == nullptr)
        return;
    VoiceEventRequest request;
    request.m_bRepeatStart = StartsRepeat(record.m_bKind);
    request.m_bRepeatEnd = EndsRepeat(record.m_bKind);
    request.m_bSecondRepeat = record.m_bRepeatValue;
    // The ending byte splits into nibbles: 0x21 gives low 1 and high 2.
    request.m_bRepeatLow = record.m_bRepeats & 0x0F;
    request.m_bRepeatHigh = record.m_bRepeats >> 4;
    request.m_nScorePart = GetScorePartIndex(context, 0);
    request.m_nPage = GetPageIndex(context, 0);
    request.m_nSystem = GetSystemIndex(context, 0);
    request.m_nRecordOffset = offset;
    request.m_nStaffId = GetCurrentStaffId(context, 0);
    // Reads the handle the record holds before the insertion's result replaces it below.
    request.m_wNextHandle = record.m_wMidiHandle;
    request.m_nStave = GetStaveIndex(context, 0);
    record.m_wMidiHandle = link->InsertVoiceEvent(GetCurrentScoreHeader(), context, request);
    // The measure that ended at the new barline, and the one it begins.
    int before = offset - 1;
    // Starting one below the new record's offset puts the search in the measure before it;
    // `before` then names that measure for the first refresh.
    FindMeasureStart(GetObjectStream(context, 0) - kStaveHeaderSize, before);
    link->RefreshMidiMeasure(context, 0, before);
    link->RefreshMidiMeasure(context, 0, offset);
}

} // namespace

BarlineRecord* WriteBarlineRecord(ScoreContext* context, const NewBarline& barline)
{
    std::uint8_t* inserted = InsertObjectAtX(context, 0, barline.box.left, sizeof(BarlineRecord), OT_BARL);
    // Nothing has been linked or announced at this point, so a failed insertion needs no undoing.
    if (inserted == nullptr)
        return nullptr;
    auto* record = reinterpret_cast<BarlineRecord*>(inserted);
    record->m_Header.m_rcBox = barline.box;
    record->m_nMeasure = 0;
    // The kind and repeat bytes must be filled in before Announce, which derives the repeat
    // answers of its request from them.
    record->m_bKind = static_cast<std::uint8_t>(barline.type);
    record->m_bRepeats = static_cast<std::uint8_t>(barline.ending);
    UpdateObjectLinks(context, 0, inserted);
    // The offset is taken from cursor 0, so the inserted record has to be the current object
    // there, as the return below also relies on.
    Announce(context, *record, GetObjectOffset(context, 0));
    // The link may have moved the stave's block.
    return reinterpret_cast<BarlineRecord*>(GetCurrentObject(context, 0));
}
