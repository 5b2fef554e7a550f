/*
 * Works out the lines that beams and tuplet brackets lie on, fits stems to such a line, and orders
 * overlapping tuplets. An LRect carries a line here: top is the y at its left end and bottom the y
 * at its right end, so top may exceed bottom. Heights stored in a record win over those worked out
 * from its box. RelayoutTuplets needs the list from NumberTupletLevels, which in turn needs the
 * counts from CountTupletOverlaps. FindEndingBarlineAt stands apart as a hit test over the systems
 * of a page.
 */
#include "layout/beam_lines.h"

#include "geometry/glyph_painter.h"
#include "geometry/integer_steps.h"
#include "geometry/staff_metrics.h"
#include "layout/record_locators.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "store/lrect.h"
#include "store/obj_cursor.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/stem_walks.h"
#include "platform/vov_document_block.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr std::uint8_t kRisesToRight = 0x20;
constexpr std::uint8_t kBracketBelow = 0x80;
constexpr int kBracketHookGlyph = 78;
constexpr int kTupletListCapacity = 64;
constexpr int kRoundBrackets = 0x1;
constexpr int kFlatBrackets = 0x2;

// Hand-set heights: both 0 means none, so a height of 0 is kept as -1.
bool hasStoredHeights(const std::uint8_t* record)
{
    return ReadInt16(record, 20) != 0 || ReadInt16(record, 22) != 0;
}

void storeHeights(std::uint8_t* record, int left, int right)
{
    WriteInt16(record, 20, left == 0 ? -1 : left);
    WriteInt16(record, 22, right == 0 ? -1 : right);
}

} // namespace

int RisesToRight(const VovObject& record)
{
    // Byte 19 exists only in records of at least 20 bytes; shorter ones count as not rising.
    if (IsPartTag(record.m_szTag) || record.m_bSize < 20)
        return 0;
    return (reinterpret_cast<const std::uint8_t*>(&record)[19] & kRisesToRight) != 0 ? 1 : 0;
}

int GetBeamGeometry(IScoreHost& score, BeamGeometry& g)
{
    // Set before the checks, so a reused struct that fails them keeps no result or grace flag from
    // an earlier call.
    g.m_nResult = -1;
    g.m_nFlags &= ~kGraceBeam;
    std::uint8_t* beam = StaveBytes(score, g.m_nCursor, g.m_nBeam);
    if (!HasTag(beam, "beam") || g.m_pMetrics == nullptr || g.m_pLine == nullptr)
        return -1;
    int note;
    LocateChordParts(score, g.m_nCursor, g.m_nBeam, g.m_nFirstChord, g.m_nFirstStem, note);
    const std::uint8_t* chord = StaveBytes(score, g.m_nCursor, g.m_nFirstChord);
    const std::uint8_t* stem = StaveBytes(score, g.m_nCursor, g.m_nFirstStem);
    if (g.m_nFirstChord <= 0 || chord == nullptr || stem == nullptr)
        return -1;
    const bool grace = HasTag(chord, "grcn");
    if (grace)
        g.m_nFlags |= kGraceBeam;
    const int h = g.m_bScaled != 0 ? g.m_pMetrics->m_nZoomHeight : g.m_pMetrics->m_nHeight;
    const int t = g.m_nThickness = ((grace ? 7 : 13) * h + 50) / 100;
    const int gap = g.m_nGap = ((grace ? 4 : 8) * h + 50) / 100;
    const int levels = g.m_nLevels = beam[19] & 0x0F;
    g.m_nResult = stem[18] & (kStemDown | kStemUp);
    LRect& line = *g.m_pLine;
    line = BoxOf(*reinterpret_cast<VovObject*>(beam));
    // Stored heights already run from left end to right end, so they replace the box's y before
    // scaling and skip the trimming and the swap below.
    if (hasStoredHeights(beam)) {
        line.top = ReadInt16(beam, 20);
        line.bottom = ReadInt16(beam, 22);
        if (g.m_bScaled != 0)
            g.m_pMetrics->ScaleRect(line);
        return g.m_nResult;
    }
    if (g.m_bScaled != 0)
        g.m_pMetrics->ScaleRect(line);
    // With up stems the top of the box is the outer line, with down stems its bottom; the other
    // edge is drawn back by the stack. Thickness 13, gap 8 and 3 levels make 3 * 21 - 8 = 55, so
    // an up box from 100 to 175 becomes a line between 100 and 120.
    const bool up = (g.m_nResult & kStemUp) != 0;
    // The box holds the line and the stack of levels on the notes' side.
    if (up)
        line.bottom += gap - (t + gap) * levels;
    else
        line.top += (t + gap) * levels - gap;
    // A line that is almost level, or whose edges crossed in the trimming, is made level at its
    // outer edge. A difference of 1 over a width of 2000 is flattened, but over a width of 300 it
    // is kept.
    if ((line.bottom - line.top) * 1024 < line.right - line.left) {
        if (up)
            line.bottom = line.top;
        else
            line.top = line.bottom;
    }
    // Until here top is the smaller y. When the beam rises to the right its left end is the lower
    // one, so the two values change places.
    if (RisesToRight(*reinterpret_cast<VovObject*>(beam)) != 0)
        std::swap(line.top, line.bottom);
    if ((g.m_nFlags & kStoreBeamHeights) != 0)
        storeHeights(beam, line.top, line.bottom);
    return g.m_nResult;
}

