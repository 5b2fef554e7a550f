// Score files of every older version, written by an independent script
// from the layout of the format, read and painted by the score view at
// 25 %: the page's rectangle at the zoom, its colour inside and the
// workspace outside, and the five staff lines where the stave puts them.

#include "view_fixture.h"

#include "view/page_renderer.h"
#include "view/score_renderer.h"

#include "store/score_access.h"
#include "vovdoc/vov_file.h"
#include "vovdoc/vov_io.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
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

} // namespace
