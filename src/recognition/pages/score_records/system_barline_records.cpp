// The barline records of every system of a recognised page, written from
// the aligned barline rows of its staves.

#include "recognition/pages/score_records/barline_records.h"

#include "recognition/pages/barlines/barline_detection.h"
#include "recognition/pages/score_records/barline_record_writer.h"
#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/page/recognition_page.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/page_format.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"

#include <algorithm>
#include <vector>

namespace
{

// A system narrower than this part of the page's height gets no records,
// or narrower than this many spacings of its first staff when that is
// less: staff detection keeps a staff of eight spacings, and the barlines
// of a short staff (a clef, a signature and a note or two, 203 to 300
// pixels against the page height's eighth of 438) were all lost.
constexpr int kNarrowSystemDivisor = 8;
constexpr int kNarrowSystemSpacings = 8;
// A first row closer than this, in RecUnit, to the staff start is its start
// barline.
constexpr int kStartBarlineUnits = 4;
// A row ending more than this, in RecUnit, left of the staff start belongs
// to a brace or bracket.
constexpr int kBeforeStartUnits = 2;
// Gaps, in RecUnit, that begin the body of the rows: one this wide at any
// stave, or one this narrow at more than (n + 2) / 4 staves.
constexpr int kBodyGapUnits = 5;
constexpr int kBodyNarrowGapUnits = 3;
// Rows closer than this, in RecUnit, left to left, form one barline.
constexpr int kGroupReachUnits = 8;
// The narrowest record, in RecUnit.
constexpr int kMinWidthUnits = 2;
// A last row ending closer than this part of the stave's height to the
// stave's end is the stave's final barline there.
constexpr int kFinalReachDivisor = 8;
// The kind bits of a row that mark a numbered repeat ending.
constexpr int kEndingCountBit = 0x40;
constexpr int kEndingSecondBit = 0x80;

// The rows of one system and the staves that show them.
struct SystemPass {
    const CRecognitionPage& page;
    ScoreContext* context;
    const PageStaffTable& table;
    PageBarlines& buffer;
    int first = 0; // the system's first staff in the table
    int n = 0;
    SRect layout{};
    std::vector<SRect> staves;
    std::vector<int> written; // the next row of each block to rewrite
    bool endings = false;
    int endingRun = 0;

