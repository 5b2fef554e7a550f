#include "layout/chord_stem_order.h"

#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "store/object_stream.h"
#include "store/score_host.h"

#include <algorithm>
#include <array>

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
    // A chord counts its stems in the low 4 bits: room for all on the stack,
    // as a chord is sorted after every join and relayout.
    std::array<StemSpan, 16> stems{};
    const int stemCount = span.m_pStream[chordOffset + 16] & 0x0F;
    int count = 0;
    int at = chordOffset + span.m_pStream[chordOffset + 4];
    // Records between the chord and its first stem (an arpeggio) stay.
    while (at + 8 <= span.m_nUsed && span.m_pStream[at + 4] >= 8 &&
           !IsTag(span.m_pStream + at, "stem") && IsChordGroupPart(span.m_pStream + at))
        at += span.m_pStream[at + 4];
    while (count < stemCount && at + 8 <= span.m_nUsed && IsTag(span.m_pStream + at, "stem")) {
        const SRect& box = reinterpret_cast<const VovObject*>(span.m_pStream + at)->m_rcBox;
        StemSpan stem{at, at, (box.top + box.bottom + 1) / 2};
        do
            stem.nEnd += span.m_pStream[stem.nEnd + 4];
        while (stem.nEnd + 8 <= span.m_nUsed && span.m_pStream[stem.nEnd + 4] >= 8 &&
               !IsTag(span.m_pStream + stem.nEnd, "stem") &&
               !IsTag(span.m_pStream + stem.nEnd, "arpg") &&
               IsChordGroupPart(span.m_pStream + stem.nEnd));
        stems[static_cast<std::size_t>(count++)] = stem;
        at = stem.nEnd;
    }
    // Insertion, highest middle first, equal middles in their order: each
    // stem that stands too low moves up with its records by one rotation of
    // the stream, nothing copied aside, and a chord in order is not written.
    for (int i = 1; i < count; ++i) {
        const StemSpan moving = stems[static_cast<std::size_t>(i)];
        int to = i;
        while (to > 0 && moving.nMiddle < stems[static_cast<std::size_t>(to - 1)].nMiddle)
            --to;
        if (to == i)
            continue;
        const int start = stems[static_cast<std::size_t>(to)].nStart;
        std::rotate(span.m_pStream + start, span.m_pStream + moving.nStart,
                    span.m_pStream + moving.nEnd);
        const int length = moving.nEnd - moving.nStart;
        for (int k = i; k > to; --k) {
            StemSpan& shifted = stems[static_cast<std::size_t>(k)];
            shifted = stems[static_cast<std::size_t>(k - 1)];
            shifted.nStart += length;
            shifted.nEnd += length;
        }
        stems[static_cast<std::size_t>(to)] = {start, start + length, moving.nMiddle};
    }
    GoToObject(score.GetContext(), 0, chordOffset);
    return count;
}