int GetBeamLine(IScoreHost& score, int cursor, int beam, LRect* line,
                const CStaffMetrics* metrics, bool scaled, bool store)
{
    BeamGeometry geometry;
    geometry.m_pMetrics = metrics;
    geometry.m_bScaled = scaled ? 1 : 0;
    geometry.m_nCursor = cursor;
    geometry.m_nBeam = beam;
    geometry.m_pLine = line;
    geometry.m_nFlags = store ? kStoreBeamHeights : 0;
    return GetBeamGeometry(score, geometry);
}

int GetTupletBracketLine(IScoreHost& score, int cursor, int tuplet, LRect* line,
                         const CStaffMetrics* metrics)
{
    std::uint8_t* record = StaveBytes(score, cursor, tuplet);
    if (!HasTag(record, "tupl") || line == nullptr || metrics == nullptr)
        return -1;
    *line = BoxOf(*reinterpret_cast<VovObject*>(record));
    if (hasStoredHeights(record)) {
        line->top = ReadInt16(record, 20);
        line->bottom = ReadInt16(record, 22);
        return 0;
    }
    const int gh = CGlyphPainter(metrics).GlyphHeight(kBracketHookGlyph, false);
    const int s = metrics->m_nSpace;
    const int style = g_VovDocBlock.OptionWord1() & kDocOpt1TupletStyleMask;
    const bool rising = (record[19] & kRisesToRight) != 0;
    if ((record[29] & kBracketBelow) != 0) {
        // A box from 100 to 140 with gh 10 and s 8 gives d = 126 and 108 for the other end. The
        // left end is 108, or 126 when rising; round brackets then move both up by 8.
        const int d = line->bottom - gh - s / 2;
        line->bottom = d;
        // The flat style returns before storeHeights and is worked out anew on each call. A sloped
        // line is stored, and later calls return it from the record without looking at the style.
        if ((style & kFlatBrackets) != 0) {
            line->top = d;
            return 0;
        }
        line->top += s;
        if (rising) {
            line->bottom = line->top;
            line->top = d;
        }
        if ((style & kRoundBrackets) != 0)
            line->Offset(0, -s);
    } else {
        const int d = line->top + gh + s / 2;
        line->top = d;
        if ((style & kFlatBrackets) != 0) {
            line->bottom = d;
            return 0;
        }
        line->bottom -= s;
        if (rising) {
            line->top = line->bottom;
            line->bottom = d;
        }
        if ((style & kRoundBrackets) != 0)
            line->Offset(0, s);
    }
    storeHeights(record, line->top, line->bottom);
    return 0;
}

