// Edit > Paste of staff content: notes copied from one score go into another
// through the insertion operations, at the clicked point, re-pitched when the
// clefs read them differently, merged into a chord already there, with or
// without their lyrics, as one undoable edit; Paste Replace clears the room
// first.

#include "../vov/vov_test_support.h"
#include "dialogs/new_doc_dialog.h"
#include "editops/grace_notes.h"
#include "editops/note_insertion.h"
#include "editops/score_clipboard.h"
#include "editops/score_clipboard_copy.h"
#include "editops/span_markings.h"
#include "editops/staff_paste.h"
#include "editops/stave_symbols.h"
#include "editops/tie_pairs.h"
#include "layout/stave_records.h"
#include "layout/tie_notes.h"
#include "platform/vov_document_block.h"
#include "store/chord_cursor.h"
#include "store/formatted_text.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/records/span_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/stem_walks.h"
#include "store/text_cursor.h"
#include "store/text_styles.h"
#include "store/undo_journal.h"
#include "support/recording_midi_link.h"
#include "transposition/staff_paste_hooks.h"
#include "transposition/transpose_pitch.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/commands/selection_delete_paste.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{

constexpr int kPasteWalk = 3;
// The middle of a treble staff: G above middle C.
constexpr int kPasteSecondLine = 130;

