// Editing a score with the mouse and the keys in the real program on an X
// display of the test's own: the letter keys choose the mode and the tool,
// the Clefs palette comes up with F4, clicks on the page insert and delete,
// the Edit menu's keys act on what a dragged rectangle marked, and Ctrl+S
// saves what the file then holds.

#include "dialogs/new_doc_dialog.h"
#include "editops/note_insertion.h"
#include "editops/score_clipboard_format.h"
#include "folder_watch.h"
#include "palettes/tool_button_icon.h"
#include "program_window.h"
#include "score_window.h"
#include "score_files.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/vov_object.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <vector>

namespace
{

// Where the edits go on the first system, in page units from the page's
// left: the new barline, the clef after it, and a second barline that is
// put in and taken out again.
constexpr int kNewBarlineX = 1200;
constexpr int kClefX = 1320;
constexpr int kOtherBarlineX = 1800;
// A barline is found again this near its click.
constexpr int kNear = 40;
// The palette's buttons: a border, then one button's side each.
constexpr int kPaletteBorder = 2;
constexpr int kPaletteButton = kToolButtonSize;

struct Barline {
    int x;
    int kind;
    int measure;
};

struct Stave {
    std::vector<Barline> barlines;
    std::vector<std::pair<int, int>> clefs; // x, code
};

// The staves of the first system of a saved score, page x of their records.
std::vector<Stave> firstSystem(const std::string& path)
{
    CEMFDoc doc;
    if (!ReadTestScore(path, doc))
        return {};
    ScoreContext* context = doc.GetScore()->GetContext();
    std::vector<Stave> staves;
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    SelectPage(context, 3, 0);
    SelectSystem(context, 3, 0);
    for (int n = 0; SelectStave(context, 3, n); ++n) {
        Stave stave;
        const std::uint8_t* stream = GetObjectStream(context, 3);
        const int left = GetStaveRect(context, 3)->left;
        const int used = GetStaveHeader(context, 3)->m_nUsed;
        for (int at = 0; at + 8 <= used && stream[at + 4] >= 8; at += stream[at + 4]) {
            const auto* record = reinterpret_cast<const VovObject*>(stream + at);
            if (HasTag(record, "barl")) {
                const auto* barline = reinterpret_cast<const BarlineRecord*>(record);
                stave.barlines.push_back(
                    {left + record->m_rcBox.left, barline->m_bKind, barline->m_nMeasure});
            } else if (HasTag(record, "clef")) {
                const auto* clef = reinterpret_cast<const ClefRecord*>(record);
                stave.clefs.emplace_back(left + record->m_rcBox.left, clef->m_bClef);
            }
        }
        staves.push_back(stave);
        UnselectStave(context, 3);
    }
    ResetCursor(context, 3);
    return staves;
}

// The note heads in the first stave of each system of the first page of a
// saved score; empty when the file cannot be read.
std::vector<int> headsOfFirstStaves(const std::string& path)
{
    CEMFDoc doc;
    if (!ReadTestScore(path, doc))
        return {};
    ScoreContext* context = doc.GetScore()->GetContext();
    std::vector<int> heads;
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    SelectPage(context, 3, 0);
    for (int system = 0; SelectSystem(context, 3, system) != 0; ++system) {
        int count = 0;
        if (SelectStave(context, 3, 0) != 0) {
            for (const std::uint8_t* record = FirstObject(context, 3); record != nullptr;
                 record = NextObject(context, 3))
                count += GetObjectType(record) == OT_NOTE ? 1 : 0;
            UnselectStave(context, 3);
        }
        heads.push_back(count);
        UnselectSystem(context, 3);
    }
    ResetCursor(context, 3);
    return heads;
}

class ViewEditingWindow : public ScoreWindowTest
{
};

} // namespace

