#include "layout/chord_stem_order.h"

#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "store/object_stream.h"
#include "store/score_host.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// A stem with the records that belong to it, as a span of the stream.
struct StemSpan {
    int nStart;
    int nEnd;
    int nMiddle;
};

} // namespace

int SortChordStems(IScoreHost& score, int chordOffset)
{
    const StaveSpan span = StaveSpanOf(score, 0);
    if (chordOffset < 0 || chordOffset + 24 > span.m_nUsed ||
        !IsChordTag(span.m_pStream + chordOffset))
        return -1;
    const int stemCount = span.m_pStream[chordOffset + 16] & 0x0F;
    std::vector<StemSpan> stems;
    stems.reserve(static_cast<std::size_t>(stemCount));
    int at = chordOffset + span.m_pStream[chordOffset + 4];
    // Records between the chord and its first stem (an arpeggio) stay.
    while (at + 8 <= span.m_nUsed && span.m_pStream[at + 4] >= 8 &&
           !IsTag(span.m_pStream + at, "stem") && IsChordGroupPart(span.m_pStream + at))
        at += span.m_pStream[at + 4];
    while (static_cast<int>(stems.size()) < stemCount && at + 8 <= span.m_nUsed &&
           IsTag(span.m_pStream + at, "stem")) {
        const SRect& box = reinterpret_cast<const VovObject*>(span.m_pStream + at)->m_rcBox;
        StemSpan stem{at, at, (box.top + box.bottom + 1) / 2};
        do
            stem.nEnd += span.m_pStream[stem.nEnd + 4];
        while (stem.nEnd + 8 <= span.m_nUsed && span.m_pStream[stem.nEnd + 4] >= 8 &&
               !IsTag(span.m_pStream + stem.nEnd, "stem") &&
               !IsTag(span.m_pStream + stem.nEnd, "arpg") &&
               IsChordGroupPart(span.m_pStream + stem.nEnd));
        stems.push_back(stem);
        at = stem.nEnd;
    }
    const auto higher = [](const StemSpan& a, const StemSpan& b) { return a.nMiddle < b.nMiddle; };
    // Stems already in order are neither copied nor written back: a chord
    // is sorted after every join and relayout, and is mostly in order.
    if (stems.size() > 1 && !std::is_sorted(stems.begin(), stems.end(), higher)) {
        std::vector<StemSpan> ordered = stems;
        std::stable_sort(ordered.begin(), ordered.end(), higher);
        std::vector<std::uint8_t> bytes;
        bytes.reserve(static_cast<std::size_t>(stems.back().nEnd - stems.front().nStart));
        for (const StemSpan& stem : ordered)
            bytes.insert(bytes.end(), span.m_pStream + stem.nStart, span.m_pStream + stem.nEnd);
        std::memcpy(span.m_pStream + stems.front().nStart, bytes.data(), bytes.size());
    }
    GoToObject(score.GetContext(), 0, chordOffset);
    return static_cast<int>(stems.size());
}
