/*
 * Walks over every note head of the score to rewrite velocities, and answers small questions about
 * single stems. Both velocity commands run through one walk in cursor 3, whose visitor tells
 * whether it changed a note, so that only changed staves have their MIDI converted again. The stem
 * functions read the row the caller's cursor already stands on, and ClickStemMark builds on
 * ToggleStemMark and GetRecordPageRect. Marking keeps the bits of stem, chord, stave, system and
 * page together, so the order of reading and setting them matters.
 */
#include "notation_tools/score_wide_edits.h"

#include "layout/selection_stems.h"
#include "layout/stave_records.h"
#include "notation_tools/value_codes.h"
#include "selection/selection_walk.h"
#include "store/midi_link.h"
#include "store/obj_cursor.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/stave_scans.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{

// A new note's velocity, in both of its bytes.
constexpr int kDefaultVelocity = 85;
constexpr int kMaxVelocity = 127;
// The walk's own cursor.
constexpr int kWalk = 3;
// Bit 7 of the value code: a multi-measure rest of the low seven bits.
constexpr int kMeasureRestBit = 0x80;
constexpr std::uint32_t kTagNote = ObjTag("not~");
constexpr std::uint32_t kTagStem = ObjTag("stem");

// Calls visit(note) for every note head of the score, staff by staff in
// cursor 3; each staff for which visit answered true once has its MIDI
// converted again. True when any did.
bool ForEachScoreNote(CScore& score, const std::function<bool(NoteRecord&)>& visit)
{
    ScoreContext* context = score.GetContext();
    ResetCursor(context, kWalk);
    bool any = false;
    // Each level runs until its select call fails, and every selected level is unselected before
    // the next index is tried. Cursor 3 is reset before and after, so a position a caller kept
    // there is lost.
    for (int part = 0; SelectScorePart(context, kWalk, part); ++part) {
        for (int page = 0; SelectPage(context, kWalk, page); ++page) {
            for (int system = 0; SelectSystem(context, kWalk, system); ++system) {
                for (int stave = 0; SelectStave(context, kWalk, stave); ++stave) {
                    bool changed = false;
                    ForEachStaveRecord(score, kWalk, [&](int, std::uint8_t* record) {
                        if (TagValueOf(record) == kTagNote && visit(NoteView(record)))
                            changed = true;
                        return true;
                    });
                    // Converted once per stave after all its records were visited, and while
                    // cursor 3 still stands on it, since the call is given that cursor's context.
                    if (changed) {
                        any = true;
                        if (IMidiLink* link = GetMidiLink())
                            link->RefreshMidiFrom(context, kWalk, stave, system, page, part);
                    }
                    UnselectStave(context, kWalk);
                }
                UnselectSystem(context, kWalk);
            }
            UnselectPage(context, kWalk);
        }
        UnselectScorePart(context, kWalk);
    }
    ResetCursor(context, kWalk);
    return any;
}

} // namespace

int ResetVelocities(CScore& score)
{
    score.UnselectToLevel(0, SL_SCORE);
    return ForEachScoreNote(score, [](NoteRecord& note) {
        // Both bytes must already match; a note with 85 in only one of them is rewritten and
        // counts as changed.
        if (note.m_bVelocityCopy == kDefaultVelocity && note.m_bVelocity == kDefaultVelocity)
            return false;
        note.m_bVelocityCopy = note.m_bVelocity = kDefaultVelocity;
        return true;
    }) ? 1 : 0;
}

int NormalizeVelocities(CScore& score, double fraction)
{
    // Written as a negated range test so that a NaN fraction is turned away as well.
    if (!(fraction > 0.0 && fraction < 1.0))
        return 0;
    // The limits start crossed, 127 and 0, so a score without notes leaves smallest above largest
    // and ends at the test below.
    int smallest = kMaxVelocity;
    int largest = 0;
    // This pass only measures: its visitor answers false for each note, so no stave's MIDI is
    // converted.
    ForEachScoreNote(score, [&](NoteRecord& note) {
        smallest = std::min<int>(smallest, note.m_bVelocity);
        largest = std::max<int>(largest, note.m_bVelocity);
        return false;
    });
    if (smallest >= largest)
        return 0;
    const int middle = (smallest + largest) / 2;
    return ForEachScoreNote(score, [&](NoteRecord& note) {
        const int v = note.m_bVelocity;
        // With velocities from 60 to 100 the middle is 80; at fraction 0.5, 60 gets trunc(10.5) =
        // 10 and becomes 70, while 100 gets trunc(-9.5) = -9 and becomes 91. A note at 81 gets
        // trunc(0.0) and stays, so it doesn't count as changed.
        const int moved = std::clamp(v + static_cast<int>(fraction * (middle - v) + 0.5), 0,
                                     kMaxVelocity);
        if (moved == v)
            return false;
        // Only this byte moves; m_bVelocityCopy keeps its value, unlike in ResetVelocities.
        note.m_bVelocity = static_cast<std::uint8_t>(moved);
        return true;
    }) ? 1 : 0;
}