TEST_F(ViewEditingWindow, BarlinesAndAClefPutInWithTheMouseAndKeysAreSaved)
{
    // A new score of two staves a system, as File > New makes it.
    const std::string path = PathOf("Edit.vov");
    int staffTop = 0;
    int staffHeight = 0;
    {
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        record.m_nSystems = 4;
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
        ResetCursor(context, 3);
        SelectScorePart(context, 3, 0);
        SelectPage(context, 3, 0);
        SelectSystem(context, 3, 0);
        SelectStave(context, 3, 0);
        staffTop = GetStaveRect(context, 3)->top;
        staffHeight = GetStaveRect(context, 3)->bottom - staffTop;
        ResetCursor(context, 3);
        ResetCursor(context, 0);
        ASSERT_TRUE(doc.DoSave(path, true));
    }
    const std::vector<Stave> before = firstSystem(path);
    ASSERT_EQ(before.size(), 2u);

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Edit.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());

    const ShownPage page = FindPage("view_editing_before.png");
    ASSERT_GE(page.left, 0) << "no page on the screen";
    const int staffMiddle = staffTop + staffHeight / 2;
    const auto click = [&](int x) {
        Shell("xdotool mousemove --sync " + page.At(x, staffMiddle) + " click 1");
    };
    const auto keys = [&](const std::string& names) {
        ASSERT_TRUE(Focus(main));
        Shell("xdotool key --delay 50 " + names);
    };

    // Insert mode with the Barline tool, two barlines in the first system.
    keys("c i");
    click(kNewBarlineX);
    click(kOtherBarlineX);
    // The Clefs palette and its Bass Clef, then a click after the new barline.
    keys("F4");
    const std::string clefs = WaitForWindow("^Clefs$");
    ASSERT_FALSE(clefs.empty()) << "F4 showed no Clefs palette";
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + clefs);
    const int paletteX = ShellValue(geometry, "X");
    const int paletteY = ShellValue(geometry, "Y");
    const int columns =
        std::max((ShellValue(geometry, "WIDTH") - 2 * kPaletteBorder) / kPaletteButton, 1);
    const int bass = 1;
    const int bassX =
        paletteX + kPaletteBorder + (bass % columns) * kPaletteButton + kPaletteButton / 2;
    const int bassY =
        paletteY + kPaletteBorder + (bass / columns) * kPaletteButton + kPaletteButton / 2;
    Shell("xdotool mousemove --sync " + std::to_string(bassX) + " " + std::to_string(bassY) +
          " click 1");
    Screenshot("view_editing_palette.png");
    click(kClefX);
    // Delete by Group with the Barline tool takes the other barline out.
    keys("x i");
    click(kOtherBarlineX);
    Screenshot("view_editing_after.png");

    const bool saved = SaveWithKeys(main, path);
    Quit(*running);

    ASSERT_TRUE(saved) << "Ctrl+S did not save the score";
    const std::vector<Stave> after = firstSystem(path);
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t n = 0; n < after.size(); ++n) {
        SCOPED_TRACE(n);
        const Stave& stave = after[n];
        const auto near = [&](int x) {
            return std::find_if(stave.barlines.begin(), stave.barlines.end(),
                                [x](const Barline& b) { return std::abs(b.x - x) < kNear; });
        };
        const auto added = near(kNewBarlineX);
        ASSERT_NE(added, stave.barlines.end()) << "no new barline near the click";
        EXPECT_EQ(added->kind, 129);
        EXPECT_EQ(near(kOtherBarlineX), stave.barlines.end()) << "the other barline stayed";
        EXPECT_EQ(stave.barlines.size(), before[n].barlines.size() + 1);
        // The measures are numbered again in x order (a system's last
        // barline holds the number negated).
        std::vector<Barline> sorted = stave.barlines;
        std::sort(sorted.begin(), sorted.end(),
                  [](const Barline& a, const Barline& b) { return a.x < b.x; });
        for (std::size_t b = 1; b < sorted.size(); ++b)
            EXPECT_EQ(std::abs(sorted[b].measure), std::abs(sorted[b - 1].measure) + 1)
                << "barline " << b;
    }
    const auto& clefsAfter = after[0].clefs;
    const auto change =
        std::find_if(clefsAfter.begin(), clefsAfter.end(), [](const std::pair<int, int>& c) {
            return c.first > kNewBarlineX && c.first < kOtherBarlineX;
        });
    ASSERT_NE(change, clefsAfter.end()) << "no clef after the new barline";
    EXPECT_EQ(change->second, 0x82);
}

