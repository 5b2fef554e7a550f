// Editing a score with the mouse and the keys in the real program on an X
// display of the test's own: the letter keys choose the mode and the tool,
// the Clefs palette comes up with F4, clicks on the page insert and delete,
// and Ctrl+S saves what the file then holds.

#include "dialogs/new_doc_dialog.h"
#include "palettes/tool_button_icon.h"
#include "program_window.h"
#include "store/object_stream.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/vov_object.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_file.h"
#include "vovdoc/vov_io.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{

using ViewEditingWindow = ProgramTest;

// The program shows a page at 25 %: four page units to a pixel.
constexpr int kPageUnitsPerPixel = 4;
constexpr int kDeskColour = 160;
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
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    CEMFDoc doc;
    doc.CreateScore();
    CVovFile vov(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    if (ReadVovFile(*doc.GetScore(), vov, &doc.m_DrumTrack) != VovError::None)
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

    // The page: its right edge meets the grey desk on a row through the
    // window; its top is the white margin's first row left of the staves.
    constexpr int kRowY = 500, kRowX = 300;
    std::vector<int> row;
    std::string shot = ScreenshotShowing("view_editing_before.png", [&](const std::string& taken) {
        row = ImageGreys(taken, 0, kRowY, VirtualDisplay::kWidth, 1);
        return row.size() == static_cast<std::size_t>(VirtualDisplay::kWidth) && row[kRowX] == 255;
    });
    ASSERT_EQ(row.size(), static_cast<std::size_t>(VirtualDisplay::kWidth));
    ASSERT_EQ(row[kRowX], 255) << "no page under the probe";
    int desk = kRowX;
    while (desk < VirtualDisplay::kWidth && row[static_cast<std::size_t>(desk)] != kDeskColour)
        ++desk;
    ASSERT_LT(desk, VirtualDisplay::kWidth);
    const int pageWidth = StoredNewDocumentRecord().m_Format.Width();
    const int left = desk - pageWidth / kPageUnitsPerPixel;
    const std::vector<int> margin = ImageGreys(shot, left + 5, 0, 1, VirtualDisplay::kHeight);
    int top = kRowY;
    while (top > 0 && margin[static_cast<std::size_t>(top - 1)] == 255)
        --top;
    const auto screen = [&](int x, int y) {
        return std::to_string(left + x / kPageUnitsPerPixel) + " " +
               std::to_string(top + y / kPageUnitsPerPixel);
    };
    const int staffMiddle = staffTop + staffHeight / 2;
    const auto click = [&](int x) {
        Shell("xdotool mousemove --sync " + screen(x, staffMiddle) + " click 1");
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
    shot = Screenshot("view_editing_after.png");

    const qint64 saved = QFileInfo(QString::fromStdString(path)).lastModified().toMSecsSinceEpoch();
    keys("ctrl+s");
    for (int attempt = 0; attempt < 300; ++attempt) {
        if (QFileInfo(QString::fromStdString(path)).lastModified().toMSecsSinceEpoch() != saved)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Quit(*running);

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