// A new score of one system: one treble stave, or a treble and a bass stave.
struct PasteTarget {
    CEMFDoc doc;
    explicit PasteTarget(bool piano = false)
    {
        NewScoreSettings record = StoredNewDocumentRecord();
        record.m_nSystems = 1;
        if (piano) {
            record.m_nStavesPerSystem = 2;
            record.m_StaffTable.m_nCount = 2;
            for (int n = 0; n < 2; ++n) {
                StaffEntry& entry = record.m_StaffTable.m_aEntries[n];
                entry = {};
                entry.m_bPart = static_cast<std::uint8_t>(n);
                entry.m_bStaveSlot = static_cast<std::uint8_t>(n);
                entry.m_nGapBelow = 200;
            }
            record.m_StaffTable.m_nDefined = 1;
        }
        EXPECT_EQ(CreateFromNewDocDialog(doc, record), 1);
        if (piano)
            SetFirstClef(1, 2);
    }
    // Pastes at the page point, with cursor 0 on the page as a click in
    // the view leaves it.
    SelectionChange Paste(const IScoreClipboard& clipboard, SPoint click, bool replace = false)
    {
        EXPECT_TRUE(Select(0, 0));
        return PasteFromClipboard(doc, clipboard, &click, replace);
    }
    ScoreContext* Context() { return doc.GetScore()->GetContext(); }
    bool Select(int cursor, int stave)
    {
        ScoreContext* context = Context();
        ResetCursor(context, cursor);
        return SelectScorePart(context, cursor, 0) && SelectPage(context, cursor, 0) &&
               SelectSystem(context, cursor, 0) && SelectStave(context, cursor, stave);
    }
    SRect Stave(int stave)
    {
        EXPECT_TRUE(Select(kPasteWalk, stave));
        const SRect rect = *GetStaveRect(Context(), kPasteWalk);
        ResetCursor(Context(), kPasteWalk);
        return rect;
    }
    // The page point of a staff position at a stave x.
    SPoint Point(int stave, int x, int position)
    {
        const SRect rect = Stave(stave);
        const int height = rect.bottom - rect.top;
        return {static_cast<std::int16_t>(rect.left + x),
                static_cast<std::int16_t>(rect.bottom - ((height * (position - 128)) >> 3))};
    }
    void AddNote(int stave, int x, int position)
    {
        ASSERT_TRUE(Select(0, stave));
        NoteEntry entry;
        ASSERT_GE(InsertNoteAt(Context(), Point(stave, x, position), entry), 0);
        ResetCursor(Context(), 0);
    }
    // A grace eighth (flagged, stem up) at the stave x before a chord.
    void AddGrace(int stave, int x, int position)
    {
        ASSERT_TRUE(Select(0, stave));
        ASSERT_GE(InsertGraceNoteAt(Context(), Point(stave, x, position),
                                    GraceStem{5, 0, kStemFlagged | kStemUp, 0}, true),
                  0);
        ResetCursor(Context(), 0);
    }
    // The chord-level records of the stave in stream order: 'g' for a
    // grace chord, 'c' for a chord, with its box left and first head.
    std::vector<std::tuple<char, int, int>> ChordRecords(int stave)
    {
        std::vector<std::tuple<char, int, int>> records;
        EXPECT_TRUE(Select(kPasteWalk, stave));
        ForEachStaveRecord(*doc.GetScore(), kPasteWalk, [&](int, const std::uint8_t* record) {
            const int type = GetObjectType(record);
            if (type == OT_VRTE || type == OT_GRCN)
                records.emplace_back(type == OT_GRCN ? 'g' : 'c',
                                     ChordView(record).m_Header.m_rcBox.left, 0);
            else if (type == OT_NOTE && !records.empty() && std::get<2>(records.back()) == 0)
                std::get<2>(records.back()) = NoteView(record).m_bPosition;
            return true;
        });
        ResetCursor(Context(), kPasteWalk);
        return records;
    }
    void SetLyric(int stave, const char* text)
    {
        ASSERT_TRUE(Select(0, stave));
        const int chord = FirstOffset(OT_VRTE);
        ASSERT_GT(chord, 0);
        CChordCursor cursor(doc.GetScore(), 0, chord);
        ASSERT_GT(cursor.SetLyric(text), 0);
        ResetCursor(Context(), 0);
    }
    // Offset of the first record of the type in cursor 0's stave; -1 none.
    int FirstOffset(int type)
    {
        int found = -1;
        ForEachStaveRecord(*doc.GetScore(), 0, [&](int at, const std::uint8_t* record) {
            if (GetObjectType(record) != type)
                return true;
            found = at;
            return false;
        });
        return found;
    }
    // Marks every chord and stem of the stave, and the stave.
    void MarkChords(int stave)
    {
        ASSERT_TRUE(Select(kPasteWalk, stave));
        ForEachStaveRecord(*doc.GetScore(), kPasteWalk, [](int, std::uint8_t* record) {
            const int type = GetObjectType(record);
            if (type == OT_VRTE || type == OT_GRCN || type == OT_STEM || type == OT_DYNS)
                RecordHeaderOf(record).m_bFlags |= kObjSelected;
            return true;
        });
        GetStaveHeader(Context(), kPasteWalk)->m_abKept[0] |= kNodeSelected;
        ResetCursor(Context(), kPasteWalk);
    }
    // Each chord's box left (stave x), its heads' positions, in order, and
    // the words of its first verse (the lyric layout styles the lines of a
    // row's first chord).
    struct Chord {
        int left;
        std::vector<int> heads;
        std::string lyric;
        bool operator==(const Chord&) const = default;
    };
    std::vector<Chord> Chords(int stave)
    {
        std::vector<Chord> chords;
        EXPECT_TRUE(Select(kPasteWalk, stave));
        ForEachStaveRecord(*doc.GetScore(), kPasteWalk, [&](int at, const std::uint8_t* record) {
            if (GetObjectType(record) == OT_VRTE) {
                CChordCursor cursor(doc.GetScore(), kPasteWalk, at);
                const char* lyric = cursor.GetLyric();
                chords.push_back({ChordView(record).m_Header.m_rcBox.left,
                                  {},
                                  lyric != nullptr ? CFormattedText(lyric).GetLine(0) : ""});
            } else if (GetObjectType(record) == OT_NOTE && !chords.empty()) {
                chords.back().heads.push_back(NoteView(record).m_bPosition);
            }
            return true;
        });
        ResetCursor(Context(), kPasteWalk);
        return chords;
    }
    std::vector<std::uint8_t> StaveBytes(int stave)
    {
        EXPECT_TRUE(Select(kPasteWalk, stave));
        const std::uint8_t* stream = GetObjectStream(Context(), kPasteWalk);
        const int last = GetStaveHeader(Context(), kPasteWalk)->m_nLastObject;
        std::vector<std::uint8_t> bytes(stream, stream + last + RecordSizeOf(stream + last));
        ResetCursor(Context(), kPasteWalk);
        return bytes;
    }
    void SetFirstClef(int stave, int code)
    {
        ASSERT_TRUE(Select(kPasteWalk, stave));
        ForEachStaveRecord(*doc.GetScore(), kPasteWalk, [&](int, std::uint8_t* record) {
            if (GetObjectType(record) != OT_CLEF)
                return true;
            ClefView(record).m_bClef = static_cast<std::uint8_t>(code);
            return false;
        });
        ResetCursor(Context(), kPasteWalk);
    }
    void Baseline()
    {
        EXPECT_EQ(InitUndoBaseline(doc.GetHeader()), 1);
        doc.SetModifiedFlag(false);
    }
};

// Copies the marked chords of a score onto a clipboard of the test.
CMemoryScoreClipboard copyMarked(PasteTarget& source)
{
    CMemoryScoreClipboard clipboard;
    EXPECT_GT(CopySelectionToClipboard(source.doc.GetHeader(), clipboard), 0);
    return clipboard;
}

struct PasteFixture : ::testing::Test {
    RecordingMidiLink link;
    const StaffPasteHooks hooks = MakeStaffPasteHooks();
    platform::CServiceSlot<const StaffPasteHooks*>::CScope installed{StaffPasteHooksSlot(), &hooks};
};

