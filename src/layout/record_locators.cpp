#include "layout/record_locators.h"

#include "editops/span_markings.h"
#include "geometry/integer_steps.h"
#include "geometry/staff_metrics.h"
#include "layout/stave_records.h"
#include "store/chord_cursor.h"
#include "store/chord_group.h"
#include "store/formatted_text.h"
#include "store/obj_cursor.h"
#include "store/object_stream.h"
#include "store/record_text.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/midi_link.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace
{

// Ties are written right after their note; one farther away belongs to
// another.
constexpr int kTieReach = 60;
constexpr int kDeleteByGroup = 64;

} // namespace

int LocateChordParts(IScoreHost& score, int row, int offset, int& chord, int& stem, int& note)
{
    chord = stem = note = -1;
    int stopped = -1;
    ForEachStaveRecord(score, row, [&](int at, std::uint8_t* record) {
        if (IsChordRecord(record)) {
            chord = at;
            stem = note = -1;
        } else if (HasTag(record, "stem")) {
            stem = at;
            note = -1;
        } else if (HasTag(record, "not~")) {
            note = at;
        }
        stopped = at;
        return at < offset;
    });
    return stopped >= offset ? stopped : -1;
}

int SetChordCursorAt(IScoreHost& score, int row, int offset)
{
    int chord;
    int stem;
    int note;
    const int result = LocateChordParts(score, row, offset, chord, stem, note);
    SetChordStemNote(score.GetContext(), row, chord, stem, note);
    return result;
}

int FindFirstNoteOfChord(IScoreHost& score, int row, int chord, int& stem, int& note)
{
    stem = note = 0;
    if (!IsChordRecord(StaveBytes(score, row, chord)))
        return -1;
    ForEachStaveRecord(score, row, [&](int at, std::uint8_t* record) {
        if (at <= chord)
            return true;
        if (IsChordRecord(record) || HasTag(record, "send")) {
            stem = note = 0;
            return false;
        }
        if (HasTag(record, "stem"))
            stem = at;
        if (HasTag(record, "not~")) {
            note = at;
            return false;
        }
        return true;
    });
    return note;
}

int FindTextAt(CObjCursor& cursor, SPoint page)
{
    const SPoint at = cursor.PageToStave(page.x, page.y);
    return cursor.FindAt(at.x, at.y, ObjTag("text"));
}

int FindTieOfNote(IScoreHost& score, int row, int note, bool start)
{
    if (!HasTag(StaveBytes(score, row, note), "not~"))
        return -1;
    int found = -1;
    ForEachStaveRecord(score, row, [&](int at, std::uint8_t* record) {
        if (at <= note)
            return true;
        if (HasTag(record, start ? "tieb" : "tie-")) {
            if (at - note <= kTieReach)
                found = at;
            return false;
        }
        return true;
    });
    return found;
}

int SlurSide(IScoreHost& score, int row, int offset)
{
    const std::uint8_t* record = StaveBytes(score, row, offset);
    if (!(HasTag(record, "slur") || HasTag(record, "slu-") || HasTag(record, "tieb") ||
          HasTag(record, "tie-")) ||
        record[4] < 38)
        return -1;
    const int x0 = ReadInt16(record, 22);
    const int y0 = ReadInt16(record, 24);
    const int x3 = ReadInt16(record, 34);
    const int y3 = ReadInt16(record, 36);
    const int slope = x3 == x0 ? 0 : (y3 - y0) / (x3 - x0);
    // Distance of a control point below the chord line (negative: above).
    const auto below = [&](int index) {
        const int x = ReadInt16(record, index);
        const int y = ReadInt16(record, index + 2);
        return y - (y0 + slope * (x - x0));
    };
    const int d1 = below(26);
    const int d2 = below(30);
    const bool above1 = d1 <= 0;
    const bool above2 = d2 <= 0;
    if (above1 && above2)
        return 0;
    if (!above1 && !above2)
        return 1;
    const int decider = std::abs(d1) >= std::abs(d2) ? d1 : d2;
    return decider <= 0 ? 0 : 1;
}

int IsStemDownAt(const CStaffMetrics& metrics, int y, bool rightButton, std::uint32_t modeWord)
{
    if (metrics.m_bEntryFlag != 0)
        return rightButton ? 1 : 0;
    const int code = EncodeDelta(metrics.m_nHeight, y - metrics.m_nOrgY);
    bool down = code > 131;
    if (rightButton)
        down = !down;
    if ((modeWord & 0x1) != 0)
        down = !down;
    return down ? 1 : 0;
}

int SetMarkingValue(IScoreHost& score, int start, int type, int value)
{
    const int pair = FindMarkingInRect(score.GetContext(), {-1, -1, -1, static_cast<std::int16_t>(start)}, type);
    if (pair < 0)
        return 0;
    std::uint8_t* first = StaveBytes(score, 0, pair & 0xFFFF);
    std::uint8_t* last = StaveBytes(score, 0, (pair >> 16) & 0xFFFF);
    if (first == nullptr || last == nullptr || first[4] < 22 || last[4] < 22)
        return 0;
    WriteInt16(first, 20, value);
    WriteInt16(last, 20, value);
    return 1;
}

