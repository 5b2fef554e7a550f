// Properties mode in the real program on an X display of the test's own: a
// score holding a dynamics mark (mf at 99), a crescendo hairpin and a trill
// below and above its first stave; Edit > Edit Mode > Properties, then a
// click on each opens its dialog. Escape leaves a record as it was; End on
// the dynamics mark's slider and Return give it 127, which Ctrl+S saves.
// The screenshots properties_*.png show each dialog over the score.

#include "dialogs/new_doc_dialog.h"
#include "editops/note_insertion.h"
#include "editops/span_markings.h"
#include "folder_watch.h"
#include "program_window.h"
#include "score_files.h"
#include "store/obj_cursor.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/tagged_cursors.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <vector>

// A namespace of its own: the program tests compile in batches, beside
// other window tests with helpers of the same names.
namespace properties_window
{
namespace
{

// The program shows a page at 25 %: four page units to a pixel.
constexpr int kPageUnitsPerPixel = 4;
constexpr int kDeskColour = 160;
constexpr int kMezzoForte = 7;
constexpr int kHairpinId = 7;
constexpr int kTrillType = 21;
constexpr int kCrescendo = 1;
constexpr int kTrillValue = 1;

// The articulation bytes (21 to 26) of every stem of the first stave.
std::vector<int> stemMarksOf(const std::string& path)
{
    std::vector<int> marks;
    CEMFDoc doc;
    if (!ReadTestScore(path, doc))
        return marks;
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    if (SelectScorePart(context, 3, 0) == 0 || SelectPage(context, 3, 0) == 0 ||
        SelectSystem(context, 3, 0) == 0 || SelectStave(context, 3, 0) == 0)
        return marks;
    for (const std::uint8_t* record = FirstObject(context, 3); record != nullptr;
         record = NextObject(context, 3))
        if (GetObjectType(record) == OT_STEM) {
            const StemRecord& stem = StemView(record);
            marks.push_back(stem.m_bArticulations | stem.m_bFermataBowing << 8 |
                            stem.m_bTremolo << 16);
        }
    ResetCursor(context, 3);
    return marks;
}

struct ShownPage {
    int left = -1;
    int top = -1;
    std::string shot;
    std::string At(int pageX, int pageY) const
    {
        return std::to_string(left + pageX / kPageUnitsPerPixel) + " " +
               std::to_string(top + pageY / kPageUnitsPerPixel);
    }
};

// The playback bytes the test changes: the mark's velocity, the hairpin's
// two and the trill's.
struct Values {
    int dynamics = -1;
    int hairpinStart = -1;
    int hairpinEnd = -1;
    int trill = -1;
};

Values valuesOf(const std::string& path)
{
    Values values;
    CEMFDoc doc;
    if (!ReadTestScore(path, doc))
        return values;
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    if (SelectScorePart(context, 3, 0) == 0 || SelectPage(context, 3, 0) == 0 ||
        SelectSystem(context, 3, 0) == 0 || SelectStave(context, 3, 0) == 0)
        return values;
    for (const std::uint8_t* record = FirstObject(context, 3); record != nullptr;
         record = NextObject(context, 3)) {
        switch (GetObjectType(record)) {
        case OT_DYNS:
            values.dynamics = DynamicView(record).m_bVelocity;
            break;
        case OT_DYNA:
            values.hairpinStart = LineView(record).m_bPlayback;
            break;
        case OT_DYNA_END:
            values.hairpinEnd = LineView(record).m_bPlayback;
            break;
        case OT_TRIL:
            values.trill = LineView(record).m_bPlayback;
            break;
        default:
            break;
        }
    }
    ResetCursor(context, 3);
    return values;
}

class PropertiesWindow : public ProgramTest
{
protected:
    // Where the score window shows its first page, as the editing window
    // tests find it: the page's right edge meets the grey desk on a row
    // through the window, its top is the white margin's first row.
    ShownPage FindPage(const std::string& file) const
    {
        constexpr int kRowY = 500, kRowX = 300;
        std::vector<int> row;
        ShownPage page;
        page.shot = ScreenshotShowing(file, [&](const std::string& taken) {
            row = ImageGreys(taken, 0, kRowY, VirtualDisplay::kWidth, 1);
            return row.size() == static_cast<std::size_t>(VirtualDisplay::kWidth) &&
                   row[kRowX] == 255;
        });
        if (row.size() != static_cast<std::size_t>(VirtualDisplay::kWidth) || row[kRowX] != 255)
            return page;
        int desk = kRowX;
        while (desk < VirtualDisplay::kWidth && row[static_cast<std::size_t>(desk)] != kDeskColour)
            ++desk;
        if (desk == VirtualDisplay::kWidth)
            return page;
        page.left = desk - StoredNewDocumentRecord().m_Format.Width() / kPageUnitsPerPixel;
        const std::vector<int> margin =
            ImageGreys(page.shot, page.left + 5, 0, 1, VirtualDisplay::kHeight);
        page.top = kRowY;
        while (page.top > 0 && margin[static_cast<std::size_t>(page.top - 1)] == 255)
            --page.top;
        return page;
    }
    bool SaveWithKeys(const std::string& main, const std::string& path) const
    {
        std::error_code error;
        const auto written = std::filesystem::last_write_time(path, error);
        if (!Focus(main))
            return false;
        Shell("xdotool key ctrl+s");
        return WaitForFolderChange(std::filesystem::path(path).parent_path().string(),
                                   kScreenTimeout, [&] {
                                       std::error_code now;
                                       const auto time = std::filesystem::last_write_time(path, now);
                                       return !now && time != written;
                                   });
    }
    // A click at the page point opens the dialog of caption `title`; its
    // screenshot; the dialog's id in `dialog`.
    void OpenAt(const ShownPage& page, SPoint point, const std::string& title,
                const std::string& shot, std::string& dialog) const
    {
        Shell("xdotool mousemove --sync " + page.At(point.x, point.y) + " click 1");
        dialog = WaitForWindow("^" + title + "$");
        ASSERT_FALSE(dialog.empty()) << "a Properties click showed no " << title;
        Screenshot(shot);
        ASSERT_TRUE(Focus(dialog));
    }
};

} // namespace

TEST_F(PropertiesWindow, AClickInPropertiesModeOpensTheRecordsDialog)
{
    const std::string path = PathOf("Props.vov");
    SPoint mark{};
    SPoint hairpin{};
    SPoint trill{};
    {
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        CScore* score = doc.GetScore();
        ScoreContext* context = score->GetContext();
        ResetCursor(context, 0);
        ASSERT_TRUE(SelectScorePart(context, 0, 0) && SelectPage(context, 0, 0) &&
                    SelectSystem(context, 0, 0) && SelectStave(context, 0, 0));
        const SRect stave = *GetStaveRect(context, 0);
        const auto y = [&](int dy) { return static_cast<std::int16_t>(stave.bottom + dy); };
        CDynamicsCursor dynamics(score, 0, -1);
        const int at = dynamics.Insert(LRect{900, y(60), 1000, y(160)}, kMezzoForte);
        ASSERT_GE(at, 0);
        DynamicView(CObjCursor(score, 0, at).GetObject()).m_bVelocity = 99;
        mark = {950, y(110)};
        // A hairpin as the tool leaves it: start and end with one id.
        const int start = CHairpinCursor(score, 0, -1).Insert(LRect{1400, y(60), 1900, y(140)},
                                                              kHairpinId);
        ASSERT_GE(start, 0);
        LineRecord& opening = LineView(CObjCursor(score, 0, start).GetObject());
        opening.m_bValue = kCrescendo;
        opening.m_bPlayback = 50;
        const int end = CHairpinEndCursor(score, 0, -1).Insert(LRect{1880, y(60), 1900, y(140)},
                                                               kHairpinId);
        ASSERT_GE(end, 0);
        LineView(CObjCursor(score, 0, end).GetObject()).m_bPlayback = 105;
        hairpin = {1500, y(100)};
        const auto above = static_cast<std::int16_t>(stave.top - 160);
        ASSERT_GE(AddMarking(context, SRect{2200, above, 2600, static_cast<std::int16_t>(above + 60)},
                             kTrillType, kTrillValue, false, false, false),
                  0);
        trill = {2300, static_cast<std::int16_t>(above + 30)};
        ResetCursor(context, 0);
        ASSERT_TRUE(doc.DoSave(path, true));
    }
    const Values before = valuesOf(path);
    ASSERT_EQ(before.dynamics, 99);
    ASSERT_EQ(before.hairpinStart, 50);
    ASSERT_EQ(before.hairpinEnd, 105);
    ASSERT_GE(before.trill, 0);

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Props.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const ShownPage page = FindPage("properties_before.png");
    ASSERT_GE(page.left, 0) << "no page on the screen";

    // Edit > Edit Mode > Properties.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
    ASSERT_TRUE(KeyOpeningAWindow("m")) << "no Edit Mode menu after m";
    ASSERT_TRUE(KeyClosingAWindow("p")) << "Properties did not close the menu";

    std::string dialog;
    OpenAt(page, hairpin, "Hairpin Properties", "properties_hairpin.png", dialog);
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left the hairpin's dialog open";
    OpenAt(page, trill, "Trill Properties", "properties_trill.png", dialog);
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left the trill's dialog open";
    OpenAt(page, mark, "Dynamic Marking Properties", "properties_dynamics.png", dialog);
    // The volume slider has the keyboard: End takes it to 127.
    Shell("xdotool key End");
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "Return left the dynamics dialog open";
    ASSERT_TRUE(SaveWithKeys(main, path)) << "Ctrl+S did not save";
    Quit(*running);

    const Values after = valuesOf(path);
    EXPECT_EQ(after.dynamics, 127);
    EXPECT_EQ(after.hairpinStart, before.hairpinStart) << "Escape changed the hairpin";
    EXPECT_EQ(after.hairpinEnd, before.hairpinEnd);
    EXPECT_EQ(after.trill, before.trill) << "Escape changed the trill";
}

TEST_F(PropertiesWindow, DeleteSelectedArticulationsClearsTheMarkedNotes)
{
    // Two notes with a staccato and an accent; the band marks the first.
    const std::string path = PathOf("Marks.vov");
    constexpr int kFirstX = 900;
    constexpr int kSecondX = 1500;
    constexpr int kMiddleLine = 132;
    SRect stave{};
    {
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        ScoreContext* context = doc.GetScore()->GetContext();
        ResetCursor(context, 0);
        ASSERT_TRUE(SelectScorePart(context, 0, 0) && SelectPage(context, 0, 0) &&
                    SelectSystem(context, 0, 0) && SelectStave(context, 0, 0));
        stave = *GetStaveRect(context, 0);
        const int height = stave.bottom - stave.top;
        for (const int x : {kFirstX, kSecondX}) {
            NoteEntry note;
            const SPoint at{static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(stave.bottom -
                                                      ((height * (kMiddleLine - 128)) >> 3))};
            ASSERT_GE(InsertNoteAt(context, at, note), 0);
        }
        for (std::uint8_t* record = FirstObject(context, 0); record != nullptr;
             record = NextObject(context, 0))
            if (GetObjectType(record) == OT_STEM)
                StemView(record).m_bArticulations = 0x80 | 0x08;
        ResetCursor(context, 0);
        ASSERT_TRUE(doc.DoSave(path, true));
    }
    ASSERT_EQ(stemMarksOf(path), (std::vector<int>{0x88, 0x88}));

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Marks.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const ShownPage page = FindPage("articulations_before.png");
    ASSERT_GE(page.left, 0) << "no page on the screen";

    // "O": Select mode; a band over the first note only.
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key o");
    constexpr int kAround = 120;
    Shell("xdotool mousemove --sync " + page.At(kFirstX - kAround, stave.top - kAround) +
          " mousedown 1 mousemove --sync " + page.At(kFirstX + kAround, stave.bottom + kAround) +
          " mouseup 1");
    ASSERT_TRUE(Focus(main));
    Screenshot("articulations_marked.png");
    // G: Edit > Special > Delete Selected Articulations.
    Shell("xdotool key g");
    Screenshot("articulations_after.png");
    ASSERT_TRUE(SaveWithKeys(main, path)) << "Ctrl+S did not save: nothing changed?";
    Quit(*running);
    EXPECT_EQ(stemMarksOf(path), (std::vector<int>{0, 0x88})) << "only the marked note";
}

} // namespace properties_window
