// The beam links leave the localizer: their beams whitened on the page
// mask before the line-symbol search, and their chords written into the
// score with one beam group per link, made as Beam Notes makes a group of
// the same chords.

#include "recognition/localizers/cross_links.h"

#include "editops/beam_stems.h"
#include "layout/stave_records.h"
#include "notation_tools/beam_runs.h"
#include "recognition/localizers/localizer.h"
#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/page_mask.h"
#include "recognition/symbols/stave_selection.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_host.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace
{

// The mask covers a third of the expected beam thickness beyond the lines.
constexpr int kMaskMarginDivisor = 3;
// The stave the editor's beam operations work on.
constexpr int kEditorCursor = 0;

// Where a stem ends on its beam's side: the bottom of its box going down,
// the top going up, in stave units; 0 for a stem going neither way.
struct StemEnd {
    int direction = 0;
    int y = 0;
};

StemEnd EndOf(const std::uint8_t* stem)
{
    const StemRecord& record = StemView(stem);
    const int direction = record.m_bShape & (kStemUp | kStemDown);
    if (direction == kStemDown)
        return {direction, record.m_Header.m_rcBox.bottom};
    if (direction == kStemUp)
        return {direction, record.m_Header.m_rcBox.top};
    return {};
}

// The stems at `stems` (offsets in the cursor's stave), each with the beam
// record its chord's insertion gave it, made one group as Beam Notes makes
// one: their records taken out, then each run of stems whose value has
// beams beamed anew, every stem keeping the direction it was read with. A
// run whose stems all go one way keeps the line their ends give it, as the
// page has it: laid out from the notes instead, the beam of notes high on
// ledger lines would end short of where it was engraved.
void BeamAsTheEditorDoes(IScoreHost& score, std::vector<int> stems)
{
    std::sort(stems.begin(), stems.end());
    std::vector<StemEnd> ends;
    for (const int stem : stems)
        ends.push_back(EndOf(StaveBytes(score, kEditorCursor, stem)));
    // From the last: each removal moves only the stems after it.
    for (std::size_t k = stems.size(); k-- > 0;) {
        const int removed = UnbeamStem(score, kEditorCursor, stems[k]);
        for (std::size_t j = k + 1; j < stems.size(); ++j)
            stems[j] -= removed;
    }
    std::vector<BeamRun> runs(1);
    std::vector<std::vector<StemEnd>> runEnds(1);
    for (std::size_t k = 0; k < stems.size(); ++k) {
        if (StemBeamCount(StaveBytes(score, kEditorCursor, stems[k])) == 0) {
            runs.emplace_back();
            runEnds.emplace_back();
            continue;
        }
        runs.back().stems.push_back({stems[k], false});
        runEnds.back().push_back(ends[k]);
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        BeamRun& run = runs[r];
        const std::vector<StemEnd>& own = runEnds[r];
        run.bKeepDirections = true;
        run.bKeepLine = !own.empty() && own.front().direction != 0 &&
                        std::all_of(own.begin(), own.end(),
                                    [&](const StemEnd& e) { return e.direction == own.front().direction; });
        if (run.bKeepLine) {
            run.nLeftHeight = own.front().y;
            run.nRightHeight = own.back().y;
        }
    }
    bool failed = false;
    BeamEachRun(score, runs, failed);
}

} // namespace

void CLocCrossLinkList::WriteToSystem(ScoreContext* context, int cursor, IScoreHost* score)
{
    for (int i = 0; i < GetLinkCount();) {
        CLocCrossLink& link = GetLink(i);
        try {
            int reference = 0;
            int majorityEnd = 0;
            link.GetMajority(reference, majorityEnd);
            // A stave that cannot be selected ends the whole write.
            if (SelectStaveByPageIndex(context, cursor, reference) == 0)
                return;
            for (int j = 0; j < link.m_nStems;) {
                if (!StemOf(link.GetEntry(j)).HasAnyBeam())
                    link.RemoveEntry(j);
                else
                    ++j;
            }
            if (link.m_nStems >= 2) {
                const CLocStaveParams& params = ParamsOf(reference);
                // Where each chord's stem went in; a later insertion moves
                // the stems at and after its own.
                std::vector<int> stems;
                for (int j = 0; j < link.m_nStems; ++j) {
                    const CrossLinkEntry& e = link.GetEntry(j);
                    const int before = GetStaveHeader(context, cursor)->m_nUsed;
                    StemOf(e).StoreChordToVov(context, cursor, params, e.m_nStave - reference, i, majorityEnd,
                                              e.m_nEnd, &link);
                    const int added = GetStaveHeader(context, cursor)->m_nUsed - before;
                    const int stem = GetCurrentStem(context, cursor);
                    if (added <= 0 || stem < 0)
                        continue;
                    for (int& earlier : stems)
                        earlier += earlier >= stem ? added : 0;
                    stems.push_back(stem);
                }
                if (score != nullptr && cursor == kEditorCursor)
                    BeamAsTheEditorDoes(*score, stems);
                ++i;
                continue;
            }
            for (int j = 0; j < link.m_nStems; ++j)
                StemOf(link.GetEntry(j)).ClearBeamEnd(link.GetEntry(j).m_nEnd);
            DeleteLink(i);
        } catch (const CLocExc&) {
            ++i; // the link stays, unwritten
        } catch (const CLocExc_BadNum&) {
            ++i;
        }
    }
}

void CLocCrossLinkList::MarkOnMask(CLocPageMask& mask) const
{
    for (const CLocCrossLink& link : m_aLinks) {
        const int n = link.m_nStems;
        if (n < 1)
            continue;
        try {
            // The entries by ascending left edge of their stems; the link's
            // own order is left as it is.
            std::array<CrossLinkEntry, kCrossLinkEntries> order = link.m_aEntries;
            int thicknessEntry = 0;
            for (int p = 0; p + 1 < n; ++p) {
                if (p == n - 2)
                    thicknessEntry = p;
                int m = p;
                for (int q = p + 1; q < n; ++q)
                    if (StemOf(order[static_cast<std::size_t>(q)]).m_rcStem.left <
                        StemOf(order[static_cast<std::size_t>(m)]).m_rcStem.left)
                        m = q;
                if (m != p) {
                    if (p == n - 2)
                        thicknessEntry = m; // where that entry ends up
                    std::swap(order[static_cast<std::size_t>(m)], order[static_cast<std::size_t>(p)]);
                }
            }
            const int d =
                ParamsOf(order[static_cast<std::size_t>(thicknessEntry)].m_nStave).m_nBeamThickness /
                kMaskMarginDivisor;
            for (int j = 0; j + 1 < n; ++j) {
                const CrossLinkEntry& left = order[static_cast<std::size_t>(j)];
                const CrossLinkEntry& right = order[static_cast<std::size_t>(j + 1)];
                int x1 = 0;
                int ya1 = 0;
                int yb1 = 0;
                int x2 = 0;
                int ya2 = 0;
                int yb2 = 0;
                if (StemOf(left).GetBeamEnd(left.m_nEnd, kStemRightSide, x1, ya1, yb1) == 0 ||
                    StemOf(right).GetBeamEnd(right.m_nEnd, kStemLeftSide, x2, ya2, yb2) == 0)
                    continue;
                mask.MarkQuad(x1, ya1 - d, yb1 + d, x2, ya2 - d, yb2 + d);
            }
        } catch (const CLocExc&) {
            // The link is left unmarked.
        } catch (const CLocExc_BadNum&) {
        }
    }
}
