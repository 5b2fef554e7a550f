#include "object_links.h"

#include "measure_numbers.h"
#include "store/native_bytes.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/stave_block.h"

namespace
{

// Where the link value of a measure mark, and of the record linked to it,
// is kept.
constexpr int kLinkOffset = 16;

} // namespace

int UpdateObjectLinks(ScoreContext* context, int cursor, std::uint8_t* record)
{
    std::uint8_t* stream = GetObjectStream(context, cursor);
    const StaveHeader* stave = GetStaveHeader(context, cursor);
    if (stream == nullptr || stave == nullptr || record == nullptr || record < stream ||
        record > stream + stave->m_nLastObject)
        return -1;
    int at = static_cast<int>(record - stream);
    const std::uint8_t* mark = NextMeasureMark(stream - kStaveHeaderSize, at);
    const std::uint16_t link = mark != nullptr ? ReadNative<std::uint16_t>(mark + kLinkOffset) : 0;
    WriteNative<std::uint16_t>(record + kLinkOffset, link);
    return mark != nullptr ? at : -1;
}
