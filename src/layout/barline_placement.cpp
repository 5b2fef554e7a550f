/*
 * Sets the box, kind and ending numbers of barlines, carrying a change made at one column to the
 * staves of the system that have a barline there. The caller's place is cursor 0, while the work
 * cursor visits the staves. Changes of kind or ending are stored first and then reported to the
 * MIDI link from the stored record; a change of box is not reported. RenumberEndings walks the
 * score on the first stave of each system and relies on SetBarlineEnding to reach the others.
 */
#include "editops/system_barlines.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "store/midi_link.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"

namespace
{

// PlaceBarline uses this width twice: it widens the box, and it sets how far a barline at the
// stave's end is pulled in from the edge. Kinds not listed add nothing.
int extraWidth(int type, int u)
{
    switch (type) {
    case 129:
        return u;
    case 130:
    case 138:
    case 131:
    case 134:
    case 135:
    case 139:
        return 4 * u;
    case 132:
    case 133:
    case 136:
    case 137:
        return 6 * u;
    case 140:
        return 9 * u;
    case 142:
    case 143:
    case 144:
    case 145:
        return 10 * u;
    case 146:
        return 7 * u;
    default:
        return 0;
    }
}

// The barline of the column `bar` in the cursor's stave; -1 when none.
int findBarline(IScoreHost& score, int cursor, int bar)
{
    int found = -1;
    ForEachStaveRecord(score, cursor, [&](int at, std::uint8_t* record) {
        if (HasTag(record, "barl") && BarlineView(record).m_nX == bar)
            found = at;
        // Returning false ends the walk, so the first barline at this column wins.
        return found < 0;
    });
    return found;
}

// Calls visit(stave index, stave count, barline) for the barline of the
// column `bar` in every stave of cursor 0's system, in the work cursor, which is
// put back afterwards.
template <typename Visit> void forEachSystemBarline(IScoreHost& score, int bar, Visit&& visit)
{
    CCursorKeep keep(score, kWorkCursor);
    ScoreContext* context = score.GetContext();
    if (score.CopyCursorPosition(kWorkCursor, 0, SL_SYSTEM) == 0)
        return;
    const int staves = GetStaveCount(context, kWorkCursor);
    for (int n = 0; n < staves; ++n) {
        // The stave index passed to visit still counts staves skipped here or lacking a barline,
        // so it stays valid for SelectStave.
        if (SelectStave(context, kWorkCursor, n) == 0)
            continue;
        const int barline = findBarline(score, kWorkCursor, bar);
        if (barline >= 0)
            visit(n, staves, barline);
    }
}

// Tells the bound MIDI document the repeat data of the work cursor's
// barline, through its event.
void tellRepeatData(IScoreHost& score, int stave, int offset, const std::uint8_t* barline)
{
    IMidiLink* link = GetMidiLink();
    if (link == nullptr)
        return;
    ScoreContext* context = score.GetContext();
    const int type = BarlineView(barline).m_bKind;
    VoiceEventRequest request;
    request.m_bRepeatStart = IsRepeatStartKind(type);
    request.m_bRepeatEnd = IsRepeatEndKind(type);
    request.m_bSecondRepeat = BarlineView(barline).m_bRepeatValue;
    // One byte holds two ending numbers: 0x21 is sent as low 1 and high 2.
    request.m_bRepeatLow = BarlineView(barline).m_bRepeats & 0x0F;
    request.m_bRepeatHigh = static_cast<std::uint8_t>(BarlineView(barline).m_bRepeats >> 4);
    request.m_nScorePart = GetScorePartIndex(context, kWorkCursor);
    request.m_nPage = GetPageIndex(context, kWorkCursor);
    request.m_nSystem = GetSystemIndex(context, kWorkCursor);
    request.m_nRecordOffset = offset;
    request.m_nStaffId = GetCurrentStaffId(context, kWorkCursor);
    request.m_nStave = stave;
    link->SetVoiceEventFlags(score.GetHeader(), context, request,
                             BarlineView(barline).m_wMidiHandle);
}

} // namespace

