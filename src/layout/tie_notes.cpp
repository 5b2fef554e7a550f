/*
 * Joins two notes by a tie and takes such ties away again. TieNotes uses the partner it is given
 * or searches the same stave, then the next system, and hands over to TieInOneSystem or
 * TieAcrossBreak. Both set the tie bits in the notes, insert a start and an end record, mark them
 * with a shared id and have LayoutTie shape the curve. Everything works on the stave selected in
 * cursor 0 and addresses records by offset, so each insertion can shift offsets held from before,
 * and a change of stave gives them another meaning.
 */
#include "layout/tie_notes.h"

#include "editops/tie_pairs.h"
#include "layout/record_locators.h"
#include "layout/symbol_placement.h"
#include "store/midi_link.h"
#include "store/cursor_stream.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/staff_row.h"
#include "store/stem_walks.h"

#include <optional>
#include <set>

namespace
{

constexpr int kMiddleLine = 132;
// Also the distance by which records behind an inserted tie move, which the offset corrections
// below rely on.
constexpr int kTieRecordSize = 42;
constexpr std::uint8_t kTieStart = 0x80;
constexpr std::uint8_t kTieStartOther = 0xC0;
constexpr std::uint8_t kTieIntoNext = 0x90;
constexpr std::uint8_t kTieIntoNextOther = 0xA0;
constexpr std::uint8_t kTieEnd = 0x08;
constexpr std::uint8_t kTieEndOther = 0x0C;
// Byte 18 of a tie record: the half of a tie across a system break.
constexpr std::uint8_t kTieCrossesBreak = 0x01;

// Callers fetch the record anew for each access instead of holding the pointer across an
// insertion, which moves records.
std::uint8_t* TieStaveRecord(IScoreHost& score, int offset)
{
    return CursorStreamOf(score.GetContext(), 0).At(offset);
}

// Where cursor 0 stands in the tree. Only the tree position is kept:
// offsets within a stave move with the records inserted meanwhile.
struct StavePlace {
    int m_anIndex[CD_STAVE + 1] = {};

    static StavePlace Of(ScoreContext* context)
    {
        StavePlace place;
        for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth)
            place.m_anIndex[depth] = GetIndexAtDepth(context, 0, depth);
        return place;
    }
    // Selects it again in cursor 0, level by level where it differs.
    void Select(ScoreContext* context) const
    {
        // Goes from the outermost level inward, because an index at one depth only has meaning
        // under the parent chosen before it.
        for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth)
            if (GetIndexAtDepth(context, 0, depth) != m_anIndex[depth])
                SelectAtDepth(context, 0, depth, m_anIndex[depth]);
    }
};

// Puts cursor 0 back on its stave when the operation ends, however it ends.
class CCursorZeroKeep
{
public:
    explicit CCursorZeroKeep(IScoreHost& score)
        : m_pContext(score.GetContext()), m_Place(StavePlace::Of(m_pContext))
    {
    }
    ~CCursorZeroKeep() { m_Place.Select(m_pContext); }
    CCursorZeroKeep(const CCursorZeroKeep&) = delete;
    CCursorZeroKeep& operator=(const CCursorZeroKeep&) = delete;

private:
    // Must stay declared before m_Place: members are initialized in this order, and m_Place is
    // read through this pointer.
    ScoreContext* m_pContext;
    StavePlace m_Place;
};

// Inserts a tie record after the note: its offset, -1 when it could not be.
int InsertTie(IScoreHost& score, int note, int tieByte)
{
    // The result is cut to 16 bits, so a failure shows as 0xFFFF whether it came as -1 or as an
    // unsigned value.
    const int result = InsertTieAfter(score.GetContext(), note, tieByte) & 0xFFFF;
    return result == 0xFFFF ? -1 : result;
}

void MarkTieRecord(IScoreHost& score, int offset, int id, int voice, bool crossesBreak)
{
    std::uint8_t* record = TieStaveRecord(score, offset);
    CurveRecord& tie = CurveView(record);
    tie.m_wId = static_cast<std::uint16_t>(id);
    tie.m_bValue = crossesBreak ? kTieCrossesBreak : 0;
    tie.m_nVoice = static_cast<std::int16_t>(voice);
}

