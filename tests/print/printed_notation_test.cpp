// Save as PDF of a score that no window shows: the chords, the beams, a tie
// and a slur of one of its staves are in the file, drawn as the score view
// draws them. The file is read back by poppler at its own resolution, where
// it lies over the page drawn offscreen at the print ratio.

#include "poppler_tools.h"

#include "layout/beam_group_layout.h"
#include "layout/note_column_layout.h"
#include "page_drawing_fixture.h"
#include "print/pdf_export.h"
#include "print/print_pages.h"
#include "store/page_format.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/stave_stream_fixture.h"
#include "view/notation_drawing.h"
#include "view/renderer_seams.h"

#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// The file read back at its own resolution.
constexpr int kFileDpi = 300;
// A 300-dpi printer's ratio: 97 % of the page.
constexpr CScaleRatio kPrintRatio{29100, 30000};
// The cursor the records are written through.
constexpr int kWrite = 2;
// The fewest dark pixels a kind's drawing takes on the page.
constexpr int kLeastInk = 200;
// The notes stand on the middle line of the staff (100 units high).
constexpr int kMiddleLine = 132;

// The words of a curve's four points, from its byte 22.
void putCurve(std::uint8_t* record, int x0, int x1, int y, int bend)
{
    const std::int16_t points[8] = {
        static_cast<std::int16_t>(x0),        static_cast<std::int16_t>(y),
        static_cast<std::int16_t>(x0 + 40),   static_cast<std::int16_t>(y + bend),
        static_cast<std::int16_t>(x1 - 40),   static_cast<std::int16_t>(y + bend),
        static_cast<std::int16_t>(x1),        static_cast<std::int16_t>(y)};
    std::memcpy(record + 22, points, sizeof points);
}

// One page of three systems of a staff, the second (clear of the title)
// holding a quarter, a group of four beamed eighths, and a tie and a slur
// under the staff after them.
struct NotatedPage : PageDrawing {
    NotatedPage() : PageDrawing(PageSettings(kSystemTypeSolo, 1, 3), kPrintRatio)
    {
        staves->m_Options.m_wOptions &= ~kViewShowActiveStaff;
        ScoreContext* context = Context();
        ResetCursor(context, kWrite);
        SelectScorePart(context, kWrite, 0);
        SelectPage(context, kWrite, 0);
        SelectSystem(context, kWrite, 1);
        SelectStave(context, kWrite, 0);
        stave = *GetStaveRect(context, kWrite);
        StaveWriter writer(context, kWrite);

        const int quarter = writer.Chord(300, {StemWithNotes({kMiddleLine})});
        EXPECT_GE(LayoutNoteColumn(Score(), quarter, kColumnRelayout, kWrite, 0), 0);
        kinds.push_back({"a quarter", quarter});

        constexpr int kGroup = 4;
        constexpr std::int16_t kGroupId = 7;
        int beam = -1;
        for (int n = 0; n < kGroup; ++n) {
            StemPlan plan = StemWithNotes({kMiddleLine + n});
            plan.value = 5;
            plan.attachments = {n == 0 ? OT_BEAM : OT_BEAM_PART};
            const int stem = writer.Chord(600 + 150 * n, {plan}) + 24;
            std::uint8_t* bytes = writer.At(stem);
            bytes[18] |= kStemBeamed;
            bytes[20] = static_cast<std::uint8_t>((n > 0 ? 0x10 : 0) | (n < kGroup - 1 ? 0x01 : 0));
            std::uint8_t* group = writer.At(stem + 36);
            if (n == 0) {
                std::memcpy(group + 16, &kGroupId, 2);
                group[18] = kGroup;
                group[19] = 3;
                beam = stem;
            } else {
                std::memcpy(group + 8, &kGroupId, 2);
                group[10] = kGroup;
                group[11] = static_cast<std::uint8_t>(n);
            }
        }
        EXPECT_GE(LayoutBeamGroup(Score(), beam, kBeamLayoutPlain, kWrite), 0);
        kinds.push_back({"a beam", beam + 36});

        const int tie = writer.Record(OT_TIEB, SRect{1300, 130, 1700, 160});
        putCurve(writer.At(tie), 1300, 1700, 130, 30);
        kinds.push_back({"a tie", tie});
        const int slur = writer.Record(OT_SLUR, SRect{1900, 130, 2300, 190});
        putCurve(writer.At(slur), 1900, 2300, 130, 60);
        kinds.push_back({"a slur", slur});
        for (Kind& kind : kinds)
            kind.box = reinterpret_cast<const VovObject*>(writer.At(kind.offset))->m_rcBox;
        ResetCursor(context, kWrite);
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
    }

    // The page drawn offscreen at the print ratio with these routines for
    // the kinds of the notation.
    QImage Render(IRendererSeams& seams)
    {
        staves->m_pSeams = &seams;
        Draw();
        staves->m_pSeams = nullptr;
        return image.convertToFormat(QImage::Format_RGB32);
    }
    // A record's box on the page, with room for the pen, in pixels.
    QRect Area(const SRect& box) const
    {
        return QRect(QPoint(ratio.Scale(stave.left + box.left) - 4,
                            ratio.Scale(stave.top + box.top) - 4),
                     QPoint(ratio.Scale(stave.left + box.right) + 4,
                            ratio.Scale(stave.top + box.bottom) + 4));
    }

    // A record of each kind: its offset in the staff, and its box once the
    // page is written.
    struct Kind {
        const char* name;
        int offset;
        SRect box{};
    };
    std::vector<Kind> kinds;
    SRect stave{};
};

int darkPixels(const QImage& image, const QRect& area)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area.intersected(rgb.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += PageDark(row[x]) ? 1 : 0;
    }
    return count;
}

} // namespace

// The renderer the file is written through is the document's own, with no
// view and nothing set on it: over what the page holds without the
// notation, each kind's box has the ink the view's drawing gives it.
TEST(PrintedNotation, ChordsBeamsTiesAndSlursPrintWithoutAView)
{
    NotatedPage page;
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("notes.pdf"));
    std::string error;
    ASSERT_TRUE(SaveScorePdf(page.Score(), *page.staves, MakePrintRange(page.Context(), 0, false),
                             pdf.toStdString(), &error))
        << error;
    const QImage printed = RenderPdfPage(pdf, 1, kFileDpi);

    CNotationDrawing viewDrawing(page.Score(), *page.staves);
    const QImage screen = page.Render(viewDrawing);
    IRendererSeams none;
    const QImage bare = page.Render(none);
    for (const NotatedPage::Kind& kind : page.kinds) {
        SCOPED_TRACE(kind.name);
        const QRect area = page.Area(kind.box);
        // The ink of the kind alone: what the page has over the staff lines
        // and the other records its box crosses.
        const int withoutNotation = darkPixels(bare, area);
        const int onScreen = darkPixels(screen, area) - withoutNotation;
        const int inFile = darkPixels(printed, area) - withoutNotation;
        ASSERT_GT(onScreen, kLeastInk) << "the view draws it";
        EXPECT_NEAR(inFile, onScreen, onScreen / 4);
    }
}