int PlaceBarline(IScoreHost& score, int offset)
{
    std::uint8_t* record = StaveBytes(score, 0, offset);
    if (record == nullptr || !HasTag(record, "barl"))
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    const auto& object = *reinterpret_cast<VovObject*>(record);
    const int bar = BarlineView(record).m_nX;
    const int type = BarlineView(record).m_bKind;
    const int u = metrics.m_nUnit;
    // The anchor is the line's offset inside its box. Storing the new anchor together with a box
    // that starts at x - anchor keeps x the same when the barline is placed again.
    int x = object.m_rcBox.left + object.m_nAnchorDx;
    const int extra = extraWidth(type, u);
    int width = 4 * u + extra;
    int anchor = 2 * u;
    if (IsRepeatEndKind(type)) {
        width += 6 * u;
        anchor = 8 * u;
    }
    if (IsRepeatStartKind(type))
        width += 6 * u;
    // Closer than two spaces to the stave's end, the line snaps to it. With width 1000, space 20
    // and extra 8, x = 965 becomes 992, while x = 960 stays.
    if (metrics.m_nWidth - x < 2 * metrics.m_nSpace)
        x = metrics.m_nWidth - extra;

    ScoreContext* context = score.GetContext();
    forEachSystemBarline(score, bar, [&](int stave, int staves, int barline) {
        // Heights are relative to the stave's own top, and the box reaches to the neighbouring
        // staves. Two staves at 100 to 140 and 200 to 240 give -20 to 100 and -60 to 40; the outer
        // sides fall back on half the height above and the full height below.
        const SRect own = *GetStaveRect(context, kWorkCursor);
        int top = -(own.bottom - own.top) / 2;
        int bottom = own.bottom - own.top;
        if (stave > 0 && SelectStave(context, kWorkCursor, stave - 1) != 0) {
            top = GetStaveRect(context, kWorkCursor)->bottom - own.top;
            SelectStave(context, kWorkCursor, stave);
        }
        if (stave + 1 < staves && SelectStave(context, kWorkCursor, stave + 1) != 0) {
            bottom = GetStaveRect(context, kWorkCursor)->top - own.top;
            SelectStave(context, kWorkCursor, stave);
        }
        // The offset belongs to this stave, so the work cursor must be back on it after the looks
        // at its neighbours.
        auto* line = StaveRecord(score, kWorkCursor, barline);
        StoreBox(*line, {x - anchor, top, x - anchor + width, bottom});
        line->m_nAnchorDx = static_cast<std::int16_t>(anchor);
    });
    return offset;
}

int SetBarlineEnding(IScoreHost& score, int bar, int ending, int count)
{
    forEachSystemBarline(score, bar, [&](int stave, int, int barline) {
        std::uint8_t* record = StaveBytes(score, kWorkCursor, barline);
        BarlineView(record).m_bRepeats = static_cast<std::uint8_t>(ending);
        // A count of 0 keeps the stored repeat value, which RenumberEndings needs when it changes
        // only the numbers.
        if (count > 0)
            BarlineView(record).m_bRepeatValue = static_cast<std::uint8_t>(count);
        tellRepeatData(score, stave, barline, record);
    });
    return ending;
}

int SetRepeatBarline(IScoreHost& score, int bar, int flags)
{
    if (flags == 0)
        return 0;
    const bool low = (flags & 0x0F) != 0;
    const bool high = (flags & ~0x0F) != 0;
    // Flags 3 give 129, 16 and 33 give 137, and 32 gives 132. Only the kind is written below, so
    // the box keeps its old width until PlaceBarline runs.
    int type = 132;
    if (low && !high)
        type = 129;
    else if ((low && high) || (flags >= 16 && flags <= 31))
        type = 137;
    forEachSystemBarline(score, bar, [&](int stave, int, int barline) {
        std::uint8_t* record = StaveBytes(score, kWorkCursor, barline);
        BarlineView(record).m_bKind = static_cast<std::uint8_t>(type);
        tellRepeatData(score, stave, barline, record);
    });
    return type;
}

int RenumberEndings(IScoreHost& score)
{
    CCursorKeep keep(score, 0);
    ScoreContext* context = score.GetContext();
    // The running number carries over from one system and page to the next, so a group of endings
    // may span them.
    int n = 0;
    UnselectPage(context, 0);
    for (int page = 0; SelectPage(context, 0, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, 0, system) != 0; ++system) {
            if (SelectStave(context, 0, 0) == 0)
                continue;
            ForEachStaveRecord(score, 0, [&](int, std::uint8_t* record) {
                if (!HasTag(record, "barl"))
                    return true;
                const int ending = BarlineView(record).m_bRepeats;
                const int type = BarlineView(record).m_bKind;
                // A barline without an ending leaves the number alone, except that kinds 136 and
                // 140 end the group.
                if (ending == 0) {
                    if (type == 136 || type == 140)
                        n = 0;
                    return true;
                }
                int renumbered;
                // A low nibble opens an ending and a high nibble closes one. The sequence 0x01,
                // 0x11, 0x10 with the first box at left >= 0 becomes 0x01, 0x22, 0x20: the middle
                // barline closes and opens with the same new number. An opening alone restarts at
                // 1 unless its box starts left of 0, where it takes the next number.
                if ((ending & 0x0F) != 0) {
                    ++n;
                    if ((ending & 0xF0) != 0) {
                        renumbered = n | n << 4;
                    } else if (reinterpret_cast<VovObject*>(record)->m_rcBox.left >= 0) {
                        n = 1;
                        renumbered = 1;
                    } else {
                        renumbered = n;
                    }
                } else {
                    renumbered = n << 4;
                    if (BarlineView(record).m_nMeasure > 0)
                        n = 0;
                }
                const int count = BarlineView(record).m_bRepeatValue;
                SetBarlineEnding(score, BarlineView(record).m_nX, renumbered & 0xFF, 0);
                // An ending played several times uses up that many numbers: number 1 with count 3
                // moves n to 3, so a following 0x11 becomes 0x44.
                if ((ending & 0x0F) != 0 && count != 0)
                    n += count - 1;
                return true;
            });
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    return n;
}