// The Edit menu's keys in the score view act on what the mouse marked: in
// Edit Mode > Select, a rectangle dragged round a note marks it (no command
// runs), and Ctrl+C copies it to the clipboard, Ctrl+X cuts it and Delete
// deletes it; none is taken by the view's letter keys C and X. Screenshots
// edit_keys_<key>.png show each key's result.
TEST_F(ViewEditingWindow, EditKeysActOnANoteMarkedWithTheMouse)
{
    // A new score with a quarter note in the middle of the first stave of
    // each of its first systems, one for each key.
    struct Row {
        const char* key;
        bool noteStays;
    };
    const Row rows[] = {{"ctrl+c", true}, {"ctrl+x", false}, {"Delete", false}};
    const std::string path = PathOf("Keys.vov");
    std::vector<SRect> staves;
    {
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        ScoreContext* context = doc.GetScore()->GetContext();
        for (int system = 0; system < static_cast<int>(std::size(rows)); ++system) {
            ResetCursor(context, 0);
            ASSERT_TRUE(SelectScorePart(context, 0, 0) && SelectPage(context, 0, 0) &&
                        SelectSystem(context, 0, system) && SelectStave(context, 0, 0));
            const SRect stave = *GetStaveRect(context, 0);
            NoteEntry note;
            note.m_bNote = true;
            const SPoint middleLine{static_cast<std::int16_t>((stave.left + stave.right) / 2),
                                    static_cast<std::int16_t>(stave.top + 50)};
            ASSERT_GE(InsertNoteAt(context, middleLine, note), 0);
            staves.push_back(stave);
        }
        ResetCursor(context, 0);
        ASSERT_TRUE(doc.DoSave(path, true));
    }
    const std::vector<int> before = headsOfFirstStaves(path);
    ASSERT_GE(before.size(), std::size(rows));
    for (std::size_t n = 0; n < std::size(rows); ++n)
        ASSERT_EQ(before[n], 1) << "system " << n;

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Keys.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const ShownPage page = FindPage("edit_keys_before.png");
    ASSERT_GE(page.left, 0) << "no page on the screen";

    // Edit > Edit Mode > Select.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
    ASSERT_TRUE(KeyOpeningAWindow("m")) << "no Edit Mode menu after m";
    Shell("xdotool key e");

    // The rectangle dragged: this many page units round the note and the
    // stave's lines.
    constexpr int kAround = 120;
    // The note's head against the stave beside it: a strip through the
    // head and one as wide this far to its left, in pixels. The head adds
    // at least kHeadMarks marked (not white) pixels to the staff lines',
    // whether its system is drawn black (active) or grey.
    constexpr int kStrip = 7;
    constexpr int kBeside = 40;
    constexpr int kHeadMarks = 8;
    const auto marks = [](const std::string& shot, int x, int top, int height) {
        const std::vector<int> greys = ImageGreys(shot, x, top, kStrip, height);
        return static_cast<int>(
            std::count_if(greys.begin(), greys.end(), [](int grey) { return grey < 250; }));
    };
    for (std::size_t n = 0; n < std::size(rows); ++n) {
        const Row& row = rows[n];
        SCOPED_TRACE(row.key);
        const SRect& stave = staves[n];
        const int noteX = (stave.left + stave.right) / 2;
        const int middle = page.X(noteX);
        const int top = page.Y(stave.top);
        const int height = (stave.bottom - stave.top) / kPageUnitsPerPixel + 1;
        const auto headMarks = [&](const std::string& shot) {
            return marks(shot, middle - kStrip / 2, top, height) -
                   marks(shot, middle - kStrip / 2 - kBeside, top, height);
        };
        ASSERT_GE(headMarks(Screenshot("edit_keys_marking.png")), kHeadMarks) << "no note";
        Shell("xdotool mousemove --sync " + page.At(noteX - kAround, stave.top - kAround) +
              " mousedown 1 mousemove --sync " + page.At(noteX + kAround, stave.bottom + kAround) +
              " mouseup 1");
        ASSERT_TRUE(Focus(main));
        Shell("xdotool key " + std::string{row.key});
        const std::string file = "edit_keys_" + std::string{row.key} + ".png";
        if (row.noteStays) {
            // The copy is offered on the clipboard in the score's own format.
            std::string offered;
            const std::string shot = ScreenshotShowing(file, [&](const std::string&) {
                offered = Shell("xclip -o -selection clipboard -t TARGETS 2>/dev/null");
                return offered.find(kScoreClipboardMimeType) != std::string::npos;
            });
            EXPECT_NE(offered.find(kScoreClipboardMimeType), std::string::npos)
                << "nothing copied; the clipboard offers: " << offered;
            EXPECT_GE(headMarks(shot), kHeadMarks) << "the copied note went from the screen";
        } else {
            int head = 0;
            ScreenshotShowing(file, [&](const std::string& shot) {
                head = headMarks(shot);
                return head < kHeadMarks;
            });
            EXPECT_LT(head, kHeadMarks) << "the note stayed on the screen";
        }
    }

    EXPECT_TRUE(SaveWithKeys(main, path)) << "Ctrl+S did not save";
    Quit(*running);
    const std::vector<int> after = headsOfFirstStaves(path);
    ASSERT_GE(after.size(), std::size(rows));
    for (std::size_t n = 0; n < std::size(rows); ++n)
        EXPECT_EQ(after[n], rows[n].noteStays ? 1 : 0) << rows[n].key;
}

