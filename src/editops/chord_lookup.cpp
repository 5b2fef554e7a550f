/*
 * Turns a point into a staff position, a chord or a stem by comparing it with the boxes of the
 * records in a stave's stream. Those boxes are relative to the stave, so either the page point is
 * shifted by the stave's rectangle or the box is shifted back to the page before the two are
 * compared. Chords pass between functions through the stave's iteration slot: FindChordStemAt
 * stores one there, and PickStemAt and GetChordExtent read it from there, so it must be set before
 * either is called. Two further checks look for a measure rest or a measure repeat at a point.
 */
#include "chord_lookup.h"

#include "chord_stepping.h"
#include "selected_stave.h"
#include "store/object_stream.h"
#include "store/page_resolution.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr int kCrossBelow = 16;
constexpr int kCrossAbove = 32;

SPoint toStave(const SRect& stave, SPoint page)
{
    return {page.x - stave.left, page.y - stave.top};
}

int stemDirection(const std::uint8_t* stem)
{
    // Zero means that neither direction bit is set, which PickStemAt treats as a case of its own.
    return StemView(stem).m_bShape & (kStemDown | kStemUp);
}

SRect boxOf(const std::uint8_t* record)
{
    // The record must not be null. The box comes back as a copy, so callers can grow or shift it
    // without changing the stream.
    return reinterpret_cast<const VovObject*>(record)->m_rcBox;
}

// The stems of the chord group at `chord`, in stream order.
std::vector<int> stemsOf(const SelectedStave& s, int chord)
{
    std::vector<int> stems;
    const int end = chord + GetChordSize(s.Stream() + chord, s.Available(chord));
    // The group size bounds the walk, so the stems of the next chord are not taken in. A null
    // record ends it early with the stems found so far.
    for (int at = chord; at < end;) {
        const std::uint8_t* record = s.RecordAt(at);
        if (record == nullptr)
            break;
        if (HasTag(record, "stem"))
            stems.push_back(at);
        at += RecordSizeOf(record);
    }
    return stems;
}

// The position in another stave of ScoreCursor 3, reached by `step` (-1 the
// stave above, kSelectNext the one below) from cursor 0's; -1 when there is
// none or `accept` refuses its rectangle.
template <typename Accept>
int positionInNeighbour(ScoreContext* context, SPoint page, int step, Accept accept)
{
    // The work cursor first takes over cursor 0's path, because the step up or down counts from
    // the stave selected there.
    if (CopyCursorPath(context, 0, kWorkCursor) < 0 || SelectStave(context, kWorkCursor, step) == 0)
        return -1;
    const SRect* rect = GetStaveRect(context, kWorkCursor);
    if (rect == nullptr || !accept(*rect))
        return -1;
    return StaffPositionAt(context, kWorkCursor, toStave(*rect, page));
}

} // namespace

int StaffPositionAt(ScoreContext* context, int cursor, SPoint point)
{
    const StaveHeader* stave = GetStaveHeader(context, cursor);
    if (stave == nullptr)
        return -1;
    const int h = stave->m_rcStaff.bottom - stave->m_rcStaff.top;
    const int s = (h + 2) / 4;
    if (s <= 0)
        return -1;
    // Twice the height above the bottom line, divided by a whole space, counts half spaces.
    const int v = 2 * (h - point.y);
    // Integer division drops the fraction towards zero, so half the divisor is added with the sign
    // of v. With h = 64 a space is 16: y = 0 gives v = 128 and 8 steps, position 136, while y = 68
    // gives v = -8 and -1 step, position 127.
    const int steps = v > 0 ? (v + s / 2) / s : v < 0 ? (v - s / 2) / s : 0;
    return 128 + steps;
}