int GetTupletBeamLine(IScoreHost& score, BeamWalk& walk, LRect* line,
                      const CStaffMetrics* metrics)
{
    const std::uint8_t* stem = StaveBytes(score, walk.m_nCursor, walk.m_nStem);
    if (walk.m_nStem <= 0 || !HasTag(stem, "stem") || (stem[18] & kStemBeamed) == 0)
        return -1;
    const int beam =
        CObjCursor(&score, walk.m_nCursor, walk.m_nStem).FindTagOrPart(ObjTag("beam"), true, false);
    if (beam < 0 || GetBeamLine(score, walk.m_nCursor, beam, line, metrics, false, false) == -1)
        return -1;
    // A level beam can give 0 here, so callers must take only -1 as failure.
    return StaveBytes(score, walk.m_nCursor, beam)[19] & 0xF0;
}

// Up and down stems alike end on `line` itself. The stave is that of cursor 0, and -1 means that
// no record was changed.
int FitStemsToBeam(IScoreHost& score, int stem, const LRect& line)
{
    if (stem < 0)
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    int chord;
    int first;
    int note;
    LocateChordParts(score, 0, stem, chord, first, note);
    const bool grace = HasTag(StaveBytes(score, 0, chord), "grcn");
    BeamWalk walk;
    walk.Init(&score, 0, stem, -1);
    if (walk.Next(grace ? "grcn" : "vrte") < 0)
        return -1;
    struct Member {
        int m_nChord;
        int m_nStem;
    };
    std::vector<Member> members;
    do
        members.push_back({walk.m_nChord, walk.m_nStem});
    while (walk.NextPart() >= 0);
    const int w = CGlyphPainter(&metrics).GlyphWidth(grace ? 88 : 13, false);
    const auto isDown = [&](int offset) {
        return (StaveBytes(score, 0, offset)[18] & kStemDown) != 0;
    };
    const int x0 = line.left + (isDown(members.front().m_nStem) ? 0 : metrics.m_nUnit);
    const int x1 = line.right - (isDown(members.back().m_nStem) ? metrics.m_nUnit : 0);
    for (const Member& member : members) {
        auto* record = StaveRecord(score, 0, member.m_nStem);
        VovObject* chordRecord = StaveRecord(score, 0, member.m_nChord);
        if (record == nullptr)
            continue;
        const bool down = isDown(member.m_nStem);
        const int y = InterpolateLinear(x0, line.top, x1, line.bottom, record->GetX(w, nullptr));
        std::int16_t& edge = down ? record->m_rcBox.bottom : record->m_rcBox.top;
        // The chord's edge moves by the same distance as the stem's and must be worked out while
        // `edge` still holds the old value: a stem going from 40 to 34 takes a chord edge from 38
        // to 32.
        if (chordRecord != nullptr) {
            std::int16_t& chordEdge = down ? chordRecord->m_rcBox.bottom : chordRecord->m_rcBox.top;
            chordEdge = static_cast<std::int16_t>(chordEdge + y - edge);
        }
        edge = static_cast<std::int16_t>(y);
    }
    return stem;
}

// ---- Tuplet nesting --------------------------------------------------------------------------

int CountTupletOverlaps(IScoreHost& score, int cursor, int tuplet)
{
    std::uint8_t* record = StaveBytes(score, cursor, tuplet);
    const StaveHeader* stave = GetStaveHeader(score.GetContext(), cursor);
    if (!HasTag(record, "tupl") || stave == nullptr)
        return -1;
    const int h = stave->m_rcStaff.bottom - stave->m_rcStaff.top;
    LRect band = BoxOf(*reinterpret_cast<VovObject*>(record));
    // The band keeps the tuplet's x range but covers the whole zone on its side of the staff, so
    // tuplets at different heights still meet. With h 100 it runs from 100 to 800 below, or from
    // -700 to 0 above.
    if (band.top > 0) {
        band.top = h;
        band.bottom = 8 * h;
    } else {
        band.top = -7 * h;
        band.bottom = 0;
    }
    int count = 0;
    bool met = false;
    ForEachStaveRecord(score, cursor, [&](int at, std::uint8_t* other) {
        if (at == tuplet || !HasTag(other, "tupl"))
            return true;
        const LRect box = BoxOf(*reinterpret_cast<VovObject*>(other));
        if (!BoxesMeet(box, band))
            return true;
        met = true;
        const int left = std::max(box.left, band.left);
        const int right = std::min(box.right, band.right);
        // Counts a tuplet that leaves part of this one uncovered, not one that spans its whole
        // width. A tuplet over 0 to 90 with others at 10 to 40 and 50 to 80 inside it gets 2, and
        // each inner one gets 0.
        if (band.left < left || right < band.right)
            ++count;
        return true;
    });
    record = StaveBytes(score, cursor, tuplet);
    record[29] = static_cast<std::uint8_t>((record[29] & 0x80) | (count & 0x7F));
    return met ? count : -1;
}