    BarlineBlock& Block(int i) const { return buffer.blocks[first + i]; }
    const StaffRecord& Staff(int i) const { return table.Staves[first + i]; }
    bool Has(int i, int r) const { return r >= 1 && r < Block(i).Count(); }
    const BarlineRow& Row(int i, int r) const { return Block(i).rows[r]; }
    int LargestCount() const
    {
        int count = 0;
        for (int i = 0; i < n; ++i)
            count = std::max(count, Block(i).Count());
        return count;
    }
};

enum class Grouping { Single, Pair, Triple };

// The rows a record covers: [from, to].
struct RowSpan {
    int from;
    int to;
};

SRect StaveRect(ScoreContext* context, int i)
{
    UnselectStave(context, 0);
    SelectStave(context, 0, i);
    return *GetStaveRect(context, 0);
}

// The box reaches the stave above and the stave below where the staff is
// joined to them.
void ExtendToNeighbours(const SystemPass& pass, int i, SRect& box)
{
    const SRect& stave = pass.staves[static_cast<std::size_t>(i)];
    const int flags = pass.Staff(i).Flags;
    if ((flags & kStaffJoinAbove) != 0 && i > 0)
        box.top = std::min<std::int16_t>(box.top, static_cast<std::int16_t>(
                                                      pass.staves[static_cast<std::size_t>(i - 1)].bottom - stave.top));
    if ((flags & kStaffJoinBelow) != 0 && i + 1 < pass.n)
        box.bottom = std::max<std::int16_t>(box.bottom, static_cast<std::int16_t>(
                                                            pass.staves[static_cast<std::size_t>(i + 1)].top - stave.top));
}

// Widens the box to the narrowest record, equally on both sides; the
// widening on each side.
int Widen(const CRecognitionPage& page, SRect& box)
{
    const int missing = kMinWidthUnits * page.RecUnit() - (box.right - box.left);
    if (missing <= 0)
        return 0;
    const int j = (missing + 1) / 2;
    box.left = static_cast<std::int16_t>(box.left - j);
    box.right = static_cast<std::int16_t>(box.right + j);
    return j;
}

// Writes the record of rows `span` at stave i, then rewrites its block's
// next row from it. `fromSystem`: the box spans the system vertically,
// else the stave.
void WriteRecord(SystemPass& pass, int i, RowSpan span, int type, bool fromSystem, int ending)
{
    UnselectStave(pass.context, 0);
    SelectStave(pass.context, 0, i);
    const SRect& stave = pass.staves[static_cast<std::size_t>(i)];
    const BarlineRow first = pass.Row(i, span.from);
    const BarlineRow last = pass.Row(i, span.to);
    NewBarline barline;
    barline.type = type;
    barline.ending = ending;
    SRect& box = barline.box;
    box.left = static_cast<std::int16_t>(first.left - stave.left);
    box.right = static_cast<std::int16_t>(last.right - stave.left + 1);
    box.top = static_cast<std::int16_t>(fromSystem ? pass.layout.top - stave.top : 0);
    box.bottom = static_cast<std::int16_t>(fromSystem ? pass.layout.bottom - stave.top : stave.bottom - stave.top);
    ExtendToNeighbours(pass, i, box);
    if (!fromSystem && i == 0)
        box.top = static_cast<std::int16_t>(box.top - (stave.bottom - stave.top) / 2);
    Widen(pass.page, box);
    if (WriteBarlineRecord(pass.context, barline) == nullptr)
        return;
    int& w = pass.written[static_cast<std::size_t>(i)];
    BarlineRow& row = pass.Block(i).rows[w++];
    SetBarlineRect(row, box.left + stave.left, first.top, box.right + stave.left, first.bottom);
    row.kind = static_cast<std::int16_t>(pass.Staff(i).BarFlags & 0xFF & ~kBarFlagSpanningWritten);
}

// From row 1 on, the first row that no stave has ending more than 2u left
// of its staff's start: rows before it are braces and brackets.
int FirstRow(const SystemPass& pass, int largest)
{
    const int reach = kBeforeStartUnits * pass.page.RecUnit();
    for (int r = 1; r < largest; ++r) {
        bool clear = true;
        for (int i = 0; i < pass.n; ++i)
            clear = clear && !(pass.Has(i, r) && pass.Row(i, r).right < pass.Staff(i).XStart - reach);
        if (clear)
            return r;
    }
    return largest;
}

// From `from` on, the first row set apart from the one before it by a wide
// gap at one stave, or by a narrower one at more than (n + 2) / 4 staves.
int BodyStart(const SystemPass& pass, int from, int largest)
{
    const int u = pass.page.RecUnit();
    for (int r = from; r < largest; ++r) {
        int narrow = 0;
        for (int i = 0; i < pass.n; ++i) {
            if (!pass.Has(i, r))
                continue;
            if (!pass.Has(i, r - 1))
                return r;
            const int gap = pass.Row(i, r).left - pass.Row(i, r - 1).right;
            if (gap >= kBodyGapUnits * u)
                return r;
            if (gap >= kBodyNarrowGapUnits * u)
                ++narrow;
        }
        if (narrow > (pass.n + 2) / 4)
            return r;
    }
    return largest;
}

// How rows t - 1, t and t + 1 of the first stave that has row t - 1 group;
// t moves on to the last row of a triple.
Grouping GroupAt(const SystemPass& pass, int& t)
{
    const int reach = kGroupReachUnits * pass.page.RecUnit();
    int i = 0;
    while (i < pass.n && !pass.Has(i, t - 1))
        ++i;
    if (i == pass.n)
        return Grouping::Single;
    const auto near = [&](int from, int to) {
        return from >= 1 && pass.Has(i, to) && pass.Row(i, to).left - pass.Row(i, from).left < reach;
    };
    if (near(t - 1, t + 1)) {
        ++t;
        return Grouping::Triple;
    }
    return near(t - 1, t) ? Grouping::Pair : Grouping::Single;
}

int TypeOf(const SystemPass& pass, int i, Grouping grouping, int t)
{
    switch (grouping) {
    case Grouping::Triple:
        return TripleBarlineType(pass.Row(i, t - 1).kind);
    case Grouping::Pair:
        return PairBarlineType(pass.page, pass.Row(i, t - 1).kind, pass.Row(i, t).kind,
                               pass.Row(i, t).left - pass.Row(i, t - 1).left);
    case Grouping::Single:
        break;
    }
    return SingleBarlineType(pass.Row(i, t - 1).kind);
}

// The ending byte of the system's first stave: a run of rows marked as
// repeat endings numbers them.
int EndingByte(SystemPass& pass, int kind)
{
    if ((kind & (kEndingCountBit | kEndingSecondBit)) == 0) {
        pass.endingRun = 0;
        return 0;
    }
    const int c = ++pass.endingRun;
    return ((kind & kEndingSecondBit) != 0 ? (c - 1) * 16 : 0) + ((kind & kEndingCountBit) != 0 ? c : 0);
}

// The last row of stave i as the stave's final barline: a row ending just
// short of the stave's end is moved to end there, and the record is widened
// leftwards only, so it never reaches past the stave.
void WriteFinalBarline(SystemPass& pass, int i)
{
    const int last = pass.Block(i).Count() - 1;
    if (last < 1)
        return;
    const SRect& stave = pass.staves[static_cast<std::size_t>(i)];
    BarlineRow& row = pass.Block(i).rows[last];
    const int shortBy = stave.right - row.right;
    const bool atEnd = shortBy >= 0 && shortBy < (stave.bottom - stave.top) / kFinalReachDivisor;
    if (atEnd)
        SetBarlineRect(row, row.left + shortBy, row.top, stave.right, row.bottom);
    const int before = pass.written[static_cast<std::size_t>(i)];
    WriteRecord(pass, i, {last, last}, kBarTypeSingle, true, 0);
    if (!atEnd || pass.written[static_cast<std::size_t>(i)] == before)
        return;
    BarlineRecord* record = reinterpret_cast<BarlineRecord*>(GetCurrentObject(pass.context, 0));
    SRect& box = record->m_Header.m_rcBox;
    const int overhang = box.right - (stave.right - stave.left);
    if (overhang <= 0)
        return;
    box.left = static_cast<std::int16_t>(box.left - overhang);
    box.right = static_cast<std::int16_t>(box.right - overhang);
    BarlineRow& rewritten = pass.Block(i).rows[before];
    SetBarlineRect(rewritten, box.left + stave.left, rewritten.top, box.right + stave.left, rewritten.bottom);
}

void WriteSystem(SystemPass& pass)
{
    const int u = pass.page.RecUnit();
    const int largest = pass.LargestCount();
    const int r0 = FirstRow(pass, largest);
    for (int i = 0; i < pass.n; ++i) {
        pass.Block(i).rows[0].right = static_cast<std::int16_t>(r0);
        pass.written[static_cast<std::size_t>(i)] = r0;
    }
    const bool start = pass.Has(0, 1) && pass.Row(0, 1).left - pass.Staff(0).XStart < kStartBarlineUnits * u;
    if (start)
        for (int i = 0; i < pass.n; ++i)
            if (pass.Has(i, r0))
                WriteRecord(pass, i, {r0, r0}, kBarTypeSingle, false, 0);
    AlignLeadingBarlines(pass.context, 0, 1);
    const int j = BodyStart(pass, start ? r0 + 1 : r0, largest);
    // The body leaves the last row to the final barline unless a group
    // takes it in.
    int consumed = j - 1;
    for (int t = j + 1; t <= largest - 1; ++t) {
        const Grouping grouping = GroupAt(pass, t);
        const RowSpan span{grouping == Grouping::Triple ? t - 2 : t - 1,
                           grouping == Grouping::Single ? t - 1 : t};
        for (int i = 0; i < pass.n; ++i) {
            if (!pass.Has(i, span.to))
                continue;
            const int ending = i == 0 && pass.endings ? EndingByte(pass, pass.Row(i, span.from).kind) : 0;
            WriteRecord(pass, i, span, TypeOf(pass, i, grouping, t), true, ending);
        }
        AlignLeadingBarlines(pass.context, 0, 0);
        consumed = span.to;
        if (grouping != Grouping::Single)
            ++t;
    }
    if (consumed < largest - 1)
        for (int i = 0; i < pass.n; ++i)
            WriteFinalBarline(pass, i);
    for (int i = 0; i < pass.n; ++i)
        SetBarlineCount(pass.Block(i), pass.written[static_cast<std::size_t>(i)]);
}

} // namespace

