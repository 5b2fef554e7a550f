// Score files of every older version, written by an independent script
// from the layout of the format, read and painted by the score view at
// 25 %: the page's rectangle at the zoom, its colour inside and the
// workspace outside, and the five staff lines where the stave puts them.

#include "view_fixture.h"

#include "view/notation_drawing.h"
#include "view/page_renderer.h"
#include "view/score_renderer.h"

#include "store/score_access.h"
#include "vovdoc/vov_file.h"
#include "vovdoc/vov_io.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using view_test::rgbOf;

constexpr int kZoom25 = 6;
constexpr LSize kClient{900, 1100};

std::vector<std::uint8_t> readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

TEST(FixtureRenders, EveryVersionPaintsItsPageAndStaff)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string command = std::string(ORVANTA_PYTHON) + " " + ORVANTA_VOV_FIXTURE_WRITER +
                                " write " + folder.path().toStdString();
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const int version : {264, 265, 272, 274, 276, 284, 288, 290, 294, 295, 297, 298}) {
        SCOPED_TRACE(version);
        CEMFDoc doc;
        doc.CreateScore();
        CVovFile file(readBytes(folder.filePath(QStringLiteral("v%1.vov").arg(version))));
        ASSERT_EQ(ReadVovFile(*doc.GetScore(), file, &doc.m_DrumTrack), VovError::None);
        CScore& score = *doc.GetScore();
        ScoreContext* context = score.GetContext();
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        CScoreRenderer staves(score);
        CPageRenderer pages(score, staves);
        LastZoomIndex() = kZoom25;
        CPageView view(score, pages, staves);
        view.Layout(kClient);
        QImage image(kClient.cx, kClient.cy, QImage::Format_RGB32);
        image.fill(Qt::red);
        {
            CPainterDC dc(image);
            view.Paint(dc, {0, 0, kClient.cx, kClient.cy});
        }
        const PageFormat* format = GetEffectivePageFormat(context, 1);
        ASSERT_NE(format, nullptr);
        const CScaleRatio& ratio = view.Ratio();
        const int width = ratio.Scale(format->Width());
        const int height = ratio.Scale(format->Height());
        ASSERT_GT(width, 100);
        ASSERT_LT(width + 2, kClient.cx);
        // The page's white runs to its right edge, the workspace beyond it.
        const QRgb page = rgbOf(staves.m_Options.m_crPageBackground);
        const QRgb workspace = rgbOf(kWorkspaceColour);
        EXPECT_EQ(image.pixel(width - 1, kClient.cy / 2), page);
        EXPECT_EQ(image.pixel(width, kClient.cy / 2), workspace);
        if (height < kClient.cy) {
            EXPECT_EQ(image.pixel(width / 2, height - 1), page);
            EXPECT_EQ(image.pixel(width / 2, height), workspace);
        }
        for (int y = 0; y < kClient.cy; y += 9)
            ASSERT_NE(image.pixel(kClient.cx - 1, y), qRgb(255, 0, 0)) << "unpainted at " << y;

        // The staff: five lines from the stave's top, a quarter of its height
        // apart; the staff metrics scale the space once, so the lines lie at
        // Scale(top) + i x Scale(space).
        SelectSystem(context, 1, 0);
        SelectStave(context, 1, 0);
        const SRect* stave = GetStaveRect(context, 1);
        ASSERT_NE(stave, nullptr);
        const int top = ratio.Scale(stave->top);
        const int space = ratio.Scale((stave->bottom - stave->top) / 4);
        const int x = ratio.Scale(stave->right) - 3;
        std::vector<int> lines;
        for (int y = top - 3; y <= ratio.Scale(stave->bottom) + 3; ++y)
            if (image.pixel(x, y) != page && image.pixel(x, y - 1) == page)
                lines.push_back(y);
        ASSERT_EQ(lines.size(), 5u);
        for (int line = 0; line < 5; ++line)
            EXPECT_NEAR(lines[static_cast<std::size_t>(line)], top + line * space, 1.0) << line;
    }
}