using StaffPaste = PasteFixture;

} // namespace

TEST_F(StaffPaste, NotesLandAtTheClickAndSoundAsTheyDid)
{
    struct Row {
        const char* name;
        bool sourcePiano;
        int sourceStave; // 0 treble, 1 bass
        bool targetPiano;
        int targetStave;
        int targetClef; // 0: the stave's own
        bool repitched;
    };
    const Row rows[] = {
        {"treble onto treble", false, 0, false, 0, 0, false},
        {"treble onto mezzo-soprano", false, 0, false, 0, 3, true},
        {"treble onto bass", false, 0, true, 1, 0, true},
        {"bass onto treble", true, 1, false, 0, 0, true},
        {"bass onto alto (the mend)", true, 1, false, 0, 4, true},
        {"bass onto tenor (the mend)", true, 1, false, 0, 5, true},
        {"treble onto percussion", false, 0, false, 0, 10, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PasteTarget source(row.sourcePiano);
        source.AddNote(row.sourceStave, 300, kPasteSecondLine);
        source.AddNote(row.sourceStave, 500, kPasteSecondLine + 3);
        source.MarkChords(row.sourceStave);
        const CMemoryScoreClipboard clipboard = copyMarked(source);
        const std::vector<PasteTarget::Chord> copied = source.Chords(row.sourceStave);
        ASSERT_EQ(copied.size(), 2u);
        const int sourceClef = row.sourceStave == 1 ? 2 : 1;

        PasteTarget target(row.targetPiano);
        if (row.targetClef != 0)
            target.SetFirstClef(row.targetStave, row.targetClef);
        const int targetClef = row.targetClef != 0 ? row.targetClef : row.targetStave == 1 ? 2 : 1;
        target.Baseline();
        const SPoint click = target.Point(row.targetStave, 700, kPasteSecondLine);
        EXPECT_EQ(target.Paste(clipboard, click), kDeletedStaffContent);

        const std::vector<PasteTarget::Chord> pasted = target.Chords(row.targetStave);
        ASSERT_EQ(pasted.size(), 2u);
        // The first chord's left edge goes to the click, the second keeps its distance.
        EXPECT_EQ(pasted[1].left - pasted[0].left, copied[1].left - copied[0].left);
        EXPECT_NEAR(pasted[0].left, 700, 12);
        for (std::size_t n = 0; n < 2; ++n) {
            ASSERT_EQ(pasted[n].heads.size(), 1u);
            const int from = copied[n].heads[0];
            const int to = pasted[n].heads[0];
            if (row.repitched)
                EXPECT_EQ(StepIndexOf(to, targetClef), StepIndexOf(from, sourceClef))
                    << "from " << from << " to " << to;
            else
                EXPECT_EQ(to, from);
        }
    }
}

// Grace notes go in after the main notes (the second pass), each before
// its main chord as in the block, at the same distance from it.
TEST_F(StaffPaste, GraceNotesComeBeforeTheirMainChords)
{
    PasteTarget source;
    source.AddNote(0, 400, kPasteSecondLine);
    source.AddNote(0, 600, kPasteSecondLine + 2);
    source.AddGrace(0, 560, kPasteSecondLine + 3);
    source.MarkChords(0);
    const std::vector<std::tuple<char, int, int>> copied = source.ChordRecords(0);
    ASSERT_EQ(copied.size(), 3u);
    ASSERT_EQ(std::get<0>(copied[1]), 'g') << "the source's grace lies before its chord";
    const CMemoryScoreClipboard clipboard = copyMarked(source);

    PasteTarget target;
    target.Baseline();
    ASSERT_EQ(target.Paste(clipboard, target.Point(0, 900, kPasteSecondLine)),
              kDeletedStaffContent);
    const std::vector<std::tuple<char, int, int>> pasted = target.ChordRecords(0);
    ASSERT_EQ(pasted.size(), 3u);
    const int shift = std::get<1>(pasted[0]) - std::get<1>(copied[0]);
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(std::get<0>(pasted[n]), std::get<0>(copied[n])) << n;
        EXPECT_EQ(std::get<1>(pasted[n]) - shift, std::get<1>(copied[n])) << n;
        EXPECT_EQ(std::get<2>(pasted[n]), std::get<2>(copied[n])) << n;
    }
}

