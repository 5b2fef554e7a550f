// The program's drag records driven through the score view on Qt's
// offscreen platform: a press, moves and a release on the view's window in
// Change mode reach CProgramViewEdits as the program installs it, and the
// score's records say what the drag did. A marked drag moves every marked
// note by the whole staff positions of the pointer, in one undoable edit;
// a drag brought back to its pitch and a right-button drag change nothing
// and leave no undo step. A rubber band reaches the span tools as dragged.

#include "view_mouse_fixture.h"

#include "support/stave_stream_fixture.h"

#include "app/program_view_edits.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/score_document.h"
#include "app/score_view.h"
#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editing/header_drags.h"
#include "store/page_format.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"
#include "view/ui/view_edit_seams.h"

#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace view_drags_ui
{
namespace
{

using view_test::MouseWindow;

// The program's seams installed for as long as it lives; a view made
// meanwhile makes its drag records through them.
class ProgramSeams
{
public:
    ProgramSeams() : m_pPrevious(SetViewEditSeams(&m_Seams)) {}
    ~ProgramSeams() { SetViewEditSeams(m_pPrevious); }
    ProgramSeams(const ProgramSeams&) = delete;
    ProgramSeams& operator=(const ProgramSeams&) = delete;
private:
    CProgramViewEdits m_Seams;
    IViewEditSeams* m_pPrevious;
};

// The drags happen on the second system: in Change mode's note sub-mode a
// press in the title block above the first takes the title.
constexpr int kSystem = 1;

// The staff position of the first note of each chord of the stave.
std::vector<int> NotePositions(MouseWindow& window)
{
    std::vector<int> positions;
    window.SelectStave(kSystem, 0);
    const std::uint8_t* stream = GetObjectStream(window.Score().GetContext(), 0);
    const int used = window.Score().GetStaveHeader(0)->m_nUsed;
    for (int at = 0; at + 8 <= used && RecordSizeOf(stream + at) >= 8;
         at += RecordSizeOf(stream + at))
        if (HasTag(stream + at, "not~"))
            positions.push_back(NoteView(stream + at).m_bPosition);
    return positions;
}

// The stave's bytes without the records' marks, which the journal does
// not keep (an undone or rolled-back edit leaves them cleared).
std::vector<std::uint8_t> UnmarkedBytes(MouseWindow& window)
{
    window.SelectStave(kSystem, 0);
    std::vector<std::uint8_t> bytes = window.StaveBytes();
    for (std::size_t at = 0; at + 8 <= bytes.size() && bytes[at + 4] >= 8; at += bytes[at + 4])
        bytes[at + 5] &= static_cast<std::uint8_t>(~kObjSelected);
    return bytes;
}

// Two quarter chords on the stave, laid out as entered notes are: one on
// position 130 at x 700, one on 132 at x 900; their offsets.
std::pair<int, int> TwoChords(MouseWindow& window)
{
    CScore& score = window.Score();
    window.SelectStave(kSystem, 0);
    StaveWriter writer(score.GetContext(), 0);
    const int first = writer.Chord(700, {StemWithNotes({130})});
    const int second = writer.Chord(900, {StemWithNotes({132})});
    for (const int chord : {first, second})
        EXPECT_GE(score.LayoutNoteColumn(chord, 4, 0, 0), 0);
    return {first, second};
}

// The offset of a chord's first stem; cursor 0 is left on the stave.
int StemOf(MouseWindow& window, int chord)
{
    window.SelectStave(kSystem, 0);
    return chord + RecordSizeOf(GetObjectStream(window.Score().GetContext(), 0) + chord);
}

// Marks a chord and its stem, and their stave, system and page, as a
// rubber band leaves them; cursor 0 is left on the stave.
void MarkChord(MouseWindow& window, int chord)
{
    ScoreContext* context = window.Score().GetContext();
    const int stem = StemOf(window, chord);
    GetObjectStream(context, 0)[chord + 5] |= kObjSelected;
    GetObjectStream(context, 0)[stem + 5] |= kObjSelected;
    ScoreCursor* cursor = GetScoreCursor(context, 0);
    cursor->m_pStave[0] |= kNodeSelected;
    cursor->m_pSystem->m_abKept[0] |= kHoldsSelection;
    cursor->m_pPage->m_abKept[0] |= kHoldsSelection;
}

// The client point in the middle of a chord's first stem.
QPoint StemCentre(MouseWindow& window, int chord)
{
    const int stem = StemOf(window, chord);
    const SRect box =
        reinterpret_cast<const VovObject*>(GetObjectStream(window.Score().GetContext(), 0) + stem)
            ->m_rcBox;
    const SPoint origin = window.Score().GetStaveOrigin(0);
    return window.Client({static_cast<std::int16_t>(origin.x + (box.left + box.right) / 2),
                          static_cast<std::int16_t>(origin.y + (box.top + box.bottom) / 2)});
}

// The title block of the window's score made draggable (its title shown)
// with no undo step yet; the client point in the block's middle.
QPoint ShowTitleBlock(MouseWindow& window)
{
    CScore& score = window.Score();
    ScoreContext* context = score.GetContext();
    std::snprintf(context->m_szTitle, sizeof context->m_szTitle, "%s", "Sonata");
    window.SelectStave(kSystem, 0);
    GetScoreCursor(context, 0)->m_pScorePart->m_bHeaderVisibility |= 0x01;
    InitUndoBaseline(score.GetHeader());
    const PageFormat* format = GetEffectivePageFormat(context, 0);
    const int top = static_cast<std::int16_t>(GetScoreCursor(context, 0)->m_pScorePart->m_wWord);
    return window.Client({static_cast<std::int16_t>(format != nullptr ? format->Width() / 2 : 0),
                          static_cast<std::int16_t>(top + kTitleBlockHeight / 2)});
}

// The header top of the title block of the window's score.
int TitleTop(MouseWindow& window)
{
    return static_cast<std::int16_t>(
        GetScoreCursor(window.Score().GetContext(), 0)->m_pScorePart->m_wWord);
}

// Whether an edit of the score is open (begun and not yet recorded).
bool EditOpen(MouseWindow& window)
{
    return window.Score().m_nPendingEdit != 0;
}

TEST(ViewDrags, AMarkedDragThroughTheViewMovesTheMarkedNotesInOneEdit)
{
    // The view's staves are 100 units high: a staff position is 12.5
    // units, 6.25 pixels at 50 %.
    struct Row {
        const char* name;
        Qt::MouseButton button;
        std::vector<int> moves; // pixels down from the press, in order
        int delta;              // staff positions the marked notes rose
        bool modified;          // the view marks the document modified
    };
    // The view marks the document modified after every marked drag, also
    // one that the record rolled back.
    const Row rows[] = {
        {"three positions up", Qt::LeftButton, {-7, -13, -19}, 3, true},
        {"two positions down", Qt::LeftButton, {6, 13}, -2, true},
        {"up and back to its pitch", Qt::LeftButton, {-13, -19, 0}, 0, true},
        {"the right button drags nothing", Qt::RightButton, {-19}, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramSeams seams;
        MouseWindow window;
        CScore& score = window.Score();
        const int marked = TwoChords(window).first;
        MarkChord(window, marked);
        InitUndoBaseline(score.GetHeader());
        const std::vector<int> before = NotePositions(window);
        ASSERT_EQ(before, (std::vector<int>{130, 132}));
        const std::vector<std::uint8_t> bytes = UnmarkedBytes(window);

        // Change mode with its note sub-mode, in which marked notes drag.
        TheEditorState().SetModeWord(kModeChange | kModeEditShapeKeys);
        const QPoint grab = StemCentre(window, marked);
        window.Press(grab, row.button);
        for (const int dy : row.moves)
            window.Move(grab + QPoint(0, dy));
        window.Release(grab + QPoint(0, row.moves.back()));

        const std::vector<int> after = NotePositions(window);
        EXPECT_EQ(after, (std::vector<int>{130 + row.delta, 132})) << "only the marked note moves";
        EXPECT_EQ(window.drawing.doc.IsModified(), row.modified);
        EXPECT_EQ(UnmarkedBytes(window) == bytes, row.delta == 0);
        if (row.delta != 0) {
            EXPECT_EQ(Undo(score.GetHeader(), nullptr), UA_SYSTEM_GROUP) << "one edit of the system";
            EXPECT_EQ(UnmarkedBytes(window), bytes) << "one undo gives the stave back";
        }
        EXPECT_EQ(Undo(score.GetHeader(), nullptr), 0) << "no further undo step";
    }
}

// With the marking key held, a span tool's clicks mark the notes under
// them: the first click marks its stem, the second one in the same staff
// inserts the tool over the marked chords (here a slur) and clears the
// marks again.
TEST(ViewDrags, TheMarkingKeyAndTwoClicksPutASlurOverTheClickedNotes)
{
    constexpr int kLegato = 16436;
    const ProgramSeams seams;
    MouseWindow window;
    const auto [first, second] = TwoChords(window);
    const auto slurs = [&] {
        window.SelectStave(kSystem, 0);
        int count = 0;
        const std::vector<std::uint8_t> bytes = window.StaveBytes();
        for (std::size_t at = 0; at + 8 <= bytes.size() && bytes[at + 4] >= 8; at += bytes[at + 4])
            count += std::memcmp(bytes.data() + at, "slur", 4) == 0 ? 1 : 0;
        return count;
    };
    const QPoint at[] = {StemCentre(window, first), StemCentre(window, second)};
    CEditorState& editor = TheEditorState();
    editor.SelectTool(kLegato);
    editor.SetModeWord(kModeInsert);
    QTest::keyPress(window.view.get(), Qt::Key_M);
    window.Click(at[0]);
    EXPECT_NE(GetObjectStream(window.Score().GetContext(), 0)[StemOf(window, first) + 5] &
                  kObjSelected,
              0)
        << "the first click marks its stem";
    EXPECT_EQ(slurs(), 0);
    window.Click(at[1]);
    QTest::keyRelease(window.view.get(), Qt::Key_M);
    EXPECT_EQ(slurs(), 1) << "the second click puts the slur over both";
    window.SelectStave(kSystem, 0);
    const std::vector<std::uint8_t> bytes = window.StaveBytes();
    for (std::size_t at = 0; at + 8 <= bytes.size() && bytes[at + 4] >= 8; at += bytes[at + 4])
        if (std::memcmp(bytes.data() + at, "stem", 4) == 0) {
            EXPECT_EQ(bytes[at + 5] & kObjSelected, 0) << "the marks are cleared again";
        }
    EXPECT_TRUE(window.drawing.doc.IsModified());
    editor.ClearToolChecks(true);
}

// The title block dragged through the view in Change mode's note sub-mode:
// its header top follows the pointer in document units and stays on the
// page, as a journaled edit that Undo and Redo take back and forth; a press
// beside it takes nothing.
TEST(ViewDrags, TheTitleBlockDraggedThroughTheViewStaysOnThePage)
{
    constexpr int kKeep = -1; // the top as it was
    struct Row {
        const char* name;
        int pressBelow; // pixels below the block's middle
        int dy;         // pixels
        int top;        // the header top afterwards, kKeep: unchanged
    };
    const Row rows[] = {
        {"down 30 pixels", 0, 30, 60 /* more than before, in units at 50 % */},
        {"far above the page", 0, -2000, 0},
        {"a press below the block", 200, 30, kKeep},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramSeams seams;
        MouseWindow window;
        CScore& score = window.Score();
        ScoreContext* context = score.GetContext();
        std::snprintf(context->m_szTitle, sizeof context->m_szTitle, "%s", "Sonata");
        window.SelectStave(kSystem, 0);
        ScorePart* part = GetScoreCursor(context, 0)->m_pScorePart;
        part->m_bHeaderVisibility |= 0x01;
        InitUndoBaseline(score.GetHeader());
        const int before = static_cast<std::int16_t>(part->m_wWord);
        const PageFormat* format = GetEffectivePageFormat(context, 0);
        ASSERT_NE(format, nullptr);
        const QPoint grab =
            window.Client({static_cast<std::int16_t>(format->Width() / 2),
                           static_cast<std::int16_t>(before + kTitleBlockHeight / 2)}) +
            QPoint(0, row.pressBelow);
        TheEditorState().SetModeWord(kModeChange | kModeEditShapeKeys);
        window.Press(grab);
        window.Move(grab + QPoint(0, row.dy / 2));
        window.Move(grab + QPoint(0, row.dy));
        window.Release(grab + QPoint(0, row.dy));
        const int after = static_cast<std::int16_t>(part->m_wWord);
        if (row.top == kKeep) {
            EXPECT_EQ(after, before);
            EXPECT_FALSE(window.drawing.doc.IsModified());
            EXPECT_EQ(Undo(score.GetHeader(), nullptr), 0);
            continue;
        }
        EXPECT_EQ(after, row.top == 0 ? 0 : before + row.top);
        EXPECT_TRUE(window.drawing.doc.IsModified());
        EXPECT_NE(CanUndo(score.GetHeader()), 0) << "the drag is a step of the journal";
        // The step holds the header top: Undo puts the block back where it
        // was, Redo where it was dragged.
        EXPECT_EQ(Undo(score.GetHeader(), nullptr), UA_SCORE);
        EXPECT_EQ(static_cast<std::int16_t>(part->m_wWord), before);
        EXPECT_EQ(Redo(score.GetHeader(), nullptr), UA_SCORE);
        EXPECT_EQ(static_cast<std::int16_t>(part->m_wWord), after);
    }
}

// A rubber band dragged with a span tool reaches the tool as it was
// dragged: a downward drag gives an arpeggio (over a chord of two notes)
// its arrow, puts a tuplet's bracket and a hairpin above the two chords and
// curves a slur over them; the same band dragged upward gives a plain
// arpeggio and puts the others below. The view once ordered the band's
// edges first, so every drag came through as a downward one.
TEST(ViewDrags, ARubberBandKeepsItsDirectionForTheSpanTools)
{
    // What a row's record says about its side or style.
    enum class Reads { ArpeggioStyle, TupletBelow, BelowTheChord };
    struct Row {
        const char* name;
        int tool;
        const char* tag; // the record the tool makes
        Reads reads;
        bool downward;
        int expected; // the style, or 1 for below and 0 for above
    };
    constexpr int kArpeggio = 16556;
    constexpr int kTriplet = 16499;
    constexpr int kLegato = 16436;
    constexpr int kCrescendo = 16504;
    const Row rows[] = {
        {"arpeggio dragged down: the arrow", kArpeggio, "arpg", Reads::ArpeggioStyle, true, 1},
        {"arpeggio dragged up: plain", kArpeggio, "arpg", Reads::ArpeggioStyle, false, 0},
        {"triplet dragged down: above", kTriplet, "tupl", Reads::TupletBelow, true, 0},
        {"triplet dragged up: below", kTriplet, "tupl", Reads::TupletBelow, false, 1},
        {"slur dragged down: above", kLegato, "slur", Reads::BelowTheChord, true, 0},
        {"slur dragged up: below", kLegato, "slur", Reads::BelowTheChord, false, 1},
        {"hairpin dragged down: above", kCrescendo, "dyna", Reads::BelowTheChord, true, 0},
        {"hairpin dragged up: below", kCrescendo, "dyna", Reads::BelowTheChord, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramSeams seams;
        MouseWindow window;
        // An arpeggio stands before one chord of more than one note; the
        // other tools span the two chords.
        int first = 0;
        int last = 0;
        if (row.tool == kArpeggio) {
            window.SelectStave(kSystem, 0);
            StaveWriter writer(window.Score().GetContext(), 0);
            first = last = writer.Chord(700, {StemWithNotes({128, 132})});
            EXPECT_GE(window.Score().LayoutNoteColumn(first, 4, 0, 0), 0);
        } else {
            std::tie(first, last) = TwoChords(window);
        }
        InitUndoBaseline(window.Score().GetHeader());
        // A band from left of the first stem to right of the last, from
        // above the stems to below them (or the other way up).
        const QPoint a = StemCentre(window, first);
        const QPoint b = StemCentre(window, last);
        const int above = std::min(a.y(), b.y()) - 30;
        const int below = std::max(a.y(), b.y()) + 30;
        const QPoint press(a.x() - 15, row.downward ? above : below);
        const QPoint release(b.x() + 15, row.downward ? below : above);
        CEditorState& editor = TheEditorState();
        editor.SelectTool(row.tool);
        editor.SetModeWord(kModeInsert);
        window.Press(press);
        window.Move((press + release) / 2);
        window.Move(release);
        window.Release(release);
        editor.ClearToolChecks(true);

        window.SelectStave(kSystem, 0);
        const int offset = window.Find(row.tag);
        ASSERT_GE(offset, 0) << "the tool made its record";
        std::uint8_t* record = GetObjectStream(window.Score().GetContext(), 0) + offset;
        LRect box{};
        LRect chord{};
        window.Find(row.tag, &box);
        window.Find("vrte", &chord);
        int got = -1;
        switch (row.reads) {
        case Reads::ArpeggioStyle:
            got = ArpeggioView(record).m_bStyle;
            break;
        case Reads::TupletBelow:
            got = (TupletView(record).m_bLevel & 0x80) != 0 ? 1 : 0;
            break;
        case Reads::BelowTheChord:
            // Page coordinates: below the chord's middle is further down.
            got = box.top + box.bottom > chord.top + chord.bottom ? 1 : 0;
            break;
        }
        EXPECT_EQ(got, row.expected);
        EXPECT_TRUE(window.drawing.doc.IsModified());
        EXPECT_NE(CanUndo(window.Score().GetHeader()), 0) << "the insert is a step of the journal";
    }
}

// A drag whose window closes before its release ends with the window, on
// the score the window showed, as the release would have ended it: the
// edit its press opened is recorded once and none stays open. The drag
// records once outlived every window; the edit of such a drag stayed open
// and the next press anywhere reached a score that might be gone.
TEST(ViewDrags, AWindowClosedBeforeTheReleaseEndsItsDragOnce)
{
    struct Row {
        const char* name;
        bool marked;    // the marked notes, else the title block
        int dy;         // pixels moved before the window closes
        int undoKind;   // the one step it leaves
    };
    const Row rows[] = {
        {"the title block", false, 30, UA_SCORE},
        {"marked notes, two positions up", true, -13, UA_SYSTEM_GROUP},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramSeams seams;
        MouseWindow window;
        CScore& score = window.Score();
        QPoint grab = ShowTitleBlock(window);
        const int top = TitleTop(window);
        if (row.marked) {
            const int chord = TwoChords(window).first;
            MarkChord(window, chord);
            InitUndoBaseline(score.GetHeader());
            grab = StemCentre(window, chord);
        }
        TheEditorState().SetModeWord(kModeChange | kModeEditShapeKeys);
        window.Press(grab);
        window.Move(grab + QPoint(0, row.dy));
        ASSERT_TRUE(EditOpen(window)) << "the press opened the drag's edit";

        window.view.reset();
        EXPECT_FALSE(EditOpen(window)) << "no edit stays open";
        if (row.marked) {
            EXPECT_EQ(NotePositions(window), (std::vector<int>{132, 132}))
                << "the notes moved for good";
        } else {
            EXPECT_EQ(TitleTop(window), top + 2 * row.dy) << "the block stays where it was dragged";
        }
        EXPECT_EQ(Undo(score.GetHeader(), nullptr), row.undoKind) << "one step";
        EXPECT_EQ(Undo(score.GetHeader(), nullptr), 0) << "and no other";
        if (row.marked) {
            EXPECT_EQ(NotePositions(window), (std::vector<int>{130, 132}));
        } else {
            EXPECT_EQ(TitleTop(window), top);
        }
    }
}

// Two score windows keep drags of their own: a click in the second while
// the first drags its title block neither ends nor takes that drag, whose
// release then makes its one step on its own score. With one record shared
// by every window, the click took the record and the first score was left
// with its edit open and no step.
TEST(ViewDrags, TwoWindowsKeepDragsOfTheirOwn)
{
    const ProgramSeams seams;
    MouseWindow first;
    MouseWindow second;
    const QPoint firstGrab = ShowTitleBlock(first);
    const QPoint secondGrab = ShowTitleBlock(second);
    const int firstTop = TitleTop(first);
    const int secondTop = TitleTop(second);
    TheEditorState().SetModeWord(kModeChange | kModeEditShapeKeys);

    first.Press(firstGrab);
    first.Move(firstGrab + QPoint(0, 20));
    second.Click(secondGrab);
    EXPECT_FALSE(EditOpen(second)) << "the click in the second window changed nothing";
    EXPECT_EQ(TitleTop(second), secondTop);
    EXPECT_EQ(Undo(second.Score().GetHeader(), nullptr), 0);
    ASSERT_TRUE(EditOpen(first)) << "the first window still drags";

    first.Move(firstGrab + QPoint(0, 30));
    first.Release(firstGrab + QPoint(0, 30));
    EXPECT_FALSE(EditOpen(first));
    EXPECT_EQ(TitleTop(first), firstTop + 60);
    EXPECT_TRUE(first.drawing.doc.IsModified());
    EXPECT_EQ(Undo(first.Score().GetHeader(), nullptr), UA_SCORE);
    EXPECT_EQ(TitleTop(first), firstTop);
}

// A release that went to another window (a move comes with no button
// held) ends the drag there, once: later moves no longer move the block.
TEST(ViewDrags, ADragWhoseReleaseWentElsewhereEndsAtTheNextMove)
{
    const ProgramSeams seams;
    MouseWindow window;
    const QPoint grab = ShowTitleBlock(window);
    const int top = TitleTop(window);
    TheEditorState().SetModeWord(kModeChange | kModeEditShapeKeys);
    window.Press(grab);
    window.Move(grab + QPoint(0, 30));
    window.m_held = Qt::NoButton;
    window.Move(grab + QPoint(0, 40));
    EXPECT_FALSE(EditOpen(window)) << "the drag ended";
    window.Move(grab + QPoint(0, 90));
    EXPECT_EQ(TitleTop(window), top + 60) << "where the last move with the button left it";
    EXPECT_TRUE(window.drawing.doc.IsModified());
    EXPECT_EQ(Undo(window.Score().GetHeader(), nullptr), UA_SCORE);
    EXPECT_EQ(Undo(window.Score().GetHeader(), nullptr), 0) << "one step";
    EXPECT_EQ(TitleTop(window), top);
}

// A score document closed while its window drags: the windows let go of
// the score before the document's score goes, so the drag ends on a whole
// score (under AddressSanitizer a drag ended after it reads freed memory).
TEST(ViewDrags, ADocumentClosedMidDragEndsTheDragBeforeItsScore)
{
    const ProgramSeams seams;
    CDocTemplate docTemplate{kDocKindScore, 0, {}, {}, 0};
    std::uint32_t modes = 0;
    auto document = std::make_unique<CScoreDocument>(
        docTemplate, ScoreDocumentContext{&modes, nullptr, nullptr, nullptr});
    ASSERT_TRUE(document->GetModel().CreateScore());
    CScore& score = *document->GetModel().GetScore();
    NewScoreSettings settings = PageSettings(kSystemTypeSolo, 2, 3);
    ASSERT_EQ(score.CreateNewScore(settings), 1);
    ScoreContext* context = score.GetContext();
    std::snprintf(context->m_szTitle, sizeof context->m_szTitle, "%s", "Sonata");
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, 0);
    GetScoreCursor(context, 0)->m_pScorePart->m_bHeaderVisibility |= 0x01;
    const int top = static_cast<std::int16_t>(GetScoreCursor(context, 0)->m_pScorePart->m_wWord);
    const PageFormat* format = GetEffectivePageFormat(context, 0);
    ASSERT_NE(format, nullptr);

    auto view = std::make_unique<CScoreView>(*document, &modes);
    view->resize(900, 700);
    view->show();
    CEMFView& window = *view->Window();
    window.SetZoom(view_test::kZoom50);
    window.OnUpdate(0);
    const SPoint scaled = window.PageView().Ratio().ScalePoint(
        static_cast<std::int16_t>(format->Width() / 2),
        static_cast<std::int16_t>(top + kTitleBlockHeight / 2));
    const SPoint pos = window.PageView().Scroll().PixelPos();
    const QPoint grab(scaled.x - pos.x, scaled.y - pos.y);
    TheEditorState().SetModeWord(kModeChange | kModeEditShapeKeys);
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, window.viewport()->mapToGlobal(at), Qt::LeftButton, held, {});
        QCoreApplication::sendEvent(window.viewport(), &event);
    };
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(0, 30), Qt::LeftButton);
    ASSERT_NE(score.m_nPendingEdit, 0) << "the drag is under way";

    document.reset();
    EXPECT_EQ(view->Window(), nullptr) << "the window went with the document";
    view.reset();
    TheEditorState().SetModeWord(kModeInsert);
}

} // namespace
} // namespace view_drags_ui