int StaffPositionWithCrossAt(ScoreContext* context, SPoint page, std::int16_t& cross)
{
    const SRect* rect = GetStaveRect(context, 0);
    if (rect == nullptr)
        return -1;
    const int position = StaffPositionAt(context, 0, toStave(*rect, page));
    if (cross != kCrossBelow && cross != kCrossAbove)
        cross = 0;
    if (position >= 128 && position <= 136) {
        cross = 0;
        return position;
    }
    // A point that has left the staff on the opposite side gives up the old direction: 16 does not
    // hold once the position is above 136.
    if ((cross == kCrossBelow && position > 136) || (cross == kCrossAbove && position < 128))
        cross = 0;

    CursorMark work;
    SaveCursor(context, kWorkCursor, work);
    // The stave above goes first, so it wins if both neighbours would accept the point. Accepting
    // on `cross` alone keeps the result in the same neighbour while the point is in the space
    // outside that stave's rectangle.
    int result = positionInNeighbour(context, page, -1, [&](const SRect& r) {
        return PtInSRect(r, page) || cross == kCrossAbove;
    });
    if (result >= 0) {
        cross = kCrossAbove;
    } else {
        result = positionInNeighbour(context, page, kSelectNext, [&](const SRect& r) {
            return PtInSRect(r, page) || cross == kCrossBelow;
        });
        if (result >= 0)
            cross = kCrossBelow;
        else
            result = position;
    }
    RestoreCursor(context, kWorkCursor, work);
    return result;
}

int FindChordAtPoint(ScoreContext* context, int cursor, SPoint page)
{
    SelectedStave s;
    const SRect* rect = GetStaveRect(context, cursor);
    if (rect == nullptr || !s.Open(context, cursor))
        return -1;
    const SPoint point = toStave(*rect, page);
    const int pageHeight = g_PageImageSize.m_nHeight;
    int chord = -1;
    int stem = -1;
    for (std::uint8_t* object = FirstObject(context, cursor); object != nullptr;
         object = NextChord(context, cursor)) {
        const int at = GetObjectOffset(context, cursor);
        if (!s.IsChord(at))
            continue;
        SRect column = boxOf(object);
        // Stretching the box by the page height both ways leaves the horizontal test to decide, so
        // a stem far above or below the chord's own box is still looked at.
        column.top = static_cast<std::int16_t>(-pageHeight);
        column.bottom = static_cast<std::int16_t>(pageHeight);
        if (!PtInSRect(column, point))
            continue;
        for (const int candidate : stemsOf(s, at)) {
            if (PtInSRect(boxOf(s.RecordAt(candidate)), point)) {
                chord = at;
                stem = candidate;
            }
        }
    }
    // A point in a chord's column but in none of its stem boxes counts as a miss.
    if (stem < 0)
        return -1;
    s.Slot().m_nChord = static_cast<std::int16_t>(chord);
    s.Slot().m_nStem = static_cast<std::int16_t>(stem);
    s.SetCurrent(stem);
    return stem;
}

int PickStemAt(ScoreContext* context, int cursor, SPoint point, int valueFilter)
{
    SelectedStave s;
    if (!s.Open(context, cursor) || !s.IsChord(s.Slot().m_nChord))
        return -1;
    const std::vector<int> stems = stemsOf(s, s.Slot().m_nChord);
    // Zero can stand for "no stem" because a stem follows its chord record and so has an offset
    // above 0.
    if (stems.empty())
        return 0;
    const int h = s.Height();
    const int e = h / 2 + h;
    auto pick = [&](int stem) {
        s.Slot().m_nStem = static_cast<std::int16_t>(stem);
        s.Slot().m_nPrevObject = static_cast<std::int16_t>(stem);
        s.SetCurrent(stem);
        return stem;
    };

    SRect band = boxOf(s.RecordAt(stems[0]));
    // The outermost bands reach beyond the boxes. With h = 64 the first one goes up by 96, or by
    // 96 + 128 = 224 when the stem has no direction.
    band.top = static_cast<std::int16_t>(band.top - e -
                                         (stemDirection(s.RecordAt(stems[0])) == 0 ? 2 * h : 0));
    // `band` belongs to the previous stem and `next` to the current one. Each pass settles the
    // border between them, then tests the previous stem, whose band is final by then. Boxes that
    // already touch or overlap are left as they are, since each case needs b < t. Between two
    // stems without direction no case applies, and the gap goes to neither.
    for (std::size_t i = 1; i < stems.size(); ++i) {
        const std::uint8_t* previous = s.RecordAt(stems[i - 1]);
        const std::uint8_t* current = s.RecordAt(stems[i]);
        const int p = stemDirection(previous);
        const int c = stemDirection(current);
        SRect next = boxOf(current);
        int b = band.bottom;
        int t = next.top;
        // Where two bands would leave a gap, the gap is shared out by the
        // directions of the two stems.
        if (b < t && ((p == kStemUp && c == kStemDown) || (p == kStemDown && c == kStemUp)))
            b = t = b + (t - b) / 2;
        // Two upward stems give the whole gap to the upper one; with b = 100 and t = 140 its band
        // now ends at 140.
        if (b < t && p == kStemUp && c == kStemUp)
            b = t;
        // The lower of two downward stems takes the gap and reaches up to the top of the band
        // before it. The earlier stem is tested first, so it keeps its own area unless the value
        // filter passes it over.
        if (b < t && p == kStemDown && c == kStemDown)
            t = std::min<int>(band.top, next.bottom);
        if (b < t && c == kStemDown && p == 0)
            b = t = b + (t - b) / 2;
        if (b < t && c == kStemUp && p == 0)
            b = t;
        if (b < t && p == kStemDown && c == 0)
            t = b;
        if (b < t && p == kStemUp && c == 0)
            b = t = (b + t) / 2;
        band.bottom = static_cast<std::int16_t>(b);
        next.top = static_cast<std::int16_t>(t);
        if (PtInSRect(band, point) &&
            (valueFilter == 0 || StemView(previous).m_bValue == valueFilter))
            return pick(stems[i - 1]);
        // The adjusted top moves on with the band, so the next pass changes only its bottom.
        band = next;
    }
    const std::uint8_t* last = s.RecordAt(stems.back());
    // The last band goes down by one and a half staff heights, or by three when the stem has no
    // direction: 96 or 192 for h = 64.
    band.bottom = static_cast<std::int16_t>(band.bottom + e + (stemDirection(last) == 0 ? e : 0));
    return PtInSRect(band, point) ? pick(stems.back()) : 0;
}

