// Copy and Paste in the real program on an X display of the test's own: in
// Select mode ("O") a band dragged over two notes of a piano score's treble
// stave and Ctrl+C copy them; Edit > Paste arms the paste and a click on the
// bass stave of the next system puts them there, re-pitched so that they
// sound as before; Ctrl+Z takes them back, a second paste puts them further
// right, and Ctrl+Y brings nothing back; Ctrl+S saves what the file then
// holds. The screenshots paste_*.png show the steps.

#include "dialogs/new_doc_dialog.h"
#include "editops/note_insertion.h"
#include "editops/score_clipboard_format.h"
#include "folder_watch.h"
#include "program_window.h"
#include "score_window.h"
#include "score_files.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A namespace of its own: the program tests compile in batches, beside
// other window tests with helpers of the same names.
namespace paste_window
{
namespace
{

// A pitch stands this many staff positions higher on a bass staff than on
// a treble staff (middle C: 126 on the treble, 138 on the bass).
constexpr int kTrebleToBass = 12;
// The two notes copied: page x in the first system's treble stave, and
// their staff positions (G and B above middle C).
constexpr int kFirstNoteX = 900;
constexpr int kSecondNoteX = 1100;
constexpr int kFirstPosition = 130;
constexpr int kSecondPosition = 132;
constexpr std::uint8_t kBassClefCode = 2;
// Where the paste goes: page x in the second system's bass stave; after an
// Undo it goes again, further right.
constexpr int kTargetX = 1500;
constexpr int kSecondTargetX = 1800;
// A pasted chord lies this near the click or its distance from the first.
constexpr int kNear = 40;

struct PastedChord {
    int x;                  // page x of the chord's box
    std::vector<int> heads; // staff positions
};

// The chords of a stave of a saved score.
std::vector<PastedChord> chordsOf(const std::string& path, int system, int stave)
{
    std::vector<PastedChord> chords;
    CEMFDoc doc;
    if (!ReadTestScore(path, doc))
        return chords;
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    if (SelectScorePart(context, 3, 0) == 0 || SelectPage(context, 3, 0) == 0 ||
        SelectSystem(context, 3, system) == 0 || SelectStave(context, 3, stave) == 0)
        return chords;
    const int left = GetStaveRect(context, 3)->left;
    for (const std::uint8_t* record = FirstObject(context, 3); record != nullptr;
         record = NextObject(context, 3)) {
        if (GetObjectType(record) == OT_VRTE)
            chords.push_back({left + ChordView(record).m_Header.m_rcBox.left, {}});
        else if (GetObjectType(record) == OT_NOTE && !chords.empty())
            chords.back().heads.push_back(NoteView(record).m_bPosition);
    }
    ResetCursor(context, 3);
    return chords;
}

class PasteWindow : public ScoreWindowTest
{
};

} // namespace

TEST_F(PasteWindow, NotesCopiedOnATrebleStaveArePastedOnABassStaveWithTheirPitch)
{
    const std::string path = PathOf("Paste.vov");
    SRect treble{};
    SRect bass{};
    {
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        record.m_nSystems = 2;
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
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        ScoreContext* context = doc.GetScore()->GetContext();
        ResetCursor(context, 0);
        ASSERT_TRUE(SelectScorePart(context, 0, 0) && SelectPage(context, 0, 0) &&
                    SelectSystem(context, 0, 0) && SelectStave(context, 0, 0));
        treble = *GetStaveRect(context, 0);
        const int height = treble.bottom - treble.top;
        for (const auto& [x, position] : {std::pair{kFirstNoteX, kFirstPosition},
                                          std::pair{kSecondNoteX, kSecondPosition}}) {
            NoteEntry note;
            const SPoint at{static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(treble.bottom -
                                                      ((height * (position - 128)) >> 3))};
            ASSERT_GE(InsertNoteAt(context, at, note), 0);
        }
        ResetCursor(context, 0);
        ASSERT_TRUE(SelectScorePart(context, 0, 0) && SelectPage(context, 0, 0) &&
                    SelectSystem(context, 0, 1) && SelectStave(context, 0, 1));
        bass = *GetStaveRect(context, 0);
        // The lower stave reads its notes in the bass clef.
        for (std::uint8_t* clef = FirstObject(context, 0); clef != nullptr;
             clef = NextObject(context, 0))
            if (GetObjectType(clef) == OT_CLEF) {
                ClefView(clef).m_bClef = kBassClefCode;
                break;
            }
        ResetCursor(context, 0);
        ASSERT_TRUE(doc.DoSave(path, true));
    }
    const std::vector<PastedChord> copied = chordsOf(path, 0, 0);
    ASSERT_EQ(copied.size(), 2u);
    ASSERT_TRUE(chordsOf(path, 1, 1).empty());

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Paste.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const ShownPage page = FindPage("paste_before.png");
    ASSERT_GE(page.left, 0) << "no page on the screen";

    // "O": Select mode; a band over both notes and the treble stave only.
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key o");
    constexpr int kAround = 100;
    Shell("xdotool mousemove --sync " + page.At(kFirstNoteX - kAround, treble.top - kAround) +
          " mousedown 1 mousemove --sync " +
          page.At(kSecondNoteX + kAround, treble.bottom + kAround / 2) + " mouseup 1");
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+c");
    std::string offered;
    ScreenshotShowing("paste_copied.png", [&](const std::string&) {
        offered = Shell("xclip -o -selection clipboard -t TARGETS 2>/dev/null");
        return offered.find(kScoreClipboardMimeType) != std::string::npos;
    });
    ASSERT_NE(offered.find(kScoreClipboardMimeType), std::string::npos)
        << "nothing copied; the clipboard offers: " << offered;

    // Edit > Paste arms the paste; the click on the bass stave places it.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no Edit menu";
    ASSERT_TRUE(KeyClosingAWindow("p")) << "Edit > Paste did not close the menu";
    Screenshot("paste_armed.png");
    Shell("xdotool mousemove --sync " + page.At(kTargetX, (bass.top + bass.bottom) / 2) +
          " click 1");
    // The pasted heads show on the bass stave, where nothing was.
    constexpr int kStrip = 60;
    const auto inkAt = [&](const std::string& shot, int x) {
        return InkIn(shot, {page.X(x) - 4, page.Y(bass.top) - 8, kStrip,
                            (bass.bottom - bass.top) / kPageUnitsPerPixel + 16});
    };
    const auto ink = [&](const std::string& shot) { return inkAt(shot, kTargetX); };
    const int before = ink(page.shot);
    int after = before;
    ScreenshotShowing("paste_after.png", [&](const std::string& shot) {
        after = ink(shot);
        return after > before;
    });
    EXPECT_GT(after, before) << "nothing new drawn on the bass stave";

    // Ctrl+Z takes the paste back; pasted again further right, and Ctrl+Y
    // then has no undone paste to bring back in its place.
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+z");
    int undone = after;
    ScreenshotShowing("paste_undone.png", [&](const std::string& shot) {
        undone = ink(shot);
        return undone < after;
    });
    EXPECT_LT(undone, after) << "Undo left the pasted notes drawn";
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no Edit menu";
    ASSERT_TRUE(KeyClosingAWindow("p")) << "Edit > Paste did not close the menu";
    Shell("xdotool mousemove --sync " +
          page.At(kSecondTargetX, (bass.top + bass.bottom) / 2) + " click 1");
    const int emptyThere = inkAt(page.shot, kSecondTargetX);
    int again = emptyThere;
    ScreenshotShowing("paste_again.png", [&](const std::string& shot) {
        again = inkAt(shot, kSecondTargetX);
        return again > emptyThere;
    });
    EXPECT_GT(again, emptyThere) << "the second paste drew nothing";
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+y");

    ASSERT_TRUE(SaveWithKeys(main, path)) << "Ctrl+S did not save";
    Quit(*running);

    const std::vector<PastedChord> pasted = chordsOf(path, 1, 1);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_NEAR(pasted[0].x, kSecondTargetX, kNear) << "the second paste, alone";
    EXPECT_NEAR(pasted[1].x - pasted[0].x, copied[1].x - copied[0].x, kNear);
    for (std::size_t n = 0; n < 2; ++n) {
        ASSERT_EQ(pasted[n].heads.size(), 1u);
        EXPECT_EQ(pasted[n].heads[0], copied[n].heads[0] + kTrebleToBass) << "chord " << n;
    }
    EXPECT_EQ(chordsOf(path, 0, 0).size(), 2u) << "the copied notes stay";
}

} // namespace paste_window