namespace
{

// What a saved stem holds: its value, heads, flag byte and beam byte.
struct SavedStem {
    int x;
    int value;
    int heads;
    int shape;
    int position; // of its first head; -1 for a rest
};

struct SavedStave {
    std::vector<SavedStem> stems;
    std::vector<int> barlines; // page x
    int beams = 0;             // group starts
    int beamParts = 0;         // further members
};

// A new score as File > New makes it, saved at `path`; the page rectangle
// of its first stave, empty when it could not be made or saved.
SRect savedNewScore(const std::string& path)
{
    CEMFDoc doc;
    NewScoreSettings record = StoredNewDocumentRecord();
    if (CreateFromNewDocDialog(doc, record) != 1)
        return {};
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    if (!(SelectScorePart(context, 3, 0) && SelectPage(context, 3, 0) &&
          SelectSystem(context, 3, 0) && SelectStave(context, 3, 0)))
        return {};
    const SRect stave = *GetStaveRect(context, 3);
    ResetCursor(context, 3);
    ResetCursor(context, 0);
    return doc.DoSave(path, true) ? stave : SRect{};
}

// The records of the first stave of the first system of a saved score.
SavedStave firstStave(const std::string& path)
{
    SavedStave saved;
    CEMFDoc doc;
    if (!ReadTestScore(path, doc))
        return saved;
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    if (SelectScorePart(context, 3, 0) == 0 || SelectPage(context, 3, 0) == 0 ||
        SelectSystem(context, 3, 0) == 0 || SelectStave(context, 3, 0) == 0)
        return saved;
    const std::uint8_t* stream = GetObjectStream(context, 3);
    const int left = GetStaveRect(context, 3)->left;
    const int used = GetStaveHeader(context, 3)->m_nUsed;
    for (int at = 0; at + 8 <= used && stream[at + 4] >= 8; at += stream[at + 4]) {
        const std::uint8_t* record = stream + at;
        const auto* object = reinterpret_cast<const VovObject*>(record);
        if (HasTag(record, "stem")) {
            const auto* stem = reinterpret_cast<const StemRecord*>(record);
            // Its first head follows it, after its beam record when it has
            // one.
            int head = at + record[4];
            while (head + 8 <= used &&
                   (HasTag(stream + head, "beam") || HasTag(stream + head, "bea~")))
                head += stream[head + 4];
            const bool hasHead = head + 8 <= used && HasTag(stream + head, "not~");
            saved.stems.push_back({left + object->m_rcBox.left, stem->m_bValue,
                                   StemNoteCount(*stem), stem->m_bShape,
                                   hasHead ? stream[head + 9] : -1});
        } else if (HasTag(record, "barl")) {
            saved.barlines.push_back(left + object->m_rcBox.left);
        }
        saved.beams += HasTag(record, "beam") ? 1 : 0;
        saved.beamParts += HasTag(record, "bea~") ? 1 : 0;
    }
    ResetCursor(context, 3);
    return saved;
}

} // namespace

