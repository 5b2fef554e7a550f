/*
 * Finds records in a stave's stream by offset, page point or selection, and makes small in-place
 * edits to the ones found. The walks rest on ForEachStaveRecord: a visitor receives each record's
 * offset and bytes, keeps its result in captured locals and returns false to stop. Stream order
 * carries meaning, so a stem belongs to the chord before it and a bar number holds from its
 * barline onward. Edits at a page point first convert it to stave coordinates, then pick a record
 * and change its bytes. Searches that leave the selected stave move a cursor, which a CCursorKeep
 * or a saved CursorMark puts back.
 */
#include "layout/record_locators.h"

#include "editops/span_markings.h"
#include "geometry/integer_steps.h"
#include "geometry/staff_metrics.h"
#include "layout/layout_seams.h"
#include "layout/stave_records.h"
#include "store/chord_cursor.h"
#include "store/chord_group.h"
#include "store/formatted_text.h"
#include "store/midi_link.h"
#include "store/obj_cursor.h"
#include "store/object_stream.h"
#include "store/record_text.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/stem_walks.h"
#include "store/text_cursor.h"
#include "store/text_styles.h"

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

// The record that ends the walk is sorted like those before it. With a chord at 100, a stem at 120
// and notes at 150 and 180, offset 150 gives 100, 120 and 150, while offset 160 runs on to 180 and
// gives the note there.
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
    // A last record still before the offset means the stream ran out. The result is -1 then, but
    // chord, stem and note keep the last ones met.
    return stopped >= offset ? stopped : -1;
}

int SetChordCursorAt(IScoreHost& score, int row, int offset)
{
    int chord;
    int stem;
    int note;
    const int result = LocateChordParts(score, row, offset, chord, stem, note);
    // Set even when the walk ran off the end, so a caller that gets -1 has still changed the row's
    // current chord, stem and note.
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
        // The next chord or a "send" closes this chord. The stem is cleared too, so a stem without
        // notes is not reported as if it had one.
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
            // The first tie of the wanted kind ends the walk whether or not it is near enough. For
            // a note at 100, a tie at 160 is taken, while one at 164 gives -1 and nothing behind
            // it is tried.
            return false;
        }
        return true;
    });
    return found;
}

int SlurSide(IScoreHost& score, int row, int offset)
{
    const std::uint8_t* record = StaveBytes(score, row, offset);
    // The size test has to come before the point reads below, which reach well past a short
    // record's end.
    if (!(HasTag(record, "slur") || HasTag(record, "slu-") || HasTag(record, "tieb") ||
          HasTag(record, "tie-")) ||
        RecordSizeOf(record) < 38)
        return -1;
    const CurvePoint* points = CurveView(record).m_aPoints;
    const int x0 = points[0].x;
    const int y0 = points[0].y;
    const int x3 = points[3].x;
    const int y3 = points[3].y;
    // Ends with the same x would divide by zero; the chord line then counts as level at the first
    // end's y.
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
    // The control points lie on opposite sides, so the one farther from the line decides, and the
    // first wins a draw. Distances of -6 and 4 give -6, hence 0 for above.
    const int decider = std::abs(d1) >= std::abs(d2) ? d1 : d2;
    return decider <= 0 ? 0 : 1;
}

int IsStemDownAt(const CStaffMetrics& metrics, int y, bool rightButton, std::uint32_t modeWord)
{
    // With the entry flag set the button alone decides; neither y nor the flip bit is looked at.
    if (metrics.m_bEntryFlag != 0)
        return rightButton ? 1 : 0;
    const int code = EncodeDelta(metrics.m_nHeight, y - metrics.m_nOrgY);
    bool down = code > 131;
    // The two flips are independent and cancel each other: a code of 140 starts as down, and with
    // both the right button and the flip bit it ends as down again.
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
    // The pair holds the start's offset in its low 16 bits and the end's in the high 16: 200 << 16
    // | 100 names records at 100 and 200.
    std::uint8_t* first = StaveBytes(score, 0, pair & 0xFFFF);
    std::uint8_t* last = StaveBytes(score, 0, (pair >> 16) & 0xFFFF);
    // Both parts are checked before either is written, so a failure leaves the marking's two
    // values in step.
    if (first == nullptr || last == nullptr || RecordSizeOf(first) < 22 || RecordSizeOf(last) < 22)
        return 0;
    LineView(first).m_nVoice = static_cast<std::int16_t>(value);
    LineView(last).m_nVoice = static_cast<std::int16_t>(value);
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
    // The empty range starts inverted, so the first bar widened sets both ends and Packed can tell
    // that nothing was added.
    int m_nFirst = INT_MAX;
    int m_nLast = INT_MIN;
    void Widen(int bar)
    {
        m_nFirst = std::min(m_nFirst, bar);
        m_nLast = std::max(m_nLast, bar);
    }
    // Bars 3 to 7 pack to 7 << 16 | 3, which is 458755.
    int Packed() const { return m_nLast < m_nFirst ? 0 : m_nLast << 16 | m_nFirst; }
};