TEST_F(StaffPaste, AChordAtAnExistingChordJoinsItAndKeepsItsLyric)
{
    PasteTarget source;
    source.AddNote(0, 400, kPasteSecondLine + 4);
    source.SetLyric(0, "la");
    source.MarkChords(0);
    const CMemoryScoreClipboard clipboard = copyMarked(source);
    const int copiedLeft = source.Chords(0)[0].left;

    PasteTarget target;
    target.AddNote(0, 400, kPasteSecondLine - 2);
    target.SetLyric(0, "do");
    const std::vector<PasteTarget::Chord> before = target.Chords(0);
    ASSERT_EQ(before.size(), 1u);
    target.Baseline();
    const SPoint click = target.Point(0, copiedLeft, kPasteSecondLine);
    ASSERT_EQ(target.Paste(clipboard, click), kDeletedStaffContent);

    const std::vector<PasteTarget::Chord> after = target.Chords(0);
    ASSERT_EQ(after.size(), 1u) << "no second chord at the same x";
    EXPECT_EQ(after[0].lyric, "do");
    std::vector<int> heads = after[0].heads;
    std::sort(heads.begin(), heads.end());
    EXPECT_EQ(heads, (std::vector<int>{kPasteSecondLine - 2, kPasteSecondLine + 4}));
}

TEST_F(StaffPaste, LyricsComeAlongOnlyWhileTheOptionSaysSo)
{
    const std::uint16_t saved = g_VovDocBlock.OptionWord1();
    for (const bool withLyrics : {true, false}) {
        SCOPED_TRACE(withLyrics ? "option set" : "option clear");
        g_VovDocBlock.SetOptionWord1(withLyrics ? saved | kDocOpt1PasteLyrics
                                                : saved & ~kDocOpt1PasteLyrics);
        PasteTarget source;
        source.AddNote(0, 400, kPasteSecondLine);
        source.SetLyric(0, "sol");
        source.MarkChords(0);
        const CMemoryScoreClipboard clipboard = copyMarked(source);

        PasteTarget target;
        const SPoint click = target.Point(0, 600, kPasteSecondLine);
        ASSERT_EQ(target.Paste(clipboard, click), kDeletedStaffContent);
        const std::vector<PasteTarget::Chord> pasted = target.Chords(0);
        ASSERT_EQ(pasted.size(), 1u);
        EXPECT_EQ(pasted[0].lyric, withLyrics ? "sol" : "");
    }
    g_VovDocBlock.SetOptionWord1(saved);
}

TEST_F(StaffPaste, OneUndoTakesThePasteBack)
{
    PasteTarget source;
    source.AddNote(0, 300, kPasteSecondLine);
    source.AddNote(0, 450, kPasteSecondLine + 1);
    source.MarkChords(0);
    const CMemoryScoreClipboard clipboard = copyMarked(source);

    PasteTarget target;
    target.AddNote(0, 900, kPasteSecondLine);
    target.Baseline();
    const std::vector<std::uint8_t> before = target.StaveBytes(0);
    const SPoint click = target.Point(0, 300, kPasteSecondLine);
    ASSERT_EQ(target.Paste(clipboard, click), kDeletedStaffContent);
    EXPECT_EQ(target.Chords(0).size(), 3u);
    EXPECT_NE(target.StaveBytes(0), before);
    ASSERT_EQ(CanUndo(target.doc.GetHeader()), 1);
    ScoreContext* active = nullptr;
    ASSERT_NE(Undo(target.doc.GetHeader(), &active), 0);
    target.doc.GetScore()->AttachContext(active);
    EXPECT_EQ(target.StaveBytes(0), before);
    EXPECT_EQ(CanUndo(target.doc.GetHeader()), 0) << "the paste was one step";
}

TEST_F(StaffPaste, ReplaceClearsWhatLiesUnderBothEndsIncluded)
{
    PasteTarget source;
    source.AddNote(0, 300, kPasteSecondLine);
    source.AddNote(0, 500, kPasteSecondLine);
    source.MarkChords(0);
    const CMemoryScoreClipboard clipboard = copyMarked(source);
    const std::vector<PasteTarget::Chord> copied = source.Chords(0);
    const int width = copied.back().left - copied.front().left;

    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Paste Replace" : "Paste");
        PasteTarget target;
        // A note inside the pasted range and one beyond it.
        target.AddNote(0, 400 + width / 2, kPasteSecondLine + 5);
        target.AddNote(0, 400 + width + 200, kPasteSecondLine + 5);
        const SPoint click = target.Point(0, 400, kPasteSecondLine);
        ASSERT_EQ(target.Paste(clipboard, click, replace), kDeletedStaffContent);
        const std::vector<PasteTarget::Chord> after = target.Chords(0);
        int kept = 0;
        for (const PasteTarget::Chord& chord : after)
            for (int head : chord.heads)
                kept += head == kPasteSecondLine + 5 ? 1 : 0;
        EXPECT_EQ(kept, replace ? 1 : 2);
        EXPECT_EQ(after.size(), replace ? 3u : 4u);
    }
}