// Deletes a tie record from the stave cursor 0 is on, so the stave that the offset belongs to must
// be selected first.
void RemoveRecord(IScoreHost& score, int offset)
{
    ScoreContext* context = score.GetContext();
    GoToObject(context, 0, offset);
    DeleteObjectSpace(context, 0, kTieRecordSize);
}

// Replaces the high nibble and keeps the low one, since a note may end one tie and start the next:
// 0x08 with bits 0x80 becomes 0x88. Bits of 0 clear the start mark.
void SetStartBits(IScoreHost& score, int note, std::uint8_t bits)
{
    std::uint8_t& ties = TieStaveRecord(score, note)[11];
    ties = static_cast<std::uint8_t>((ties & 0x0F) | bits);
}

// The counterpart for the low nibble: 0x88 with bits 0 becomes 0x80, so a tie starting at the note
// keeps its mark.
void SetEndBits(IScoreHost& score, int note, std::uint8_t bits)
{
    std::uint8_t& ties = TieStaveRecord(score, note)[11];
    ties = static_cast<std::uint8_t>((ties & 0xF0) | bits);
}

void RefreshMeasure(IScoreHost& score, int offset)
{
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiMeasure(score.GetContext(), 0, offset);
}

// The right edge of the last clef, key or time signature before the stave's
// first chord, stave x; the stave's left edge (0) when there is none.
int LeadingSignsRight(IScoreHost& score)
{
    int right = 0;
    for (int at = 0; const std::uint8_t* record = TieStaveRecord(score, at);
         at += RecordSizeOf(record)) {
        // A record of size 0 would hold the walk in place forever, so it ends the search just as
        // the end of the stave or a first chord, grace or normal, does.
        if (RecordSizeOf(record) == 0 || HasTag(record, "send") || HasTag(record, "vrte") ||
            HasTag(record, "grcn"))
            break;
        if (HasTag(record, "clef") || HasTag(record, "kysg") || HasTag(record, "tmsg"))
            right = reinterpret_cast<const VovObject*>(record)->m_rcBox.right;
    }
    return right;
}

// Ties two notes of the stave in cursor 0. The offsets in `first` and `second` are those from
// before the insertions; the corrections for moved records are made here, and `out` receives the
// final ones.
int TieInOneSystem(IScoreHost& score, const StemWalk& first, const StemWalk& second, bool below,
                   short* out)
{
    SetStartBits(score, first.m_nNote, below ? kTieStartOther : kTieStart);
    SetEndBits(score, second.m_nNote, below ? kTieEndOther : kTieEnd);
    // The ids in use are collected before the new records exist, so the chosen id can be checked
    // against the other ties only.
    const int id = FreeTieId(first.m_nX + first.m_nY, TieIdsOfStave(score.GetContext()));
    const int start = InsertTie(score, first.m_nNote, kTieStart);
    if (start < 0) {
        SetStartBits(score, first.m_nNote, 0);
        SetEndBits(score, second.m_nNote, 0);
        return 0;
    }
    // A second note after the first moved with the start record.
    const int secondNote =
        second.m_nNote > first.m_nNote ? second.m_nNote + kTieRecordSize : second.m_nNote;
    // With the first note at 100 and the second at 200, the start record pushes the second note to
    // 242. With the second note at 100 it stays there, and its end record pushes the start record
    // on instead.
    const int end = InsertTie(score, secondNote, kTieEnd);
    if (end < 0) {
        RemoveRecord(score, start);
        SetStartBits(score, first.m_nNote, 0);
        SetEndBits(score, secondNote, 0);
        return 0;
    }
    // An end record before the start moved it on.
    const int startNow = end < start ? start + kTieRecordSize : start;
    MarkTieRecord(score, startNow, id, first.m_nVoice, false);
    MarkTieRecord(score, end, id, first.m_nVoice, false);
    if (out != nullptr) {
        out[0] = static_cast<short>(startNow);
        out[1] = static_cast<short>(end);
    }
    if (LayoutTie(score, startNow, end, first.m_nX, first.m_nY, second.m_nX, below) < 0)
        return 0;
    RefreshMeasure(score, startNow);
    RefreshMeasure(score, end);
    return 1;
}

