/*
 * Finds where measures open by walking the systems of a score part, and turns measure numbers into
 * places on the page and back. measureStarts does the walk over the first stave of each system and
 * returns the starts in score order with their stored numbers; the lookups build that list and
 * search it. Callers deal in display numbers, which are converted before or after the search. Both
 * the walk and FindMeasureTarget move the cursor, so each holds a guard while it does.
 */
#include "view/measure_target.h"

#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/records/staff_records.h"
#include "store/stave_block.h"
#include "store/vov_object.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_core.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace
{

// A place where a run of measures opens: a system's start or a counted
// barline, with the (stored) number of its first measure.
struct MeasureStart {
    int m_nPage = 0;
    int m_nSystem = 0;
    int m_nX = 0; // stave-relative; 0 at a system's start
    // Stored number, not the displayed one; convert it before comparing it with a number from a
    // caller.
    int m_nNumber = 1;
};

bool isSignature(const std::uint8_t* record)
{
    return HasTag(record, "kysg") || HasTag(record, "tmsg");
}

// The measure starts of the cursor's score part in order. The cursor is put
// back.
std::vector<MeasureStart> measureStarts(CScoreCore& score, int cursor)
{
    std::vector<MeasureStart> starts;
    CCursorGuard guard(&score, cursor, false);
    const int scorePart = score.GetScorePartIndex(cursor);
    if (scorePart < 0 || score.SelectScorePart(cursor, scorePart) == 0)
        return starts;
    int opening = 1; // the measure the next system opens with
    const int pages = score.GetPageCount(cursor);
    // A page that cannot be selected ends the walk, whereas a system that cannot be selected is
    // skipped without advancing the measure number.
    for (int page = 0; page < pages && score.SelectPage(cursor, page) != 0; ++page) {
        const int systems = score.GetSystemCount(cursor);
        for (int system = 0; system < systems; ++system) {
            if (score.SelectSystem(cursor, system) == 0 || score.SelectStave(cursor, 0) == 0)
                continue;
            // Added before the stream is read, so a system whose records are not available still
            // has its opening measure.
            starts.push_back(MeasureStart{page, system, 0, opening});
            const StaveHeader* header = score.GetStaveHeader(cursor);
            const std::uint8_t* stream = GetObjectStream(score.GetContext(), cursor);
            if (header == nullptr || stream == nullptr)
                continue;
            int lastBarline = -1;
            bool trailing = false;    // only signatures after the last barline
            bool lastCounted = false; // the last barline opens a counted measure
            // A step of at least 1 keeps a record of size zero from stalling the loop.
            for (int at = 0; at < header->m_nLastObject;
                 at += std::max<int>(RecordSizeOf(stream + at), 1)) {
                const std::uint8_t* record = stream + at;
                if (!HasTag(record, "barl")) {
                    // Any record other than a key or time signature after a barline shows that its
                    // measure has content in this system.
                    trailing = trailing && isSignature(record);
                    continue;
                }
                const auto* barline = reinterpret_cast<const BarlineRecord*>(record);
                // The sign tells whether the barline counts and the size gives the number, so a
                // negative one opens no start but still carries the numbering on.
                lastBarline = std::abs(barline->m_nMeasure);
                trailing = true;
                lastCounted = barline->m_nMeasure > 0;
                if (lastCounted)
                    starts.push_back(MeasureStart{page, system, barline->m_nX, barline->m_nMeasure});
            }
            // A barline at the end opens the next system's measure, not one here.
            if (trailing && lastCounted)
                starts.pop_back();
            // With barlines 2, 3 and a closing 4, the next system opens with 4. If notes follow
            // barline 3 and no barline closes the system, measure 3 ends here and the next opens
            // with 4. A system without barlines counts as one measure.
            opening = lastBarline < 0 ? opening + 1 : (trailing ? lastBarline : lastBarline + 1);
        }
    }
    return starts;
}

} // namespace

std::optional<MeasureSpan> DisplayMeasureSpan(CScoreCore& score, int cursor)
{
    const std::vector<MeasureStart> starts = measureStarts(score, cursor);
    if (starts.empty())
        return std::nullopt;
    // The first number is that of the part's opening, but the last is the largest, which need not
    // belong to the final start.
    const auto last = std::max_element(starts.begin(), starts.end(),
                                       [](const MeasureStart& a, const MeasureStart& b) {
                                           return a.m_nNumber < b.m_nNumber;
                                       });
    return MeasureSpan{score.ToDisplayMeasureNumber(starts.front().m_nNumber),
                       score.ToDisplayMeasureNumber(last->m_nNumber)};
}

std::optional<int> SystemDisplayMeasure(CScoreCore& score, int cursor)
{
    // The page and system are read before the walk, which moves the cursor while it runs.
    const int page = score.GetPageIndex(cursor);
    const int system = score.GetSystemIndex(cursor);
    // The first match is the system's own start, since it is listed ahead of the barlines in that
    // system.
    for (const MeasureStart& start : measureStarts(score, cursor))
        if (start.m_nPage == page && start.m_nSystem == system)
            return score.ToDisplayMeasureNumber(start.m_nNumber);
    return std::nullopt;
}

std::optional<MeasureTarget> FindMeasureTarget(CScoreCore& score, int cursor, int number)
{
    const std::optional<MeasureSpan> span = DisplayMeasureSpan(score, cursor);
    if (!span || number < span->m_nFirst || number > span->m_nLast)
        return std::nullopt;
    const int stored = score.FromDisplayMeasureNumber(number);
    const std::vector<MeasureStart> starts = measureStarts(score, cursor);
    // Takes the start just before the first one with a larger number, so a number without its own
    // start falls to the one before it: with starts 1, 2, 3 and 5, measure 4 leads to 3. If none
    // is larger, the last start is used.
    const auto after = std::find_if(starts.begin(), starts.end(),
                                    [stored](const MeasureStart& s) { return s.m_nNumber > stored; });
    if (after == starts.begin())
        return std::nullopt;
    const MeasureStart& start = *std::prev(after);
    CCursorGuard guard(&score, cursor, false);
    SRect staff{};
    SRect band{};
    if (score.SelectPage(cursor, start.m_nPage) == 0 ||
        score.SelectSystem(cursor, start.m_nSystem) == 0 || score.SelectStave(cursor, 0) == 0 ||
        score.GetStaffBand(cursor, staff, band) == 0)
        return std::nullopt;
    // The barline's position less the band's room above the staff.
    const int topMargin = staff.top - band.top;
    // The y works out as the band's top: a staff top of 120 and a band top of 90 give 120 - 30 =
    // 90. The x adds the stave-relative barline position to the staff's left edge.
    return MeasureTarget{start.m_nPage, start.m_nSystem,
                         SPoint{staff.left + start.m_nX, staff.top - topMargin}};
}