// A score opens with Note 1/4 chosen: in Insert mode ("C", the tool left as
// it is) the first click on its staff enters a quarter (screenshot
// note_entry_opening.png).
TEST_F(ViewEditingWindow, AScoreOpensWithTheQuarterNoteChosen)
{
    const std::string path = PathOf("Opening.vov");
    const SRect stave = savedNewScore(path);
    ASSERT_GT(stave.bottom, stave.top) << "the new score was not saved";
    ASSERT_TRUE(firstStave(path).stems.empty());
    // Clear of the clef and the signatures, on C4 (code 126).
    const int x = stave.left + (stave.right - stave.left) / 4;
    const int y = stave.top + (136 - 126) * (stave.bottom - stave.top) / 8;

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Opening.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const ShownPage page = FindPage("note_entry_opened.png");
    ASSERT_GE(page.left, 0) << "no page on the screen";
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key c");
    Shell("xdotool mousemove --sync " + page.At(x, y) + " click 1");
    const ShotRect around{page.X(x) - 40, page.Y(stave.top) - 40, 80,
                          (stave.bottom - stave.top) / kPageUnitsPerPixel + 80};
    const int empty = InkIn(page.shot, around);
    constexpr int kNoteInk = 20; // pixels a quarter's head and stem add at least
    ScreenshotShowing("note_entry_opening.png", [&](const std::string& shot) {
        return InkIn(shot, around) >= empty + kNoteInk;
    });
    const bool saved = SaveWithKeys(main, path);
    Quit(*running);
    ASSERT_TRUE(saved) << "Ctrl+S did not save the score";

    const SavedStave after = firstStave(path);
    ASSERT_EQ(after.stems.size(), 1U);
    EXPECT_EQ(after.stems[0].value, 4) << "not a quarter";
    EXPECT_EQ(after.stems[0].position, 126);
}