int FindChordStemAt(ScoreContext* context, SPoint page, int valueFilter)
{
    SelectedStave s;
    const SRect* system = GetSystemRect(context, 0);
    const SRect* rect = GetStaveRect(context, 0);
    if (system == nullptr || rect == nullptr || !InRange(page.x, system->left, system->right) ||
        !s.Open(context, 0))
        return -1;
    const int h = rect->bottom - rect->top;
    const int t = (h + 1) / 2;
    const int found = FindChordAtX(context, 0, page.x);
    if (found == 0)
        return -1;
    // Walk to the chord so that the slot knows the chord-level object
    // before it.
    FirstObject(context, 0);
    for (int at = 0; at >= 0 && at != found;)
        at = NextChordOffset(context, 0);
    // The tests below use the page point, so boxes are brought to page coordinates here; the point
    // becomes stave-relative only for PickStemAt.
    auto pageBox = [&](int offset) {
        SRect box = boxOf(s.RecordAt(offset));
        OffsetSRect(box, rect->left, rect->top);
        return box;
    };
    auto grow = [](SRect& box, int dy) { InflateSRectClipped(box, 0, dy); };

    int chord = -1;
    SRect box = pageBox(found);
    grow(box, h);
    // With h = 64 and t = 32 the box grows by 64 up and down, and by 32 more if it is still
    // shorter than 96. A value filter makes it 64 + 32 + 32 = 128 in every case.
    if (box.bottom - box.top < h + t || valueFilter != 0)
        grow(box, t);
    if (valueFilter != 0)
        grow(box, t);
    if (PtInSRect(box, page)) {
        chord = found;
    } else {
        // The nearest chord by x did not hold the point, so the chord before it gets a try, grown
        // by one and a half staff heights.
        int tried = s.Slot().m_nPrevChord;
        if (s.RecordAt(tried) != nullptr) {
            box = pageBox(tried);
            box.top = static_cast<std::int16_t>(box.top - (h + h / 2));
            box.bottom = static_cast<std::int16_t>(box.bottom + (h + h / 2));
        }
        // Past the end of a slur, hairpin or line the next chord is tried.
        const int after = found + GetChordSize(s.Stream() + found, s.Available(found));
        const std::uint8_t* end = s.RecordAt(after);
        if ((s.RecordAt(tried) == nullptr || !PtInSRect(box, page)) && end != nullptr &&
            IsPairEndRecord(end)) {
            tried = -1;
            for (int at = after; at < s.Last(); at += RecordSizeOf(s.RecordAt(at))) {
                if (s.RecordAt(at) == nullptr)
                    break;
                if (s.IsChord(at)) {
                    tried = at;
                    break;
                }
            }
            // A following chord gets less reach than the previous one: for h = 64 it grows by 32,
            // or by 64 if the box is then shorter than 96.
            if (tried >= 0) {
                box = pageBox(tried);
                grow(box, t);
                if (box.bottom - box.top < h + t)
                    grow(box, t);
            }
        }
        // By now `box` belongs to `tried`, whichever way that chord was reached.
        if (tried < 0 || !s.IsChord(tried) || !PtInSRect(box, page))
            return -1;
        chord = tried;
    }
    if (!s.IsChord(chord))
        return -1;
    s.Slot().m_nChord = static_cast<std::int16_t>(chord);
    // Stem and note offsets left from another chord must not outlive the change of chord. If
    // PickStemAt then returns 0, the chord stays selected without a stem.
    s.Slot().m_nStem = 0;
    s.Slot().m_nNote = 0;
    s.SetCurrent(chord);
    return PickStemAt(context, 0, toStave(*rect, page), valueFilter);
}

