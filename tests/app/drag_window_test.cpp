// Dragging in the real program on an X display of the test's own: in
// Select mode ("O") a band marks two tied notes, and one of them, Shift
// held, is dragged up three half spaces; with Shift held the title block
// of the titled score is dragged down 60 pixels; Ctrl+Z takes the title
// drag back and Ctrl+Y makes it again, Ctrl+S saving after each. The saved
// header top is first where it was, then grew by 60 pixels in document
// units; both notes rose three staff positions and are tied again. The
// program ended mid-drag exits cleanly. The screenshots drag_*.png show the
// steps.

#include "dialogs/new_doc_dialog.h"
#include "editops/note_insertion.h"
#include "folder_watch.h"
#include "layout/tie_notes.h"
#include "program_window.h"
#include "score_window.h"
#include "score_files.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stem_walks.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace drag_window
{
namespace
{

constexpr int kTitleTop = 100;
constexpr int kTitleDragPixels = 60;
// The tied notes: page x of the two chords, both on this staff position.
constexpr int kFirstNoteX = 900;
constexpr int kSecondNoteX = 1300;
constexpr int kPosition = 130;
constexpr int kRise = 3;

struct SavedStaff {
    int headerTop = 0;
    std::vector<int> heads;      // staff positions in stream order
    std::vector<int> stemLefts;  // page x of each stem box's left
    std::vector<std::string> ties;
    std::vector<int> tupletLevels; // byte 29 of each "tupl"
};

SavedStaff ReadSaved(const std::string& path)
{
    SavedStaff saved;
    CEMFDoc doc;
    if (!ReadTestScore(path, doc))
        return saved;
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    if (SelectScorePart(context, 3, 0) == 0 || SelectPage(context, 3, 0) == 0 ||
        SelectSystem(context, 3, 0) == 0 || SelectStave(context, 3, 0) == 0)
        return saved;
    saved.headerTop = static_cast<std::int16_t>(GetScoreCursor(context, 3)->m_pScorePart->m_wWord);
    const int left = GetStaveRect(context, 3)->left;
    for (const std::uint8_t* record = FirstObject(context, 3); record != nullptr;
         record = NextObject(context, 3)) {
        const int type = GetObjectType(record);
        if (type == OT_NOTE)
            saved.heads.push_back(NoteView(record).m_bPosition);
        else if (type == OT_STEM)
            saved.stemLefts.push_back(left + StemView(record).m_Header.m_rcBox.left);
        else if (type == OT_TIEB || type == OT_TIE_END)
            saved.ties.emplace_back(RecordHeaderOf(record).m_szTag, 4);
        else if (type == OT_TUPL)
            saved.tupletLevels.push_back(TupletView(record).m_bLevel);
    }
    ResetCursor(context, 3);
    return saved;
}

// A titled new score whose first staff holds two quarters on one staff
// position, tied; its first staff's rectangle in `staff`.
void WriteTiedNotes(const std::string& path, SRect& staff)
{
    CEMFDoc doc;
    NewScoreSettings record = StoredNewDocumentRecord();
    ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
    CScore& score = *doc.GetScore();
    ScoreContext* context = score.GetContext();
    std::snprintf(context->m_szTitle, sizeof context->m_szTitle, "Drag Sonata");
    ResetCursor(context, 0);
    ASSERT_TRUE(SelectScorePart(context, 0, 0) && SelectPage(context, 0, 0) &&
                SelectSystem(context, 0, 0) && SelectStave(context, 0, 0));
    ScorePart* part = GetScoreCursor(context, 0)->m_pScorePart;
    part->m_bHeaderVisibility |= 1;
    part->m_wWord = kTitleTop;
    staff = *GetStaveRect(context, 0);
    const int height = staff.bottom - staff.top;
    for (int x : {kFirstNoteX, kSecondNoteX}) {
        NoteEntry note;
        const SPoint at{x, staff.bottom - ((height * (kPosition - 128)) >> 3)};
        ASSERT_GE(InsertNoteAt(context, at, note), 0);
    }
    StemWalk first;
    ASSERT_EQ(first.Init(&score, 0, 0), 1);
    StemWalk partner;
    partner.Reset();
    partner.m_pScore = &score;
    ASSERT_EQ(TieNotes(score, first, partner, 0, nullptr, false), 1);
    ResetCursor(context, 0);
    ASSERT_TRUE(doc.DoSave(path, true));
}

// The toolbar's Insert button shows pressed: its frame darkens the
// toolbar's ground (grey 245) at this pixel of the screen to about 220.
constexpr int kInsertButtonX = 378;
constexpr int kInsertButtonY = 28;
constexpr int kPressedGrey = 232;

bool insertModeShown(const std::string& shot)
{
    const std::vector<int> grey = ImageGreys(shot, kInsertButtonX, kInsertButtonY, 1, 1);
    return grey.size() == 1 && grey[0] < kPressedGrey;
}

class DragWindow : public ScoreWindowTest
{
protected:
    // The program running on a score, its main window and the page it shows.
    struct Started {
        std::unique_ptr<CProgramProcess> running;
        std::string main;
        ShownPage page;
    };
    // Starts the program on `display` with the score at `path` and waits
    // for its first page (screenshot `shot`).
    void StartOn(const VirtualDisplay& display, const std::string& path, const std::string& shot,
                 Started& started)
    {
        ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
        UseDisplay(display);
        started.running = Run({path});
        const std::string name = std::filesystem::path(path).filename().string();
        ASSERT_TRUE(started.running->WaitForLine("first-paint " + name, kProgramStartTimeout));
        started.main = WaitForMainWindow();
        ASSERT_FALSE(started.main.empty());
        started.page = FindPage(shot);
        ASSERT_GE(started.page.left, 0) << "no page on the screen";
    }
};

} // namespace

TEST_F(DragWindow, TheTitleAndTwoTiedMarkedNotesAreDraggedAndSaved)
{
    const std::string path = PathOf("Drag.vov");
    SRect staff{};
    ASSERT_NO_FATAL_FAILURE(WriteTiedNotes(path, staff));
    const SavedStaff before = ReadSaved(path);
    ASSERT_EQ(before.heads, (std::vector<int>{kPosition, kPosition}));
    ASSERT_EQ(before.ties, (std::vector<std::string>{"tieb", "tie-"}));
    ASSERT_EQ(before.stemLefts.size(), 2u);

    const VirtualDisplay display;
    Started started;
    ASSERT_NO_FATAL_FAILURE(StartOn(display, path, "drag_before.png", started));
    CProgramProcess& running = *started.running;
    const std::string& main = started.main;
    const ShownPage& page = started.page;
    const int width = StoredNewDocumentRecord().m_Format.Width();

    // "O": a band marks both notes; Shift held, the first is dragged up
    // three half spaces.
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key o");
    constexpr int kAround = 100;
    Shell("xdotool mousemove --sync " + page.At(kFirstNoteX - kAround, staff.top - kAround) +
          " mousedown 1 mousemove --sync " +
          page.At(kSecondNoteX + 2 * kAround, staff.bottom + kAround / 2) + " mouseup 1");
    Screenshot("drag_marked.png");
    const int height = staff.bottom - staff.top;
    const int headY = staff.top + (136 - kPosition) * height / 8;
    const int headX = before.stemLefts[0] + height / 8;
    const int risePixels = kRise * height / 8 / kPageUnitsPerPixel;
    ASSERT_TRUE(Focus(main));
    Shell("xdotool keydown shift mousemove --sync " + page.At(headX, headY) +
          " mousedown 1 mousemove --sync " + std::to_string(page.X(headX)) + " " +
          std::to_string(page.Y(headY) - risePixels / 2) + " mousemove --sync " +
          std::to_string(page.X(headX)) + " " + std::to_string(page.Y(headY) - risePixels) +
          " mouseup 1 keyup shift");
    Screenshot("drag_notes.png");

    // Shift held: the title block follows the pointer 60 pixels down (after
    // the notes, as a press in the block over the staff would take it).
    ASSERT_TRUE(Focus(main));
    const std::string title = page.At(width / 2, kTitleTop + 40);
    Shell("xdotool keydown shift mousemove --sync " + title + " mousedown 1 mousemove --sync " +
          std::to_string(page.X(width / 2)) + " " +
          std::to_string(page.Y(kTitleTop + 40) + kTitleDragPixels) +
          " mouseup 1 keyup shift");
    Screenshot("drag_title.png");

    // Ctrl+Z takes the title drag back, and only it: the block is saved
    // where it was, the notes as they were dragged.
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+z");
    Screenshot("drag_title_undone.png");
    ASSERT_TRUE(SaveWithKeys(main, path)) << "Ctrl+S did not save";
    const SavedStaff undone = ReadSaved(path);
    EXPECT_EQ(undone.headerTop, kTitleTop) << "Undo puts the title block back";
    EXPECT_EQ(undone.heads, (std::vector<int>{kPosition + kRise, kPosition + kRise}));

    // Ctrl+Y drags it again.
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+y");
    Screenshot("drag_title_redone.png");
    ASSERT_TRUE(SaveWithKeys(main, path)) << "Ctrl+S did not save";
    Quit(running);

    const SavedStaff after = ReadSaved(path);
    EXPECT_EQ(after.headerTop, kTitleTop + kTitleDragPixels * kPageUnitsPerPixel);
    EXPECT_EQ(after.heads, (std::vector<int>{kPosition + kRise, kPosition + kRise}));
    EXPECT_EQ(after.ties, (std::vector<std::string>{"tieb", "tie-"})) << "tied again";
}

// "C" (Insert) and "T" (the triplet tool); a band dragged upward, from
// below the first note to above the second, puts the triplet's bracket
// below the notes: the tool gets the band as it was dragged.
TEST_F(DragWindow, ATripletDraggedUpwardStandsBelowTheNotes)
{
    constexpr std::uint8_t kBracketBelow = 0x80;
    const std::string path = PathOf("Triplet.vov");
    SRect staff{};
    ASSERT_NO_FATAL_FAILURE(WriteTiedNotes(path, staff));

    const VirtualDisplay display;
    Started started;
    ASSERT_NO_FATAL_FAILURE(StartOn(display, path, "drag_triplet_before.png", started));
    CProgramProcess& running = *started.running;
    const std::string& main = started.main;
    const ShownPage& page = started.page;

    // A key typed as the window first takes the focus can be lost: "C" is
    // typed again until the Insert button shows pressed.
    bool insert = false;
    for (int tries = 0; tries < 3 && !insert; ++tries) {
        ASSERT_TRUE(Focus(main));
        Shell("xdotool key c");
        insert = insertModeShown(ScreenshotShowing("drag_triplet_insert.png", insertModeShown));
    }
    ASSERT_TRUE(insert) << "C did not put the view in Insert mode";
    Shell("xdotool key t");
    constexpr int kAround = 100;
    Shell("xdotool mousemove --sync " + page.At(kFirstNoteX - kAround, staff.bottom + kAround) +
          " mousedown 1 mousemove --sync " +
          page.At(kSecondNoteX + 2 * kAround, staff.top - kAround) + " mouseup 1");
    Screenshot("drag_triplet.png");
    ASSERT_TRUE(SaveWithKeys(main, path)) << "Ctrl+S did not save";
    Quit(running);

    const SavedStaff after = ReadSaved(path);
    ASSERT_EQ(after.tupletLevels.size(), 1u) << "one triplet over the two notes";
    EXPECT_NE(after.tupletLevels[0] & kBracketBelow, 0) << "dragged upward: below the notes";
}

// The program ended (as a session ends it) while the title block is still
// held and dragged: the drag ends with its window, before the score goes,
// and the program exits cleanly (under AddressSanitizer a drag ended on
// the freed score aborts it); the block was never saved, so the file keeps
// it where it was.
TEST_F(DragWindow, AProgramEndedMidDragExitsCleanly)
{
    const std::string path = PathOf("Held.vov");
    SRect staff{};
    ASSERT_NO_FATAL_FAILURE(WriteTiedNotes(path, staff));

    const VirtualDisplay display;
    Started started;
    ASSERT_NO_FATAL_FAILURE(StartOn(display, path, "drag_held_before.png", started));
    CProgramProcess& running = *started.running;
    const std::string& main = started.main;
    const ShownPage& page = started.page;
    const int width = StoredNewDocumentRecord().m_Format.Width();

    ASSERT_TRUE(Focus(main));
    Shell("xdotool key o");
    ASSERT_TRUE(Focus(main));
    Shell("xdotool keydown shift mousemove --sync " + page.At(width / 2, kTitleTop + 40) +
          " mousedown 1 mousemove --sync " + std::to_string(page.X(width / 2)) + " " +
          std::to_string(page.Y(kTitleTop + 40) + kTitleDragPixels));
    Screenshot("drag_held.png");
    Quit(running);

    EXPECT_EQ(ReadSaved(path).headerTop, kTitleTop);
}

} // namespace drag_window