// Walks the records of the row's stave with the bar counter from `start`;
// `counts` tells whether a record widens the range. The counter at the end.
template <typename Counts>
int walkBars(IScoreHost& score, int row, int start, BarRange& range, Counts&& counts)
{
    int bar = start;
    ForEachStaveRecord(score, row, [&](int, std::uint8_t* record) {
        // The counter moves before the record is tested, so a barline that counts widens the range
        // to its own number. Records ahead of the first barline belong to `start`.
        if (HasTag(record, "barl"))
            bar = std::abs(BarlineView(record).m_nMeasure);
        if (counts(record))
            range.Widen(bar);
        return true;
    });
    return bar;
}

// The callers store accidentals in different codes, so each passes its own four results; a value
// other than the three matched here gives `none`.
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
            const int end =
                walkBars(score, row, start, range, [marked](const std::uint8_t* record) {
                    return marked || (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0;
                });
            // The staves of a system cover the same bars, so each is walked from the same start
            // and the first one alone supplies the next system's start.
            if (stave == 0)
                next = end;
        }
        UnselectStave(context, row);
        // In a marked system the closing barline widens the range as well, to the number it
        // carries. A system begun at bar 1 whose last barline carries 5 would report 5; lowering
        // it gives 4.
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
        // A selected barline is left out because the counter already holds its number, which would
        // pull in the bar that follows it.
        return !HasTag(record, "barl") && (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0;
    });
    return range.Packed();
}

int GetMaxLyricLines(IScoreHost& score, int row)
{
    int most = 1;
    ForEachStaveRecord(score, row, [&](int at, std::uint8_t* record) {
        // Lyrics are read from "vrte" chords alone; a grace chord does not raise the count.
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
        // Matching the group id keeps an overlapping trill's end from being taken for this one's.
        if (offset > start && HasTag(record, "tri-") && GetObjectGroupId(record) == id)
            end = offset;
        return end < 0;
    });
    std::uint8_t* tail = StaveBytes(score, 0, end);
    if (tail == nullptr || RecordSizeOf(tail) < 19)
        return -1;
    const int kind = mode == kDeleteByGroup ? 1 : accidentalCode(accidental, 2, 4, 6, 1);
    // The low three bits hold the accidental and the upper five are kept: 0x2B with a flat becomes
    // 0x28 | 4, or 0x2C. The end then takes the start's whole byte, so its own upper bits are
    // replaced.
    LineView(trill).m_bValue = static_cast<std::uint8_t>((LineView(trill).m_bValue & 0xF8) | kind);
    LineView(tail).m_bValue = LineView(trill).m_bValue;
    ScoreContext* context = score.GetContext();
    // Runs after both bytes are written, so that the refresh sees the new accidental; the link may
    // be absent.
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
        // Such stems take no part in the search, so a farther stem of a higher shape can be picked
        // instead.
        if (StemView(stem).m_bShape <= 15)
            return;
        const SRect& box = reinterpret_cast<VovObject*>(stem)->m_rcBox;
        const int d = std::abs((box.top + box.bottom) / 2 - at.y);
        // Strictly less, so of two stems equally near the earlier in the stream stays chosen.
        if (d < distance) {
            distance = d;
            nearest = offset;
        }
    });
    std::uint8_t* stem = StaveBytes(score, 0, nearest);
    if (stem == nullptr)
        return -1;
    // The first nonzero byte in this order takes the change and the others stay as they are.
    for (int index : {24, 22, 23}) {
        if (stem[index] == 0)
            continue;
        // Clears bits 1 to 3 and keeps the rest: 0x13 with a flat becomes 0x11 | 4, or 0x15. In
        // mode 64 the clearing is the whole edit.
        stem[index] &= static_cast<std::uint8_t>(~0x0E);
        if (mode != kDeleteByGroup)
            stem[index] |= static_cast<std::uint8_t>(accidentalCode(accidental, 2, 4, 8, 0));
        return nearest;
    }
    // A stem without an ornament takes nothing.
    return -1;
}

int PickChordPart(IScoreHost& score, SPoint page, int flags)
{
    CCursorKeep keepMain(score, 0);
    CCursorKeep keepWork(score, kWorkCursor);
    return GetLayoutSeams().PickChordNoteAt(score, page, flags);
}

namespace
{

constexpr int kPartnerSteps = 32;

// Moves cursor 0 to the next system of its page, or the first system of the
// next page; false at the score part's end.
bool stepToNextSystem(ScoreContext* context)
{
    const int system = GetSystemIndex(context, 0);
    UnselectSystem(context, 0);
    if (SelectSystem(context, 0, system + 1) != 0)
        return true;
    // The page has no further system. A false result leaves cursor 0 moved, so the caller has to
    // restore it.
    const int page = GetPageIndex(context, 0);
    UnselectPage(context, 0);
    return SelectPage(context, 0, page + 1) != 0 && SelectSystem(context, 0, 0) != 0;
}

} // namespace

