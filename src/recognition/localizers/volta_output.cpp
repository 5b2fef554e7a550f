// A volta written as the ending marks of the barline nearest its start or
// its end, on the first stave of its system.

#include "recognition/localizers/line_symbols.h"

#include "editops/measure_numbers.h"
#include "geometry/symbol_rows.h"
#include "layout/barline_relayout.h"
#include "layout/symbol_placement.h"
#include "recognition/symbols/stave_selection.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "vovdoc/score_object.h"

#include <cstdlib>
#include <limits>
#include <optional>

namespace
{

// The ending bits of a barline for the start and the end of an ending.
constexpr short kEndingKeys[] = {kEndingStartSymbolId, kEndingEndSymbolId, 0};
constexpr short kEndingBits[] = {0x0F, 0xF0};
constexpr const short* kEndingTable[] = {kEndingKeys, kEndingBits, nullptr};
// A volta whose end hook spans less than half its bar is no ending (divisor).
constexpr int kHalfBar = 2;
// Relayout of the barlines of every score part.
constexpr int kEveryScorePart = 16;

struct NearestBarline {
    int offset = -1;
    int distance = std::numeric_limits<int>::max();
    int pageX = 0;
    int barWidth = -1; // to the next barline; -1 while none follows
    std::optional<int> stemDistance;
};

int Centre(const SRect& box)
{
    return (box.left + box.right) / 2;
}

// The barline of the first stave nearest the stave x `d`; with `stems` the
// distance of the first stem after the start or after the best barline.
NearestBarline FindNearestBarline(ScoreContext* context, int cursor, const CScore& score, int d, bool stems)
{
    NearestBarline best;
    const int originX = score.GetStaveOrigin(cursor).x;
    bool previousBest = false;
    bool wantStem = stems;
    for (std::uint8_t* o = FirstObject(context, cursor); o != nullptr; o = NextObject(context, cursor)) {
        const VovObject& header = *reinterpret_cast<const VovObject*>(o);
        if (wantStem && HasTag(o, "stem")) {
            best.stemDistance = std::abs(Centre(header.m_rcBox) - d);
            wantStem = false;
            continue;
        }
        if (!HasTag(o, "barl"))
            continue;
        const int c = Centre(header.m_rcBox);
        if (previousBest)
            best.barWidth = originX + c - best.pageX;
        previousBest = false;
        const int g = std::abs(c - d);
        if (g < best.distance) {
            best.distance = g;
            best.offset = GetObjectOffset(context, cursor);
            best.pageX = c + originX;
            best.barWidth = -1;
            previousBest = true;
            wantStem = stems;
            best.stemDistance.reset();
        }
    }
    return best;
}

void MarkEnding(ScoreContext* context, int cursor, CScore& score, int offset, int key)
{
    int bits[2] = {};
    LookupSymbolRow(key, kEndingTable, bits);
    // The barline operations below find a system's barlines by the column
    // key the measure numbering gives them (the x of the first stave's);
    // the page's barlines are written with none, every key 0, so they would
    // mark and move the system's first barline instead: the measures are
    // numbered first, as they are once the page is recognised.
    RenumberMeasures(context, GetScorePartIndex(context, cursor));
    GoToObject(context, cursor, offset);
    std::uint8_t* record = GetObjectStream(context, cursor) + offset;
    if (!HasTag(record, "barl"))
        return;
    // The barline operations find the system's barlines by the column key
    // they share, not by the measure number.
    const int bar = BarlineView(record).m_nX;
    if (SetBarlineEnding(score, bar, BarlineView(record).m_bRepeats | bits[0], 1) < 0)
        return;
    RelayoutBarlines(score, kEveryScorePart);
    record = GetObjectStream(context, cursor) + offset;
    SetRepeatBarline(score, bar, BarlineView(record).m_bRepeats);
    PlaceBarline(score, offset);
}

// Selects the stave; true when it is the first of its system.
bool SelectFirstStaveOfSystem(ScoreContext* context, int cursor, int stave)
{
    return SelectStaveByPageIndex(context, cursor, stave) != 0 && GetStaveIndex(context, cursor) == 0;
}

} // namespace

void CVoltaLine::WriteStart(ScoreContext* context, int cursor, CScore& score, const CLineSymbolSet& set)
{
    const CLocStaveParams& params = set.StaveParams(m_nStave);
    const SPoint o = params.GetStartPoint();
    const int d0 = m_rect.left - o.x;
    if (!SelectFirstStaveOfSystem(context, cursor, m_nStave))
        return;
    NearestBarline best = FindNearestBarline(context, cursor, score, d0, true);
    // After the last barline the bar reaches the stave's right end.
    if (best.offset >= 0 && best.barWidth < 0)
        best.barWidth = params.m_pStaff->XEnd - best.pageX;
    const int width = m_rect.right - m_rect.left;
    if (m_bEndHook != 0 && best.offset >= 0 && width < best.barWidth / kHalfBar) {
        m_bStartHook = 0;
        m_bEndHook = 0;
        return;
    }
    if (best.offset < 0)
        return;
    const int nearest = best.stemDistance ? std::min(best.distance, *best.stemDistance) : best.distance;
    if (nearest < width)
        MarkEnding(context, cursor, score, best.offset, kEndingStartSymbolId);
}

void CVoltaLine::WriteEnd(ScoreContext* context, int cursor, CScore& score, const CLineSymbolSet& set)
{
    const SPoint o = set.StaveParams(m_nStave).GetStartPoint();
    const int d1 = m_rect.right - o.x;
    if (!SelectFirstStaveOfSystem(context, cursor, m_nStave))
        return;
    const NearestBarline best = FindNearestBarline(context, cursor, score, d1, false);
    if (best.offset >= 0 && best.distance < m_rect.right - m_rect.left)
        MarkEnding(context, cursor, score, best.offset, kEndingEndSymbolId);
}