namespace
{

// The measure numbers stored in the stave's barlines, in order.
std::vector<int> measureNumbers(PasteTarget& score, int stave)
{
    std::vector<int> numbers;
    EXPECT_TRUE(score.Select(kPasteWalk, stave));
    ForEachStaveRecord(*score.doc.GetScore(), kPasteWalk, [&](int, const std::uint8_t* record) {
        if (GetObjectType(record) == OT_BARL)
            numbers.push_back(BarlineView(record).m_nMeasure);
        return true;
    });
    ResetCursor(score.Context(), kPasteWalk);
    return numbers;
}

// The stave x of the middle of the first measure: between the system's
// opening barline and the next.
int firstMeasureX(PasteTarget& score)
{
    std::vector<int> barlines;
    EXPECT_TRUE(score.Select(kPasteWalk, 0));
    ForEachStaveRecord(*score.doc.GetScore(), kPasteWalk, [&](int, const std::uint8_t* record) {
        if (GetObjectType(record) == OT_BARL)
            barlines.push_back(BarlineView(record).m_Header.m_rcBox.left);
        return barlines.size() < 2;
    });
    ResetCursor(score.Context(), kPasteWalk);
    EXPECT_EQ(barlines.size(), 2u);
    return barlines.size() == 2 ? (barlines[0] + barlines[1]) / 2 : 0;
}

// A rest of the note value code (bit 7: a multi-measure rest of that many
// measures) in the first measure of stave 0.
void addRest(PasteTarget& score, std::uint8_t value)
{
    ASSERT_TRUE(score.Select(0, 0));
    NoteEntry entry;
    entry.m_bValue = value;
    entry.m_bNote = false;
    ASSERT_GE(InsertNoteAt(score.Context(), score.Point(0, firstMeasureX(score), kPasteSecondLine),
                           entry),
              0);
    ResetCursor(score.Context(), 0);
}

} // namespace

// Whole and multi-measure rests move whole measures: after their paste, or
// after Paste Replace clears one away, the part's measures are numbered
// again in every barline, as a score written that way numbers them.
TEST_F(StaffPaste, WholeRestsPastedOrClearedRenumberThePartsMeasures)
{
    constexpr std::uint8_t kWholeRest = 1;
    constexpr std::uint8_t kFourMeasureRest = 0x84;
    std::vector<int> plain;
    std::vector<int> withLongRest;
    {
        PasteTarget fresh;
        plain = measureNumbers(fresh, 0);
        ASSERT_GE(plain.size(), 2u);
        PasteTarget written;
        addRest(written, kFourMeasureRest);
        withLongRest = measureNumbers(written, 0);
        ASSERT_EQ(withLongRest.size(), plain.size());
        ASSERT_NE(withLongRest, plain) << "a four-measure rest counts four measures";
    }
    struct Row {
        const char* name;
        std::uint8_t pasted; // 0: a quarter note
        std::uint8_t already; // 0: nothing
        bool replace;
        const std::vector<int>& numbers;
    };
    const Row rows[] = {
        {"a whole rest", kWholeRest, 0, false, plain},
        {"a four-measure rest", kFourMeasureRest, 0, false, withLongRest},
        {"a note replacing a four-measure rest", 0, kFourMeasureRest, true, plain},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PasteTarget source;
        if (row.pasted != 0)
            addRest(source, row.pasted);
        else
            source.AddNote(0, firstMeasureX(source), kPasteSecondLine);
        source.MarkChords(0);
        const CMemoryScoreClipboard clipboard = copyMarked(source);

        PasteTarget target;
        int x = firstMeasureX(target);
        if (row.already != 0) {
            addRest(target, row.already);
            // Over the rest, which stands in the middle of its measure.
            x = target.Chords(0).at(0).left;
        }
        const SPoint click = target.Point(0, x, kPasteSecondLine);
        ASSERT_EQ(target.Paste(clipboard, click, row.replace), kDeletedStaffContent);
        EXPECT_EQ(measureNumbers(target, 0), row.numbers);
    }
}