int NumberTupletLevels(IScoreHost& score, int cursor, int* list, int capacity)
{
    int n = 0;
    std::vector<int> tuplets;
    ForEachStaveRecord(score, cursor, [&](int at, std::uint8_t* record) {
        if (HasTag(record, "tupl"))
            tuplets.push_back(at);
        return true;
    });
    for (int offset : tuplets) {
        const int count = CountTupletOverlaps(score, cursor, offset);
        // The count goes in the high half and the offset in the low, so the offset must fit in 16
        // bits. Tuplets that meet no other come back as -1 and are left out, as are those past
        // `capacity`.
        if (count >= 0 && n < capacity)
            list[n++] = count << 16 | offset;
    }
    std::stable_sort(list, list + n, [](int a, int b) { return (a >> 16) < (b >> 16); });
    // Levels close the gaps between counts: sorted counts 0, 0, 2, 5 become levels 0, 0, 1, 2.
    // They replace the counts in the low seven bits of byte 29, and the kBracketBelow bit stays.
    int level = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (list[i] >> 16) != (list[i - 1] >> 16))
            ++level;
        std::uint8_t* record = StaveBytes(score, cursor, list[i] & 0xFFFF);
        record[29] = static_cast<std::uint8_t>((record[29] & 0x80) | (level & 0x7F));
    }
    return n;
}

int RelayoutTuplets(IScoreHost& score, int cursor)
{
    int list[kTupletListCapacity];
    const int n = NumberTupletLevels(score, cursor, list, kTupletListCapacity);
    // The list runs from the lowest level up, so inner tuplets are laid out before those around
    // them. A tuplet that meets no other is not in it and is not laid out here.
    for (int i = 0; i < n; ++i)
        LayoutTuplet(score, list[i] & 0xFFFF, cursor);
    return n;
}

// ---- Ending lookup -----------------------------------------------------------------------------

int FindEndingBarlineAt(IScoreHost& score, SPoint page)
{
    CCursorKeep keep(score, 0);
    ScoreContext* context = score.GetContext();
    UnselectSystem(context, 0);
    int result = 0;
    for (int n = 0; SelectSystem(context, 0, n) != 0; ++n) {
        if (SelectStave(context, 0, 0) == 0)
            break;
        const SRect r = *GetStaveRect(context, 0);
        // The hit area is a square with sides of half the stave height, standing on the stave's
        // top edge and starting at the barline's right edge. A stave with left 50, top 200 and
        // bottom 280 and a barline ending at 400 give x 450 to 490 and y 160 to 200.
        const int q = (r.bottom - r.top) >> 1;
        ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
            if (!HasTag(record, "barl") || (record[24] & 0x0F) == 0)
                return true;
            const int bx = r.left + reinterpret_cast<VovObject*>(record)->m_rcBox.right;
            const SRect square{static_cast<std::int16_t>(bx), static_cast<std::int16_t>(r.top - q),
                               static_cast<std::int16_t>(bx + q), r.top};
            if (square.Contains(page.x, page.y)) {
                // The system number goes in the high half and the record offset in the low; 0
                // stands for no hit. Only this stave's walk ends here, so a hit in a later system
                // replaces this one.
                result = n << 16 | at;
                return false;
            }
            return true;
        });
        UnselectStave(context, 0);
    }
    return result;
}