// The fixture's note with its staff position code set far outside the
// staff: 0 puts its head and ledger lines some 68 spaces below the top
// line, past the page's bottom; 255 some 59 spaces above it, past its top.
// (Its clef, at the stave's top-left corner, reaches past the page's top
// and left edges too.) The page shows what lies on it, and not one pixel
// of ink falls on the workspace around it, in the one-page layout and in
// true scrolling.
TEST(FixtureRenders, ANoteBeyondItsPageLeavesTheWorkspaceBare)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string command = std::string(ORVANTA_PYTHON) + " " + ORVANTA_VOV_FIXTURE_WRITER +
                                " write " + folder.path().toStdString();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::uint8_t> fixture = readBytes(folder.filePath(QStringLiteral("v298.vov")));
    const std::string_view tag = "not~";
    const auto note = std::search(fixture.begin(), fixture.end(), tag.begin(), tag.end());
    ASSERT_NE(note, fixture.end());
    const auto codeAt = static_cast<std::size_t>(note - fixture.begin()) + 9;
    struct Row {
        const char* name;
        std::uint8_t code;
        int trueScroll;
    };
    const Row rows[] = {
        {"below the page, one page", 0, kTrueScrollOff},
        {"above the page, one page", 255, kTrueScrollOff},
        {"below the page, true scrolling", 0, kTrueScrollVertical},
        {"above the page, true scrolling", 255, kTrueScrollVertical},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> bytes = fixture;
        bytes[codeAt] = row.code;
        CEMFDoc doc;
        doc.CreateScore();
        CVovFile file(bytes);
        ASSERT_EQ(ReadVovFile(*doc.GetScore(), file, &doc.m_DrumTrack), VovError::None);
        CScore& score = *doc.GetScore();
        ScoreContext* context = score.GetContext();
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        CScoreRenderer staves(score);
        CNotationDrawing notation(score, staves);
        staves.m_pSeams = &notation;
        CPageRenderer pages(score, staves);
        LastZoomIndex() = kZoom25;
        CPageView view(score, pages, staves);
        view.m_nFrameWidth = 0;
        view.Layout(kClient);
        view.SetTrueScroll(row.trueScroll);
        QImage image(kClient.cx, kClient.cy, QImage::Format_RGB32);
        image.fill(Qt::red);
        {
            CPainterDC dc(image);
            view.Paint(dc, {0, 0, kClient.cx, kClient.cy});
        }
        // Where the page lies on the client: its colour runs from the
        // first page-coloured row and column of the middle.
        const QRgb page = rgbOf(staves.m_Options.m_crPageBackground);
        const QRgb workspace = rgbOf(kWorkspaceColour);
        int top = 0;
        while (top < kClient.cy && image.pixel(kClient.cx / 4, top) != page)
            ++top;
        ASSERT_LT(top, kClient.cy);
        const PageFormat* format = GetEffectivePageFormat(context, 1);
        ASSERT_NE(format, nullptr);
        const int height = view.Ratio().Scale(format->Height());
        const int width = view.Ratio().Scale(format->Width());
        int left = 0;
        while (left < kClient.cx && image.pixel(left, top + 1) == workspace)
            ++left;
        int ink = 0;
        int inkOnPage = 0;
        for (int y = 0; y < kClient.cy; ++y)
            for (int x = 0; x < kClient.cx; ++x) {
                const bool onPage = y >= top && y < top + height && x >= left && x < left + width;
                const QRgb pixel = image.pixel(x, y);
                if (onPage)
                    inkOnPage += pixel != page ? 1 : 0;
                else
                    ink += pixel != workspace ? 1 : 0;
            }
        EXPECT_EQ(ink, 0) << "pixels off the page that are not the workspace";
        EXPECT_GT(inkOnPage, 0);
    }
}

} // namespace
