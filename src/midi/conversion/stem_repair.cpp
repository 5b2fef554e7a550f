#include "midi/conversion/stem_repair.h"

#include "midi/conversion/conversion_state.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/score_host.h"

namespace
{

// The direction SetStem lays a beam group out with as its notes want.
constexpr int kAutomaticDirection = 0;

// The first marked stem of cursor 0's stave; -1 when none is left.
int firstMarkedStem(ScoreContext* context)
{
    const StaveHeader* header = GetStaveHeader(context, 0);
    const std::uint8_t* stream = GetObjectStream(context, 0);
    if (header == nullptr || stream == nullptr)
        return -1;
    for (int at = 0; at < header->m_nLastObject && RecordSizeOf(stream + at) != 0;
         at += RecordSizeOf(stream + at))
        if (HasTag(stream + at, "stem") &&
            (RecordHeaderOf(stream + at).m_bFlags & kStemRepairMark) != 0)
            return at;
    return -1;
}

} // namespace

int RepairStems(ScoreContext* context, int cursor, int& repairCount)
{
    IScoreHost* host = FindScoreHostOfContext(context);
    if (host == nullptr || repairCount <= 0)
        return 0;
    CursorMark own{};
    CursorMark first{};
    SaveCursor(context, cursor, own);
    if (cursor != 0) {
        SaveCursor(context, 0, first);
        if (CopyCursorPath(context, cursor, 0) < 0) {
            RestoreCursor(context, 0, first);
            return 0;
        }
    }
    int repaired = 0;
    // Each stem is found afresh: laying a group out may move the records.
    for (int stem = firstMarkedStem(context); stem >= 0 && repairCount > 0;
         stem = firstMarkedStem(context)) {
        std::uint8_t* stream = GetObjectStream(context, 0);
        RecordHeaderOf(stream + stem).m_bFlags &= static_cast<std::uint8_t>(~kStemRepairMark);
        --repairCount;
        host->SetStem(stem, kAutomaticDirection);
        ++repaired;
    }
    if (cursor != 0)
        RestoreCursor(context, 0, first);
    RestoreCursor(context, cursor, own);
    return repaired;
}