namespace
{

// The ids of the stave's tie records, one entry a record.
std::vector<int> tieIds(PasteTarget& score)
{
    std::vector<int> ids;
    EXPECT_TRUE(score.Select(0, 0));
    ForEachStaveRecord(*score.doc.GetScore(), 0, [&](int, const std::uint8_t* record) {
        if (GetObjectType(record) == OT_TIEB || GetObjectType(record) == OT_TIE_END)
            ids.push_back(CurveView(record).m_wId);
        return true;
    });
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Ties the first note of the stave's first chord to the next one.
void tieFirstNote(PasteTarget& score)
{
    ASSERT_TRUE(score.Select(0, 0));
    StemWalk first;
    ASSERT_NE(first.Init(score.doc.GetScore(), 0, score.FirstOffset(OT_VRTE)), 0);
    while (first.m_nNote < 0)
        ASSERT_NE(first.Advance(), 0);
    StemWalk second;
    second.Init(score.doc.GetScore(), 0, 0);
    second.Reset();
    ASSERT_EQ(TieNotes(*score.doc.GetScore(), first, second, 0, nullptr, false), 1);
    ResetCursor(score.Context(), 0);
}

} // namespace

// A pasted tie takes an id no tie of its stave carries, even where the
// sum of its start point names one already there, so that removing it
// leaves the other.
TEST_F(StaffPaste, APastedTieNeverSharesAnIdWithAnotherTie)
{
    PasteTarget source;
    source.AddNote(0, 300, kPasteSecondLine);
    source.AddNote(0, 500, kPasteSecondLine);
    tieFirstNote(source);
    source.MarkChords(0);
    const CMemoryScoreClipboard clipboard = copyMarked(source);

    // Where the pasted tie's start lands, its id by its point alone.
    PasteTarget scratch;
    const SPoint click = scratch.Point(0, 1000, kPasteSecondLine);
    ASSERT_EQ(scratch.Paste(clipboard, click), kDeletedStaffContent);
    const std::vector<int> alone = tieIds(scratch);
    ASSERT_EQ(alone.size(), 2u);
    ASSERT_EQ(alone[0], alone[1]);

    // A tie already there carrying that very id.
    PasteTarget target;
    target.AddNote(0, 300, kPasteSecondLine + 2);
    target.AddNote(0, 500, kPasteSecondLine + 2);
    tieFirstNote(target);
    ASSERT_TRUE(target.Select(0, 0));
    ForEachStaveRecord(*target.doc.GetScore(), 0, [&](int, std::uint8_t* record) {
        if (GetObjectType(record) == OT_TIEB || GetObjectType(record) == OT_TIE_END)
            CurveView(record).m_wId = static_cast<std::uint16_t>(alone[0]);
        return true;
    });

    ASSERT_EQ(target.Paste(clipboard, click), kDeletedStaffContent);
    const std::vector<int> both = tieIds(target);
    ASSERT_EQ(both.size(), 4u);
    const int pasted = both[0] == alone[0] ? both[3] : both[0];
    EXPECT_NE(pasted, alone[0]);
    EXPECT_EQ(std::count(both.begin(), both.end(), pasted), 2);

    ASSERT_TRUE(target.Select(0, 0));
    EXPECT_EQ(RemoveTiePair(target.Context(), pasted), 1);
    EXPECT_EQ(tieIds(target), (std::vector<int>{alone[0], alone[0]})) << "the other tie stays";
}

namespace
{

// Marks the chords (with their stems and marks) from the `from`th to the
// `to`th, both included, and the stave.
void markChordsBetween(PasteTarget& score, int from, int to)
{
    ASSERT_TRUE(score.Select(kPasteWalk, 0));
    int chord = -1;
    ForEachStaveRecord(*score.doc.GetScore(), kPasteWalk, [&](int, std::uint8_t* record) {
        const int type = GetObjectType(record);
        chord += type == OT_VRTE;
        if (chord >= from && chord <= to && (type == OT_VRTE || type == OT_STEM || type == OT_DYNS))
            RecordHeaderOf(record).m_bFlags |= kObjSelected;
        return true;
    });
    GetStaveHeader(score.Context(), kPasteWalk)->m_abKept[0] |= kNodeSelected;
    ResetCursor(score.Context(), kPasteWalk);
}

// What must hold of a stave after any paste: every chord has a head and at
// most four stems, and every tie start has its end under the same id.
void expectWholeStave(PasteTarget& score)
{
    ASSERT_TRUE(score.Select(kPasteWalk, 0));
    std::vector<int> stems;
    std::vector<int> heads;
    std::vector<int> starts;
    std::vector<int> ends;
    ForEachStaveRecord(*score.doc.GetScore(), kPasteWalk, [&](int, const std::uint8_t* record) {
        switch (GetObjectType(record)) {
        case OT_VRTE:
            stems.push_back(0);
            heads.push_back(0);
            break;
        case OT_STEM:
            if (!stems.empty())
                ++stems.back();
            break;
        case OT_NOTE:
            if (!heads.empty())
                ++heads.back();
            break;
        case OT_TIEB:
            starts.push_back(CurveView(record).m_wId);
            break;
        case OT_TIE_END:
            ends.push_back(CurveView(record).m_wId);
            break;
        default:
            break;
        }
        return true;
    });
    ResetCursor(score.Context(), kPasteWalk);
    for (std::size_t n = 0; n < stems.size(); ++n) {
        EXPECT_GE(heads[n], 1) << "chord " << n;
        EXPECT_LE(stems[n], 4) << "chord " << n;
    }
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(starts, ends) << "every tie start has its end";
}

} // namespace

// Seeded rounds: a random range of a stave of random chords (its first two
// tied) pasted at a random point of another stave of random chords. The
// stave stays whole and one Undo gives its bytes back.
TEST_F(StaffPaste, RandomRangesPastedKeepTheStaveWholeAndUndoGivesItBack)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto draw = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        // Chords 100 units apart from x 300, some of two notes; the first
        // two of one pitch, so that a tie joins them.
        const auto fill = [&](PasteTarget& score, int chords) {
            const int first = kPasteSecondLine + draw(-4, 4);
            for (int n = 0; n < chords; ++n) {
                const int x = 300 + 100 * n;
                score.AddNote(0, x, n < 2 ? first : kPasteSecondLine + draw(-5, 5));
                if (n >= 2 && draw(0, 2) == 0)
                    score.AddNote(0, x, kPasteSecondLine + draw(-5, 5));
            }
        };
        PasteTarget source;
        const int chords = draw(3, 8);
        fill(source, chords);
        tieFirstNote(source);
        const int from = draw(0, chords - 1);
        markChordsBetween(source, from, draw(from, chords - 1));
        const CMemoryScoreClipboard clipboard = copyMarked(source);