namespace
{

constexpr std::uint8_t kNodeMarked = 0x80;

// Calls visit(offset, record) for each stem of the chord at `chord` of the
// row, in stream order.
template <typename Visit> void forEachStemOf(IScoreHost& score, int row, int chord, Visit&& visit)
{
    ForEachStaveRecord(score, row, [&](int at, std::uint8_t* record) {
        if (at <= chord)
            return true;
        if (IsChordRecord(record) || HasTag(record, "send"))
            return false;
        if (HasTag(record, "stem"))
            visit(at, record);
        return true;
    });
}

// The range [first, last] of bar numbers, widened one bar at a time.
struct BarRange {
    int m_nFirst = INT_MAX;
    int m_nLast = INT_MIN;
    void Widen(int bar)
    {
        m_nFirst = std::min(m_nFirst, bar);
        m_nLast = std::max(m_nLast, bar);
    }
    int Packed() const { return m_nLast < m_nFirst ? 0 : m_nLast << 16 | m_nFirst; }
};

// Walks the records of the row's stave with the bar counter from `start`;
// `counts` tells whether a record widens the range. The counter at the end.
template <typename Counts>
int walkBars(IScoreHost& score, int row, int start, BarRange& range, Counts&& counts)
{
    int bar = start;
    ForEachStaveRecord(score, row, [&](int, std::uint8_t* record) {
        if (HasTag(record, "barl"))
            bar = std::abs(ReadInt16(record, 20));
        if (counts(record))
            range.Widen(bar);
        return true;
    });
    return bar;
}

int accidentalCode(int accidental, int sharp, int flat, int natural, int none)
{
    switch (accidental) {
    case 128:
        return sharp;
    case 32:
        return flat;
    case 8:
        return natural;
    default:
        return none;
    }
}

} // namespace

int GetSelectedMeasureRange(IScoreHost& score, int row)
{
    CCursorKeep keep(score, row);
    ScoreContext* context = score.GetContext();
    BarRange range;
    int start = 1;
    UnselectSystem(context, row);
    for (int system = 0; SelectSystem(context, row, system) != 0; ++system) {
        const ScoreCursor* cursor = GetScoreCursor(context, row);
        const bool marked = cursor->m_pSystem != nullptr &&
                            (reinterpret_cast<const std::uint8_t*>(cursor->m_pSystem)[0] &
                             kNodeMarked) != 0;
        int next = start;
        for (int stave = 0; SelectStave(context, row, stave) != 0; ++stave) {
            const int end = walkBars(score, row, start, range, [marked](const std::uint8_t* record) {
                return marked || (record[5] & kObjSelected) != 0;
            });
            if (stave == 0)
                next = end;
        }
        UnselectStave(context, row);
        if (marked)
            range.m_nLast -= 1;
        start = next;
    }
    return range.Packed();
}

int GetStaffMeasureRange(IScoreHost& score, int row)
{
    BarRange range;
    walkBars(score, row, 1, range, [](const std::uint8_t* record) {
        return !HasTag(record, "barl") && (record[5] & kObjSelected) != 0;
    });
    return range.Packed();
}

int GetMaxLyricLines(IScoreHost& score, int row)
{
    int most = 1;
    ForEachStaveRecord(score, row, [&](int at, std::uint8_t* record) {
        if (HasTag(record, "vrte")) {
            const char* lyric = CChordCursor(&score, row, at).GetLyric();
            if (lyric != nullptr) {
                CFormattedText text;
                text.SetText(lyric);
                most = std::max(most, text.CountLines());
            }
        }
        return true;
    });
    return most;
}

int SetTrillAccidental(IScoreHost& score, int mode, int accidental, SPoint page)
{
    CObjCursor cursor(&score, 0, -1);
    const SPoint at = cursor.PageToStave(page.x, page.y);
    const int start = cursor.FindAt(at.x, at.y, ObjTag("tril"));
    std::uint8_t* trill = StaveBytes(score, 0, start);
    if (trill == nullptr)
        return -1;
    const int id = GetObjectGroupId(trill);
    int end = -1;
    ForEachStaveRecord(score, 0, [&](int offset, std::uint8_t* record) {
        if (offset > start && HasTag(record, "tri-") && GetObjectGroupId(record) == id)
            end = offset;
        return end < 0;
    });
    std::uint8_t* tail = StaveBytes(score, 0, end);
    if (tail == nullptr || tail[4] < 19)
        return -1;
    const int kind = mode == kDeleteByGroup ? 1 : accidentalCode(accidental, 2, 4, 6, 1);
    trill[18] = static_cast<std::uint8_t>((trill[18] & 0xF8) | kind);
    tail[18] = trill[18];
    ScoreContext* context = score.GetContext();
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiFrom(context, 0, GetStaveIndex(context, 0), GetSystemIndex(context, 0),
                              GetPageIndex(context, 0), GetScorePartIndex(context, 0));
    return end << 16 | start;
}

int SetOrnamentAccidental(IScoreHost& score, int mode, int accidental, SPoint page)
{
    CObjCursor cursor(&score, 0, -1);
    const SPoint at = cursor.PageToStave(page.x, page.y);
    int chord = cursor.FindAt(at.x, at.y, ObjTag("vrte"));
    if (chord < 0)
        chord = cursor.FindAt(at.x, at.y, ObjTag("grcn"));
    if (chord < 0)
        return -1;
    int nearest = -1;
    int distance = INT_MAX;
    forEachStemOf(score, 0, chord, [&](int offset, std::uint8_t* stem) {
        if (stem[18] <= 15)
            return;
        const SRect& box = reinterpret_cast<VovObject*>(stem)->m_rcBox;
        const int d = std::abs((box.top + box.bottom) / 2 - at.y);
        if (d < distance) {
            distance = d;
            nearest = offset;
        }
    });
    std::uint8_t* stem = StaveBytes(score, 0, nearest);
    if (stem == nullptr)
        return -1;
    for (int index : {24, 22, 23}) {
        if (stem[index] == 0)
            continue;
        stem[index] &= static_cast<std::uint8_t>(~0x0E);
        if (mode != kDeleteByGroup)
            stem[index] |= static_cast<std::uint8_t>(accidentalCode(accidental, 2, 4, 8, 0));
        break;
    }
    return nearest;
}