int GetChordExtent(ScoreContext* context, LRect& rect)
{
    SelectedStave s;
    // EnterChord also moves the slot: on success its stem and the current record are the first
    // stem, and its note is cleared.
    if (!s.Open(context, 0) || EnterChord(context, 0, kStepFirst) < 0)
        return -1;
    const int chord = s.Slot().m_nChord;
    const std::vector<int> stems = stemsOf(s, chord);
    const SRect first = boxOf(s.RecordAt(stems.front()));
    const int width = first.right - first.left;
    // Half the first stem's box, rounded up, is taken as one column unless that is narrower than a
    // staff space. With h = 64 a space is 16: a width of 40 gives 20, but a width of 20 would give
    // 10, so the full 20 is used.
    int column = (width + 1) / 2;
    if (column < (s.Height() + 2) / 4)
        column = width;
    int right = first.left + column;
    // A head on the unusual side of its stem needs a column of its own.
    int direction = 0;
    const int end = chord + GetChordSize(s.Stream() + chord, s.Available(chord));
    // `direction` holds the latest stem's direction, so a note is judged by the stem it follows.
    // Two such heads with a column of 20 move a right edge of 120 to 160.
    for (int at = chord; at < end;) {
        const std::uint8_t* record = s.RecordAt(at);
        if (record == nullptr)
            break;
        if (HasTag(record, "stem"))
            direction = stemDirection(record);
        else if (HasTag(record, "not~") &&
                 ((direction == kStemDown && (NoteView(record).m_bPlacement & 0x40)) ||
                  (direction == kStemUp && (NoteView(record).m_bPlacement & 0x80))))
            right += column;
        at += RecordSizeOf(record);
    }
    rect.left = first.left;
    rect.right = right;
    return 1;
}

int CheckNoMeasureRestAt(ScoreContext* context, SPoint page)
{
    SelectedStave s;
    const SRect* rect = GetStaveRect(context, 0);
    if (rect == nullptr || !s.Open(context, 0))
        return -1;
    if (SeekObjectAtX(context, 0, page.x - rect->left) == nullptr)
        return -1;
    const int at = GetObjectOffset(context, 0);
    // On a chord the record right after it is examined; on anything else, the object the slot
    // remembers as previous.
    const int target =
        s.Is(at, "vrte") ? at + RecordSizeOf(s.RecordAt(at)) : s.Slot().m_nPrevObject;
    const std::uint8_t* record = s.RecordAt(target);
    if (HasTag(record, "stem") && (StemView(record).m_bValue & 0x80))
        return -1;
    return 1;
}

int CheckNoMeasureRepeatAt(ScoreContext* context, SPoint page)
{
    SelectedStave s;
    const SRect* rect = GetStaveRect(context, 0);
    if (rect == nullptr || !s.Open(context, 0))
        return -1;
    const int x = page.x - rect->left;
    bool repeat = false;
    // The flag describes the measure being scanned: a bar line at or left of x starts a new one
    // and clears it, and the first bar line right of x ends the scan. With bar lines at 100 and
    // 200 and x = 150, a sign before 100 is forgotten, while one at 180 still counts.
    for (int at = 0; at <= s.Last();) {
        const std::uint8_t* record = s.RecordAt(at);
        if (record == nullptr || HasTag(record, "send"))
            break;
        if (HasTag(record, "barl")) {
            if (GetObjectX(record) > x)
                break;
            repeat = false;
        } else if (HasTag(record, "repe") && SmallMarkView(record).m_bValue == 10) {
            repeat = true;
        }
        at += RecordSizeOf(record);
    }
    return repeat ? -1 : 1;
}