// Notes entered with the mouse in a new score's first measure: "4" then
// "3" (which picks the quarter back) and four clicks give quarters at C, D,
// E and F, "4" and four clicks eighths; in
// Select mode ("O") a band over the eighths and "B" beams them into one
// group, the band again and "S" turns their stems. Ctrl+click on the first
// quarter picks its tool back, and one more click enters a quarter. The
// screenshots note_entry_*.png show the steps.
TEST_F(ViewEditingWindow, NotesEnteredWithTheMouseAreBeamedTurnedAndSaved)
{
    const std::string path = PathOf("Notes.vov");
    const SRect stave = savedNewScore(path);
    ASSERT_GT(stave.bottom, stave.top) << "the new score was not saved";
    const SavedStave before = firstStave(path);
    ASSERT_TRUE(before.stems.empty());
    // The first measure: from an eighth of the way past the stave's start
    // (clear of the clef and the signatures) to its first barline.
    const int from = stave.left + (stave.right - stave.left) / 8;
    int to = stave.right;
    for (const int x : before.barlines)
        if (x > from)
            to = std::min(to, x);
    ASSERT_GT(to - from, 400) << "no room for ten notes in the first measure";
    const int step = (to - from) / 11;
    const auto noteX = [&](int n) { return from + step * (n + 1); };
    // A staff position code's page y: 136 the top line, half a space a step.
    const int height = stave.bottom - stave.top;
    const auto codeY = [&](int code) { return stave.top + (136 - code) * height / 8; };

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Notes.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const ShownPage page = FindPage("note_entry_before.png");
    ASSERT_GE(page.left, 0) << "no page on the screen";
    const auto keys = [&](const std::string& names) {
        ASSERT_TRUE(Focus(main));
        Shell("xdotool key --delay 50 " + names);
    };
    const auto click = [&](int x, int code) {
        Shell("xdotool mousemove --sync " + page.At(x, codeY(code)) + " click 1");
    };
    // The band over the eighths and the stave's lines, dragged from below
    // on the right, clear of the beam that comes over them.
    constexpr int kAround = 60;
    const auto band = [&] {
        Shell("xdotool mousemove --sync " + page.At(noteX(7) + kAround, stave.bottom + kAround) +
              " mousedown 1 mousemove --sync " + page.At(noteX(4) - kAround, stave.top - kAround) +
              " mouseup 1");
    };

    // The notes of columns first..last drawn: a loaded machine handles the
    // clicks well after they were made, and a key typed before then went
    // astray, so the keys wait for the screen to show the notes.
    const auto waitForNotes = [&](const std::string& file, int first, int last) {
        const ShotRect columns{page.X(noteX(first) - step / 3), page.Y(stave.top - height),
                               (noteX(last) - noteX(first) + step * 2 / 3) / kPageUnitsPerPixel,
                               (2 * height + height / 2) / kPageUnitsPerPixel};
        const int empty = InkIn(page.shot, columns);
        constexpr int kNoteInk = 20; // pixels a quarter's head and stem add at least
        ScreenshotShowing(file, [&](const std::string& shot) {
            return InkIn(shot, columns) >= empty + kNoteInk * (last - first + 1);
        });
    };

    // Insert mode; quarters at C4, D4, E4 and F4 of the treble staff, then
    // four eighths on G4 (stems up).
    keys("c 4 3");
    for (int n = 0; n < 4; ++n)
        click(noteX(n), 126 + n);
    waitForNotes("note_entry_quarters.png", 0, 3);
    keys("4");
    for (int n = 4; n < 8; ++n)
        click(noteX(n), 130);
    waitForNotes("note_entry_entered.png", 4, 7);
    keys("o");
    band();
    keys("b");
    Screenshot("note_entry_beamed.png");
    band();
    keys("s");
    Screenshot("note_entry_turned.png");
    // Back to Insert mode (in Select mode Ctrl adds to the selection);
    // Ctrl+click on the first quarter's head picks Note 1/4 again, and the
    // click after it enters a quarter on B4.
    keys("c");
    Shell("xdotool mousemove --sync " + page.At(noteX(0), codeY(126)) +
          " keydown ctrl click 1 keyup ctrl");
    click(noteX(9), 132);
    Screenshot("note_entry_after.png");

    const bool saved = SaveWithKeys(main, path);
    Quit(*running);
    ASSERT_TRUE(saved) << "Ctrl+S did not save the score";

    const SavedStave after = firstStave(path);
    std::vector<int> values;
    std::vector<int> positions;
    std::vector<int> directions;
    for (const SavedStem& stem : after.stems) {
        values.push_back(stem.value);
        positions.push_back(stem.position);
        directions.push_back(stem.shape & (kStemUp | kStemDown));
    }
    EXPECT_EQ(values, (std::vector<int>{4, 4, 4, 4, 5, 5, 5, 5, 4}));
    EXPECT_EQ(positions, (std::vector<int>{126, 127, 128, 129, 130, 130, 130, 130, 132}));
    // The eighths' stems turned down; the others point as their pitch asks.
    EXPECT_EQ(directions, (std::vector<int>{kStemUp, kStemUp, kStemUp, kStemUp, kStemDown,
                                            kStemDown, kStemDown, kStemDown, kStemDown}));
    EXPECT_EQ(after.beams, 1) << "one beam group";
    EXPECT_EQ(after.beamParts, 3);
}