int FindTiePartnerInNextSystem(IScoreHost& score, StemWalk& note, StemWalk& candidate,
                               int* voiceCounts, bool sameVoice)
{
    GetLayoutSeams().FindTiePartner(score, note, candidate);
    ScoreContext* context = score.GetContext();
    // Read before the cursor moves, because the stave is found again in the next system by its
    // part and not by its index.
    const int part = score.GetStaffEntryPart(0, GetStaveIndex(context, 0));
    if (part < 0 || note.m_nNote < 0)
        return 0;
    CursorMark mark{};
    SaveCursor(context, 0, mark);
    const auto giveUp = [&] {
        RestoreCursor(context, 0, mark);
        return 0;
    };
    if (!stepToNextSystem(context) || score.SelectStaveOfPart(0, part) < 0)
        return giveUp();
    const int voice = note.m_nVoice;
    StemWalk remembered;
    bool haveRemembered = false;
    int chord = -1;
    bool ownVoiceChord = false;
    int found = candidate.Init(&score, 0, 0);
    for (int step = 0; found != 0 && step < kPartnerSteps; ++step, found = candidate.Advance()) {
        // A note in bar 8 accepts candidates up to bar 9. A negative bar on either side switches
        // this limit off, leaving the step count to end the search.
        if (note.m_nBar >= 0 && candidate.m_nBar >= 0 && candidate.m_nBar > note.m_nBar + 1)
            break;
        if (candidate.m_nChord != chord) {
            // The chord before has been looked at whole.
            if (haveRemembered) {
                // The walk already stands on the next chord, so the candidate is put back from the
                // copy. Waiting until here lets a note of the tie's own voice later in the same
                // chord win over the remembered one.
                candidate = remembered;
                return 1;
            }
            // The tie's voice had a stem in that chord but no note at the position, so the tie has
            // no partner further on.
            if (ownVoiceChord)
                return giveUp();
            chord = candidate.m_nChord;
            ownVoiceChord = false;
        }
        if (sameVoice && candidate.m_nVoice != voice)
            continue;
        ownVoiceChord = ownVoiceChord || candidate.m_nVoice == voice;
        if (candidate.m_nNote < 0 || candidate.m_nNotePos != note.m_nNotePos)
            continue;
        if (candidate.m_nVoice == voice)
            return 1;
        const int other = candidate.m_nVoice & 3;
        // A count above 0 for either voice passes this candidate over and raises the other voice's
        // count. With voice 1, a candidate of voice 2 and counts 0, 1, 0, 0, the counts become 0,
        // 1, 1, 0. The raise stays even if the search then fails.
        if (voiceCounts[voice & 3] > 0 || voiceCounts[other] > 0) {
            ++voiceCounts[other];
        } else if (!haveRemembered) {
            remembered = candidate;
            haveRemembered = true;
        }
    }
    if (haveRemembered) {
        candidate = remembered;
        return 1;
    }
    return giveUp();
}

int ApplyStyleToSelectedTexts(IScoreHost& score, int style, bool testOnly)
{
    CCursorKeep keep(score, kWorkCursor);
    ScoreContext* context = score.GetContext();
    const bool styleExists = style >= 0 && style < score.GetTextStyles()->GetCount();
    const auto marked = [](const void* node) {
        return node != nullptr && (*static_cast<const std::uint8_t*>(node) & kNodeSelected) != 0;
    };
    bool any = false;
    ResetCursor(context, kWorkCursor);
    for (int p = 0; !(testOnly && any) && SelectScorePart(context, kWorkCursor, p) != 0; ++p) {
        const ScoreCursor* c = GetScoreCursor(context, kWorkCursor);
        // A mark is inherited downward: each level joins its own mark to its parent's, so a text
        // in a marked page qualifies without being selected itself.
        const bool partMarked = marked(c->m_pScorePart);
        for (int g = 0; !(testOnly && any) && SelectPage(context, kWorkCursor, g) != 0; ++g) {
            const bool pageMarked = partMarked || marked(c->m_pPage);
            for (int s = 0; !(testOnly && any) && SelectSystem(context, kWorkCursor, s) != 0; ++s) {
                const bool systemMarked = pageMarked || marked(c->m_pSystem);
                for (int v = 0; !(testOnly && any) && SelectStave(context, kWorkCursor, v) != 0;
                     ++v) {
                    const bool staveMarked = systemMarked || marked(c->m_pStave);
                    ForEachStaveRecord(score, kWorkCursor, [&](int at, std::uint8_t* record) {
                        if (!HasTag(record, "text") ||
                            !(staveMarked || (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0))
                            return true;
                        // Set before the style is checked, so the result is 1 for a qualifying
                        // text even when the style does not exist and nothing is changed.
                        any = true;
                        if (testOnly)
                            return false;
                        if (styleExists)
                            CTextCursor(&score, kWorkCursor, at).SetTextAttr(style);
                        return true;
                    });
                }
                UnselectStave(context, kWorkCursor);
            }
            UnselectSystem(context, kWorkCursor);
        }
        UnselectPage(context, kWorkCursor);
    }
    return any ? 1 : 0;
}