        PasteTarget target;
        fill(target, draw(0, 6));
        expectWholeStave(target);
        target.Baseline();
        const std::vector<std::uint8_t> before = target.StaveBytes(0);
        const SPoint click = target.Point(0, 300 + 50 * draw(0, 24), kPasteSecondLine);
        ASSERT_EQ(target.Paste(clipboard, click, draw(0, 1) == 1), kDeletedStaffContent);
        expectWholeStave(target);

        ScoreContext* active = nullptr;
        ASSERT_NE(Undo(target.doc.GetHeader(), &active), 0);
        target.doc.GetScore()->AttachContext(active);
        EXPECT_EQ(target.StaveBytes(0), before);
        EXPECT_EQ(CanUndo(target.doc.GetHeader()), 0) << "the paste was one step";
    }
}

// Into a stave twice as high as the copied one every y offset doubles: a
// trill 100 units over the stave comes out 200 units over it, while the
// notes keep their staff positions.
TEST_F(StaffPaste, IntoAStaveTwiceAsHighEveryOffsetDoubles)
{
    // The marking type of a trill.
    constexpr int kTrillType = 21;
    PasteTarget source;
    source.AddNote(0, 400, kPasteSecondLine + 5);
    source.AddNote(0, 600, kPasteSecondLine - 3);
    const SRect sourceStave = source.Stave(0);
    ASSERT_TRUE(source.Select(0, 0));
    const auto over = static_cast<std::int16_t>(sourceStave.top - 100);
    ASSERT_GE(AddMarking(source.Context(),
                         SRect{static_cast<std::int16_t>(sourceStave.left + 380), over,
                               static_cast<std::int16_t>(sourceStave.left + 620),
                               static_cast<std::int16_t>(over + 40)},
                         kTrillType, 1, false, false, false),
              0);
    ResetCursor(source.Context(), 0);
    source.MarkChords(0);
    ASSERT_TRUE(source.Select(kPasteWalk, 0));
    ForEachStaveRecord(*source.doc.GetScore(), kPasteWalk, [](int, std::uint8_t* record) {
        if (GetObjectType(record) == OT_TRIL || GetObjectType(record) == OT_TRIL_END)
            RecordHeaderOf(record).m_bFlags |= kObjSelected;
        return true;
    });
    ResetCursor(source.Context(), kPasteWalk);
    const CMemoryScoreClipboard clipboard = copyMarked(source);
    const std::vector<PasteTarget::Chord> copied = source.Chords(0);
    ASSERT_EQ(copied.size(), 2u);
    // The trill's box, kept from the stave's top.
    const auto trillBox = [](PasteTarget& score) {
        EXPECT_TRUE(score.Select(kPasteWalk, 0));
        SRect box{};
        ForEachStaveRecord(*score.doc.GetScore(), kPasteWalk, [&](int, const std::uint8_t* record) {
            if (GetObjectType(record) != OT_TRIL)
                return true;
            box = LineView(record).m_Header.m_rcBox;
            return false;
        });
        ResetCursor(score.Context(), kPasteWalk);
        return box;
    };
    const SRect copiedTrill = trillBox(source);
    ASSERT_LT(copiedTrill.top, 0) << "over the stave";

    PasteTarget target;
    ASSERT_TRUE(target.Select(kPasteWalk, 0));
    SRect& stave = *GetStaveRect(target.Context(), kPasteWalk);
    stave.top =
        static_cast<std::int16_t>(stave.bottom - 2 * (sourceStave.bottom - sourceStave.top));
    ResetCursor(target.Context(), kPasteWalk);
    const SPoint click = target.Point(0, 600, kPasteSecondLine);
    ASSERT_EQ(target.Paste(clipboard, click), kDeletedStaffContent);

    const std::vector<PasteTarget::Chord> pasted = target.Chords(0);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[0].heads, copied[0].heads);
    EXPECT_EQ(pasted[1].heads, copied[1].heads);
    const SRect trill = trillBox(target);
    EXPECT_NEAR(trill.top, 2 * copiedTrill.top, 1);
    EXPECT_NEAR(trill.bottom, 2 * copiedTrill.bottom, 1);
}