// Expects cursor 0 on the second note's stave, with `firstStave` naming the first note's. The
// halves lie in different staves, so inserting one never moves the other, but the right stave has
// to be selected before each access.
int TieAcrossBreak(IScoreHost& score, const StemWalk& first, const StemWalk& second,
                   const StavePlace& firstStave, bool below, short* out)
{
    ScoreContext* context = score.GetContext();
    const StavePlace secondStave = StavePlace::Of(context);
    const int staffIndex = GetIndexAtDepth(context, 0, CD_STAVE);
    std::set<int> used = TieIdsOfStave(score.GetContext());
    firstStave.Select(context);
    // Both halves carry one id, so it has to be free in both staves.
    used.merge(TieIdsOfStave(score.GetContext()));
    const int id = FreeTieId(first.m_nX + first.m_nY, used);

    SetStartBits(score, first.m_nNote, below ? kTieIntoNext : kTieIntoNextOther);
    const int start = InsertTie(score, first.m_nNote, kTieStart);
    if (start < 0) {
        SetStartBits(score, first.m_nNote, 0);
        return 0;
    }
    MarkTieRecord(score, start, id, first.m_nVoice, true);
    const CStaffMetrics metrics = StaffMetricsOf(context, 0, nullptr);
    // The first half runs from the note to the right edge of its stave; the end offset 0 makes
    // LayoutTie write the start record alone.
    LayoutTie(score, start, 0, first.m_nX, first.m_nY, metrics.m_nOrgX + metrics.m_nWidth, below);
    // Takes back the first half after the second has failed. It selects the first stave itself,
    // because `start` and the note's offset count from there.
    const auto undoFirst = [&] {
        firstStave.Select(context);
        RemoveRecord(score, start);
        SetStartBits(score, first.m_nNote, 0);
        return 0;
    };

    secondStave.Select(context);
    SetEndBits(score, second.m_nNote, kTieEnd + (below ? 1 : 2));
    const int end = InsertTie(score, second.m_nNote, kTieEnd);
    if (end < 0) {
        SetEndBits(score, second.m_nNote, 0);
        return undoFirst();
    }
    MarkTieRecord(score, end, id, first.m_nVoice, true);
    const CStaffMetrics next = StaffMetricsOf(context, 0, nullptr);
    // The second half begins right of the clef, key and time signature that open the stave, so
    // that the curve does not run through them.
    if (LayoutTie(score, 0, end, next.m_nOrgX + LeadingSignsRight(score), second.m_nY,
                  second.m_nX, below) < 0) {
        // The record lies behind its note, so removing it leaves the note's offset valid for
        // clearing the bits.
        RemoveRecord(score, end);
        SetEndBits(score, second.m_nNote, 0);
        return undoFirst();
    }
    if (out != nullptr) {
        out[0] = static_cast<short>(start);
        out[1] = static_cast<short>(end);
        out[2] = static_cast<short>(staffIndex);
    }
    // The end's measure is refreshed while its stave is still selected, the start's after going
    // back.
    RefreshMeasure(score, end);
    firstStave.Select(context);
    RefreshMeasure(score, start);
    return 1;
}

} // namespace

