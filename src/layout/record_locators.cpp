#include "layout/record_locators.h"

#include "editops/span_markings.h"
#include "geometry/integer_steps.h"
#include "geometry/staff_metrics.h"
#include "layout/stave_records.h"
#include "store/chord_group.h"
#include "store/formatted_text.h"
#include "store/obj_cursor.h"
#include "store/object_stream.h"
#include "store/record_text.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/midi_link.h"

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
