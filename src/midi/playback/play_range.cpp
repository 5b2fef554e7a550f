/*
 * Translates between the document's tick range and the measure numbers of the dialog.
 * GetPlayRangeChoice reads ticks into measures, ValidatePlayRange checks a choice without the
 * document, and ApplyPlayRange turns measures back into ticks and hints the views. Inside,
 * measures are table rows counted from 0; the score's offset is added on the way out and taken off
 * on the way in.
 */
#include "midi/playback/play_range.h"

#include "midi/playback/bound_score.h"
#include "midi/playback/mid_doc.h"

#include <algorithm>
#include <climits>
#include <string>

namespace
{

// The views' hint of a measure whose range mark changed.
constexpr int kHintRangeMeasure = 7;

int measureOffset(const CMidDoc& doc)
{
    // Without a bound score the offset is 0, so numbering starts at 1.
    const IBoundScore* score = doc.FindBoundScoreDoc();
    return score != nullptr ? score->GetMeasureNumberOffset() : 0;
}

// The 1-based measure the dialog shows for the range start: the measure it
// opens, or the next whole one when it starts inside a measure.
int fromIndex(const CMeasureTable& table, std::int32_t start, std::int32_t end)
{
    // An open start with a fixed end plays from the first measure; with both ends open the 0 makes
    // GetPlayRangeChoice show Play All.
    if (start == INT_MAX)
        return end == INT_MAX ? 0 : 1;
    const int m = table.FindMeasure(start, 0);
    if (m < 0)
        return 0;
    // A start on the first tick of row 2 shows 3, one inside row 2 shows 4.
    return table.GetMeasureStart(m) == start ? m + 1 : m + 2;
}

// The 1-based last measure of the range; 0 when it has no end.
int toIndex(const CMeasureTable& table, std::int32_t start, std::int32_t end)
{
    if (end == INT_MAX || (start != INT_MAX && start >= end) || table.GetCount() == 0)
        return 0;
    int n = table.FindMeasure(end, 0);
    if (n < 0)
        n = table.GetCount() - 1;
    // The end tick is exclusive. An end on the first tick of row 4, or inside that row, gives 4,
    // the number of the measure before; only an end at or past the row's own end counts it and
    // gives 5.
    return n + (end >= table.GetMeasureEnd(n) ? 1 : 0);
}

void notifyMeasure(CMidDoc& doc, int measure)
{
    CMidiHint hint;
    hint.anValues[0] = measure;
    doc.Notify(nullptr, kHintRangeMeasure, &hint);
}

} // namespace

PlayRangeChoice GetPlayRangeChoice(CMidDoc& doc)
{
    CMeasureTable& table = doc.GetMeasureTable();
    const CMeasureTableLock lock(table);
    const std::int32_t start = doc.m_nPlayRangeStart;
    const std::int32_t end = doc.m_nPlayRangeEnd;
    const int offset = measureOffset(doc);

    PlayRangeChoice choice;
    choice.nLowest = offset + 1;
    // An empty table still counts as one measure, so the highest number is not below the lowest.
    choice.nHighest = offset + std::max(table.GetCount(), 1);
    choice.nFrom = offset + fromIndex(table, start, end);
    const int to = toIndex(table, start, end);
    // An open end shows the last measure.
    choice.nTo = to == 0 ? choice.nHighest : offset + to;
    choice.bLoop = doc.GetLoop();
    if (choice.nFrom < choice.nLowest) {
        choice.nFrom = choice.nLowest;
        choice.nTo = choice.nHighest;
        choice.bPlayAll = true;
    }
    return choice;
}

std::optional<platform::Message> ValidatePlayRange(const PlayRangeChoice& choice)
{
    if (choice.bPlayAll)
        return std::nullopt;
    const auto refuse = [](int lowest, int highest) {
        platform::Message message;
        message.textId = kIdsIntegerRange;
        message.icon = platform::MsgIcon::Warning;
        message.args = {std::to_string(lowest), std::to_string(highest)};
        return message;
    };
    if (choice.nFrom < choice.nLowest || choice.nFrom > choice.nHighest)
        return refuse(choice.nLowest, choice.nHighest);
    if (choice.nTo < choice.nFrom || choice.nTo > choice.nHighest)
        return refuse(choice.nFrom, choice.nHighest);
    return std::nullopt;
}

void ApplyPlayRange(CMidDoc& doc, const PlayRangeChoice& choice)
{
    doc.MakeCurrent();
    CMeasureTable& table = doc.GetMeasureTable();
    const CMeasureTableLock lock(table);
    const int offset = measureOffset(doc);
    const std::int32_t oldStart = doc.m_nPlayRangeStart;
    const std::int32_t oldEnd = doc.m_nPlayRangeEnd;
    const int oldFrom = fromIndex(table, oldStart, oldEnd);

    const int from = choice.bPlayAll ? 0 : choice.nFrom - offset;
    const int to = choice.bPlayAll ? 0 : choice.nTo - offset;
    doc.SetLoop(choice.bLoop);
    const int count = table.GetCount();
    // Measure 1 leaves the start open, which fromIndex shows as 1 again when an end is set. From 3
    // to 5 takes the start of row 2 and the end of row 4; the zeros of Play All leave both ends
    // open.
    const int startRow = from >= 2 && from <= count ? from - 1 : -1;
    const int endRow = to >= from && to >= 1 && to <= count ? to - 1 : -1;
    const std::int32_t start = startRow >= 0 ? table.GetMeasureStart(startRow) : INT_MAX;
    const std::int32_t end = endRow >= 0 ? table.GetMeasureEnd(endRow) : INT_MAX;
    doc.m_nPlayRangeStart = start;
    doc.m_nPlayRangeEnd = end;

    if (start != oldStart) {
        // A positive oldFrom means the old start was found in the table, so the row sent is not
        // negative.
        if (oldStart != INT_MAX && oldFrom > 0)
            notifyMeasure(doc, table.FindMeasure(oldStart, 0));
        if (start != INT_MAX)
            notifyMeasure(doc, startRow);
    }
    if (end != oldEnd) {
        // The old end is exclusive, so the tick before it lies in the last measure that was
        // marked.
        if (oldEnd != INT_MAX)
            notifyMeasure(doc, table.FindMeasure(oldEnd - 1, 0));
        if (end != INT_MAX)
            notifyMeasure(doc, endRow);
    }
}