// Walks on from `first` chord by chord. Within a chord, a note of the first note's voice wins at
// once, while one of another voice is only remembered until the whole chord has been read.
int FindTiePartner(IScoreHost& score, const StemWalk& first, StemWalk& partner, int counters[16],
                   bool sameVoice)
{
    StemWalk walk = first;
    int steps = 0;
    // Every step counts, also those that leave the first chord and those that read a chord again,
    // so kTiePartnerReach bounds the work as well as the distance.
    const auto advance = [&] { return ++steps <= kTiePartnerReach && walk.Advance() != 0; };
    const auto beyondReach = [&] {
        // A negative bar number switches this test off. From bar 3 the search still takes notes in
        // bar 4 and stops at bar 5.
        return first.m_nBar >= 0 && walk.m_nBar >= 0 && walk.m_nBar > first.m_nBar + 1;
    };
    (void)score;
    bool going = advance();
    while (going && walk.m_nChord == first.m_nChord)
        going = advance();
    while (going && !beyondReach()) {
        const StemWalk entry = walk;
        std::optional<StemWalk> remembered;
        for (; going && walk.m_nChord == entry.m_nChord; going = advance()) {
            if (sameVoice && walk.m_nVoice != first.m_nVoice)
                continue;
            if (walk.m_nNote < 0 || walk.m_nNotePos != first.m_nNotePos)
                continue;
            if (walk.m_nVoice == first.m_nVoice) {
                partner = walk;
                return 1;
            }
            // The mask keeps the index within the 16 counters. A set counter on either side
            // rejects the note and raises its voice's counter.
            int& own = counters[first.m_nVoice & 15];
            int& other = counters[walk.m_nVoice & 15];
            if (own != 0 || other != 0)
                ++other;
            else if (!remembered)
                remembered = walk;
        }
        if (remembered) {
            partner = *remembered;
            return 1;
        }
        // Stops at a note of the same voice that offers no match: a tie must not jump over a note
        // of its own voice.
        if (entry.m_nVoice == first.m_nVoice)
            return 0;
        // Returns to the entry note and moves one note on, so that the voice test above is made
        // for each note of the chord. Passing a chord of three notes in other voices takes 9 steps
        // in this way.
        walk = entry;
        going = advance();
    }
    return 0;
}

int TieNotes(IScoreHost& score, StemWalk& first, StemWalk& second, int direction, short* out,
             bool byPosition)
{
    // `out` needs room for three values, even for a tie in one system.
    if (out != nullptr)
        out[0] = out[1] = out[2] = -1;
    if (first.m_nStem < 0 || first.m_nNote < 0)
        return 0;
    ScoreContext* context = score.GetContext();
    const CCursorZeroKeep keep(score);
    int counters[16] = {};
    // A second note given by the caller is used without a search. The counters start at 0, so a
    // match in another voice is acceptable where the chord has none in the first note's.
    if (second.m_nNote >= 0 || FindTiePartner(score, first, second, counters, false) != 0) {
        // Above 15 means that the high nibble is set: 0x88 already starts a tie, while 0x08 only
        // ends one and goes on.
        if (TieStaveRecord(score, first.m_nNote)[11] > 15)
            return 1;
        // By position, a note at 130 curves below with direction 1 and above with direction -1.
        const bool below = byPosition ? (direction < 0) != (first.m_nNotePos < kMiddleLine)
                                      : direction >= 0;
        return TieInOneSystem(score, first, second, below, out);
    }
    // Noted before the search moves cursor 0 to the next system; TieAcrossBreak then reads the
    // second stave from the cursor.
    const StavePlace firstStave = StavePlace::Of(context);
    int nextCounters[16] = {};
    if (FindTiePartnerInNextSystem(score, first, second, nextCounters, false) == 0)
        return 0;
    const bool below = byPosition ? first.m_nNotePos < kMiddleLine : direction >= 0;
    return TieAcrossBreak(score, first, second, firstStave, below, out);
}

// A note that both ends and starts a tie loses the one it starts; a further call removes the
// other.
int RemoveTieAt(IScoreHost& score, int noteOffset)
{
    const std::uint8_t* note = TieStaveRecord(score, noteOffset);
    if (note == nullptr || !HasTag(note, "not~"))
        return 0;
    const bool start = (NoteView(note).m_bTies & 0xF0) != 0;
    if (!start && (NoteView(note).m_bTies & 0x0F) == 0)
        return 0;
    const int tie = FindTieOfNote(score, 0, noteOffset, start);
    if (tie < 0)
        return 0;
    // The id is what links the two records, so RemoveTiePair can find both from it once the cursor
    // is set on one.
    const int id = GetObjectGroupId(TieStaveRecord(score, tie));
    SetChordCursorAt(score, 0, tie);
    return RemoveTiePair(score.GetContext(), id);
}