StemDuration GetStemDuration(CScore& score, int row, int stem, int measureNum, int measureDen)
{
    // No record, or one that isn't a stem, gives the default 0/1, so a caller can tell it by the
    // zero numerator.
    const std::uint8_t* bytes = StaveBytes(score, row, stem);
    if (bytes == nullptr || TagValueOf(bytes) != kTagStem)
        return {};
    const StemRecord& record = StemView(bytes);
    StemDuration d;
    const int code = record.m_bValue;
    // Code 0x83 in 3/4 is a rest of three measures, 9/4. This test comes first because the set bit
    // would otherwise put the code out of range and make it a quarter.
    if ((code & kMeasureRestBit) != 0) {
        d = {measureNum * (code & ~kMeasureRestBit), measureDen};
    } else if (code == kDoubleWholeCode) {
        // The double whole needs its own branch: in the general one its shift count would be
        // negative.
        d = {2, 1};
    } else if (code == kWholeCode && StemNoteCount(record) == 0) {
        d = {measureNum, measureDen};
    } else {
        // A whole stem with notes lands here and gives 1/1; a quarter shifts by two and gives 1/4.
        const int c = code >= kDoubleWholeCode && code <= kLastValueCode ? code : kQuarterCode;
        d = {1, 1 << (c - kWholeCode)};
    }
    // The undotted numerator is added once for each dot while the denominator doubles: a quarter
    // with two dots goes 1/4, 3/8, 7/16. The dot count is the low four bits of m_bDots.
    const int plain = d.m_nNum;
    for (int dot = 0; dot < (record.m_bDots & 0x0F); ++dot) {
        d.m_nDen *= 2;
        d.m_nNum = d.m_nNum * 2 + plain;
    }
    // The tuplets that follow the stem, beams between passed over.
    bool more = true;
    ForEachStaveRecord(score, row, [&](int at, std::uint8_t* next) {
        if (at <= stem)
            return true;
        // The stem's own heads and the beams after it are passed over.
        const std::uint32_t value = TagValueOf(next);
        if (value == kTagNote || value == ObjTag("beam") || value == ObjTag("bea~"))
            return true;
        int first = 0;
        int second = 0;
        if (value == ObjTag("tupl")) {
            first = RecordView<TupletRecord>(next).m_abRatio[0];
            second = RecordView<TupletRecord>(next).m_abRatio[1];
        } else if (value == ObjTag("tup~")) {
            first = RecordView<TupletPartRecord>(next).m_abRatio[0];
            second = RecordView<TupletPartRecord>(next).m_abRatio[1];
        } else {
            more = false;
            return false;
        }
        // A 3:2 triplet turns 1/4 into 2/12; the fraction isn't reduced. Several tuplet records in
        // a row multiply together, and the first record of another kind ends the walk.
        if (first != 0 && second != 0) {
            d.m_nDen *= first;
            d.m_nNum *= second;
        }
        return more;
    });
    return d;
}

int ToggleStemMark(CScore& score, SPoint point, bool& nowMarked)
{
    ObjScan scan(&score, 0);
    const int stem = scan.FindStemAt(point.x, point.y);
    std::uint8_t* bytes = StaveBytes(score, 0, stem);
    if (stem < 0 || bytes == nullptr)
        return -1;
    const int chord = ObjScan(&score, 0).FindChordBefore(stem);
    std::uint8_t* chordBytes = StaveBytes(score, 0, chord);
    ScoreCursor* cursor = GetScoreCursor(score.GetContext(), 0);
    std::uint8_t& flags = RecordHeaderOf(bytes).m_bFlags;
    // The stem's own flag decides the new state, and the chord is set to that same state instead
    // of being toggled by itself.
    nowMarked = (flags & kObjSelected) == 0;
    const auto mark = [&](std::uint8_t& f) {
        f = static_cast<std::uint8_t>(nowMarked ? f | kObjSelected : f & ~kObjSelected);
    };
    mark(flags);
    if (chordBytes != nullptr)
        mark(RecordHeaderOf(chordBytes).m_bFlags);
    // Counted after the flags changed: marking sets the outer bits at once, while unmarking clears
    // them only when the stave has no marked stem left.
    if (nowMarked || CountMarkedStems(score, 0) == 0) {
        const auto node = [&](std::uint8_t& first, std::uint8_t bit) {
            first = static_cast<std::uint8_t>(nowMarked ? first | bit : first & ~bit);
        };
        node(cursor->m_pStave[0], kNodeSelected);
        node(cursor->m_pSystem->m_abKept[0], kHoldsSelection);
        node(cursor->m_pPage->m_abKept[0], kHoldsSelection);
    }
    return stem;
}

int ClickStemMark(CScore& score, SPoint point, LRect* out)
{
    const ScoreCursor* row = GetScoreCursor(score.GetContext(), 0);
    // The page, system and stave pointers are read below, so the cursor must stand at least at
    // stave level.
    if (row == nullptr || row->m_nLevel < SL_STAVE)
        return -1;
    // Judged before the toggle, which sets or clears these bits itself.
    const bool wholeStaff = HasMark(row->m_pPage->m_abKept[0], kHoldsSelection) &&
                            HasMark(row->m_pSystem->m_abKept[0], kHoldsSelection) &&
                            HasMark(row->m_pStave[0], kNodeSelected);
    bool marked = false;
    const int stem = ToggleStemMark(score, point, marked);
    if (stem < 0)
        return -1;
    if (out != nullptr)
        GetRecordPageRect(score, stem, *out);
    if (wholeStaff)
        return marked ? 2 : 0;
    score.RememberClickedStaff(GetSystemIndex(score.GetContext(), 0),
                               GetStaveIndex(score.GetContext(), 0));
    return 1;
}

int GetRecordPageRect(CScore& score, int position, LRect& out)
{
    CObjCursor record(&score, 0, position);
    const std::uint8_t* bytes = record.GetObject();
    // "~" and "^" parts carry no box.
    if (bytes == nullptr || IsPartTag(reinterpret_cast<const char*>(bytes)))
        return 0;
    record.GetPageBounds(out);
    return 1;
}