namespace
{

// The text records of the stave: each one's words and its style.
std::vector<std::pair<std::string, TextStyle>> staveTexts(CEMFDoc& doc, int stave)
{
    std::vector<std::pair<std::string, TextStyle>> texts;
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, kPasteWalk);
    EXPECT_TRUE(SelectScorePart(context, kPasteWalk, 0) && SelectPage(context, kPasteWalk, 0) &&
                SelectSystem(context, kPasteWalk, 0) && SelectStave(context, kPasteWalk, stave));
    ForEachStaveRecord(*doc.GetScore(), kPasteWalk, [&](int at, const std::uint8_t* record) {
        if (GetObjectType(record) != OT_TEXT)
            return true;
        const CTextCursor text(doc.GetScore(), kPasteWalk, at);
        const TextStyle* style = text.GetTextFont();
        EXPECT_NE(style, nullptr);
        texts.emplace_back(text.GetText(), style != nullptr ? *style : TextStyle{});
        return true;
    });
    ResetCursor(context, kPasteWalk);
    return texts;
}

} // namespace

// A stave the independent fixture writer made (its text "Hello" in the
// file's own "Title" style, a dynamics mark, a pedal line, a chord of marker
// bytes), copied whole and pasted into a new score: the text keeps its words
// and the style the file gave it, through the style table at the block's
// head, past a chord that cannot go in.
TEST_F(StaffPaste, AFixtureStavesTextKeepsTheFilesStyle)
{
    const TempFolder written;
    const std::string command = std::string(ORVANTA_PYTHON) + " " + ORVANTA_VOV_FIXTURE_WRITER +
                                " write " + written.path;
    ASSERT_EQ(std::system(command.c_str()), 0);
    ReadTarget source;
    ASSERT_EQ(source.Read(ReadFileBytes(written.path + "/v298.vov")), VovError::None);
    const std::vector<std::pair<std::string, TextStyle>> copied = staveTexts(source.doc, 0);
    ASSERT_EQ(copied.size(), 1u);
    ASSERT_EQ(copied[0].first, "Hello");
    ASSERT_STREQ(copied[0].second.m_szName, "Title");
    {
        ScoreContext* context = source.doc.GetScore()->GetContext();
        ResetCursor(context, kPasteWalk);
        ASSERT_TRUE(SelectScorePart(context, kPasteWalk, 0) && SelectPage(context, kPasteWalk, 0) &&
                    SelectSystem(context, kPasteWalk, 0) && SelectStave(context, kPasteWalk, 0));
        ForEachStaveRecord(*source.doc.GetScore(), kPasteWalk, [](int, std::uint8_t* record) {
            const int type = GetObjectType(record);
            if (type != OT_SBEG && type != OT_SEND && type != OT_CLEF)
                RecordHeaderOf(record).m_bFlags |= kObjSelected;
            return true;
        });
        GetStaveHeader(context, kPasteWalk)->m_abKept[0] |= kNodeSelected;
        ResetCursor(context, kPasteWalk);
    }
    CMemoryScoreClipboard clipboard;
    ASSERT_GT(CopySelectionToClipboard(source.doc.GetHeader(), clipboard), 0);

    PasteTarget target;
    const SPoint click = target.Point(0, 400, kPasteSecondLine);
    ASSERT_EQ(target.Paste(clipboard, click), kDeletedStaffContent);
    const std::vector<std::pair<std::string, TextStyle>> pasted = staveTexts(target.doc, 0);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].first, "Hello");
    EXPECT_EQ(std::memcmp(&pasted[0].second, &copied[0].second, sizeof(TextStyle)), 0)
        << "pasted in style " << pasted[0].second.m_szName;
    // The file's stem holds marker bytes, no note value the stave takes: its
    // insertion fails and is skipped, and the paste goes on to the text.
    EXPECT_TRUE(target.Chords(0).empty());
}