int WriteSystemBarlines(const CRecognitionPage& page, ScoreContext* context, PageStaffTable& table,
                        PageBarlines& buffer, bool endings)
{
    AlignSystemBarlines(page, context, table, buffer);
    UnselectSystem(context, 0);
    const PageFormat* format = GetEffectivePageFormat(context, 0);
    const int pageHeight = format != nullptr ? format->Height() : 0;
    int first = 0;
    for (int s = 0; SelectSystem(context, 0, s) != 0; ++s) {
        const int n = std::min(GetStaveCount(context, 0), kMaxPageStaves - first);
        SystemPass pass{page, context, table,   buffer, first, n, *GetSystemRect(context, 0),
                        {},   {},      endings, 0};
        first += n;
        const int narrow =
            n <= 0 ? 0
                   : std::min(pageHeight / kNarrowSystemDivisor,
                              kNarrowSystemSpacings * pass.Staff(0).LineSpacing);
        if (n <= 0 || pass.layout.right - pass.layout.left < narrow) {
            UnselectSystem(context, 0);
            continue;
        }
        for (int i = 0; i < n; ++i)
            pass.staves.push_back(StaveRect(context, i));
        pass.written.assign(static_cast<std::size_t>(n), 0);
        WriteSystem(pass);
        UnselectSystem(context, 0);
    }
    if (IMidiLink* link = GetMidiLink())
        link->RebuildBarMap(FindHeaderOfVersion(context), context);
    TidyStaffStartBarlines(page, context, table, buffer);
    return 1;
}
