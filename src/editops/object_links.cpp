/*
 * Gives a record the MIDI link of the next measure mark, or 0 when none follows. The record must
 * already stand at its place in the cursor's stream, because its offset is where the search
 * starts.
 */
#include "object_links.h"

#include "measure_numbers.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/stave_block.h"

int UpdateObjectLinks(ScoreContext* context, int cursor, std::uint8_t* record)
{
    std::uint8_t* stream = GetObjectStream(context, cursor);
    const StaveHeader* stave = GetStaveHeader(context, cursor);
    if (stream == nullptr || stave == nullptr || record == nullptr || record < stream ||
        record > stream + stave->m_nLastObject)
        return -1;
    int at = static_cast<int>(record - stream);
    const std::uint8_t* mark = NextMeasureMark(stream - kStaveHeaderSize, at);
    const std::uint16_t link = mark != nullptr ? MidiHandleOf(mark) : 0;
    MidiHandleOf(record) = link;
    return mark != nullptr ? at : -1;
}
