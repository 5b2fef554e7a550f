// Save as PDF of a score of two score parts (3 and 4 pages, page 3 in
// landscape), read back by poppler: the page count, each page's paper and
// orientation, the music font embedded, page 5 being the second part's page
// 2, page 1 lying where the screen draws it, "Print in Black", and a file
// that cannot be written.

#include "poppler_tools.h"
#include "two_part_score.h"

#include "print/pdf_export.h"
#include "print/print_pages.h"
#include "store/records/mark_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/stave_stream_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

// Rendered at the file's resolution, the printed page is the page drawn
// offscreen at the print ratio of a 300-dpi printer (97 % of its size).
constexpr int kRenderDpi = 300;
constexpr CScaleRatio kScreenRatio{29100, 30000};
// Colours are looked for at a quarter of that.
constexpr int kColourDpi = 75;
constexpr CScaleRatio kColourRatio{1, 4};
// Letter paper in points, upright.
constexpr double kLetterWidth = 612;
constexpr double kLetterHeight = 792;

bool dark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

bool coloured(QRgb pixel)
{
    const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    return high - low > 48;
}

int countPixels(const QImage& image, bool (*test)(QRgb))
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += test(row[x]) ? 1 : 0;
    }
    return count;
}

// Whether two lists of staff-line rows name the same lines within a pixel.
void expectSameRows(const std::vector<int>& printed, const std::vector<int>& screen)
{
    ASSERT_FALSE(screen.empty());
    for (const int row : printed) {
        const bool near = std::any_of(screen.begin(), screen.end(),
                                      [row](int other) { return std::abs(other - row) <= 1; });
        EXPECT_TRUE(near) << "printed staff line at row " << row;
    }
    for (const int row : screen) {
        const bool near = std::any_of(printed.begin(), printed.end(),
                                      [row](int other) { return std::abs(other - row) <= 1; });
        EXPECT_TRUE(near) << "screen staff line at row " << row << " not printed";
    }
}

class PdfExport : public ::testing::Test
{
protected:
    QString Save(const PrintRange& range)
    {
        const QString path = m_Folder.filePath(QStringLiteral("score.pdf"));
        std::string error;
        EXPECT_TRUE(SaveScorePdf(m_Score.Score(), *m_Score.staves, range, path.toStdString(),
                                 &error))
            << error;
        return path;
    }
    PrintRange AllParts() { return MakePrintRange(m_Score.Context(), 0, true); }

    QTemporaryDir m_Folder;
    TwoPartScore m_Score;
};

} // namespace

TEST_F(PdfExport, EveryPageOnItsOwnPaper)
{
    const QString pdf = Save(AllParts());
    ASSERT_EQ(PdfPageCount(pdf), 7);
    const std::vector<PdfPageSize> sizes = PdfPageSizes(pdf, 7);
    ASSERT_EQ(sizes.size(), 7u);
    for (int page = 1; page <= 7; ++page) {
        SCOPED_TRACE(page);
        const bool landscape = page == kLandscapePrintPage;
        // The page after the landscape one is upright again: each page is
        // chosen before its paper is set.
        EXPECT_DOUBLE_EQ(sizes[page - 1].m_dWidth, landscape ? kLetterHeight : kLetterWidth);
        EXPECT_DOUBLE_EQ(sizes[page - 1].m_dHeight, landscape ? kLetterWidth : kLetterHeight);
    }
    const std::vector<std::string> fonts = PdfFontNames(pdf);
    EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(), [](const std::string& name) {
        return name.find("Bravura") != std::string::npos;
    })) << "the music font is embedded";
}

TEST_F(PdfExport, PageFiveIsTheSecondPartsPageTwo)
{
    const QString pdf = Save(AllParts());
    const std::vector<int> printed = StaffLineRows(RenderPdfPage(pdf, 5, kRenderDpi));
    expectSameRows(printed, StaffLineRows(m_Score.Render(1, 1, kScreenRatio)));
    // Four systems of one five-line stave.
    EXPECT_NE(StaffLineRows(m_Score.Render(0, 1, kScreenRatio)).size(), printed.size());
}

TEST_F(PdfExport, FirstPageLiesWhereTheScreenDrawsIt)
{
    const QString pdf = Save(AllParts());
    const QImage printed = RenderPdfPage(pdf, 1, kRenderDpi);
    const QImage screen = m_Score.Render(0, 0, kScreenRatio);
    expectSameRows(StaffLineRows(printed), StaffLineRows(screen));
    // Thresholded, the printed ink is ink on the screen too, give or take
    // the edge pixel that the two rasterisers round differently.
    int ink = 0;
    int matched = 0;
    const int width = std::min(printed.width(), screen.width());
    const int height = std::min(printed.height(), screen.height());
    for (int y = 1; y + 1 < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(printed.constScanLine(y));
        for (int x = 1; x + 1 < width; ++x) {
            if (!dark(row[x]))
                continue;
            ++ink;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                const auto* other = reinterpret_cast<const QRgb*>(screen.constScanLine(y + dy));
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = dark(other[x + dx]);
            }
            matched += near ? 1 : 0;
        }
    }
    ASSERT_GT(ink, 1000);
    EXPECT_GE(matched * 100, ink * 95) << matched << " of " << ink;
}

namespace
{

// The smallest rectangle of `area` holding every dark pixel of the image;
// empty when there is none.
QRect inkBox(const QImage& image, const QRect& area)
{
    QRect box;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (dark(row[x]))
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

} // namespace

// A metronome mark prints at the size the screen shows it: its ink, the
// beat note and the tempo, takes the same room in the file as on the
// screen at the same scale (its tempo had shrunk to about a quarter).
TEST_F(PdfExport, AMetronomeMarkKeepsItsSize)
{
    // A mark above the first staff of the first page, right of the hairpin
    // and the trill.
    ScoreContext* context = m_Score.Context();
    ResetCursor(context, 2);
    ASSERT_NE(SelectScorePart(context, 2, 0), 0);
    ASSERT_NE(SelectPage(context, 2, 0), 0);
    ASSERT_NE(SelectSystem(context, 2, 0), 0);
    ASSERT_NE(SelectStave(context, 2, 0), 0);
    const SRect stave = *GetStaveRect(context, 2);
    constexpr SRect kMark{1400, -200, 1900, -80};
    StaveWriter writer(context, 2);
    auto* mark = reinterpret_cast<MetronomeRecord*>(writer.At(writer.Record(OT_TEMK, kMark)));
    mark->m_bValue = 4;
    mark->m_wTempo = 120;
    ResetCursor(context, 2);

    const QString pdf = Save(MakePrintRange(context, 0, false));
    const QImage printed = RenderPdfPage(pdf, 1, kRenderDpi);
    const QImage screen = m_Score.Render(0, 0, kScreenRatio);
    // Where the mark lies, with room around it for a mark drawn too large.
    const QRect area(QPoint(kScreenRatio.Scale(stave.left + kMark.left - 100),
                            kScreenRatio.Scale(stave.top + kMark.top - 100)),
                     QPoint(kScreenRatio.Scale(stave.left + kMark.right + 300),
                            kScreenRatio.Scale(stave.top + kMark.bottom)));
    const QRect onScreen = inkBox(screen, area);
    const QRect inFile = inkBox(printed, area);
    ASSERT_FALSE(onScreen.isEmpty()) << "no mark on the screen";
    ASSERT_FALSE(inFile.isEmpty()) << "no mark in the file";
    EXPECT_NEAR(inFile.width(), onScreen.width(), 0.05 * onScreen.width());
    EXPECT_NEAR(inFile.height(), onScreen.height(), 0.05 * onScreen.height());
}

// The file's title is the score's, else the file's name.
TEST_F(PdfExport, TheFileIsTitledAfterTheScore)
{
    m_Score.Context()->m_szTitle[0] = '\0';
    EXPECT_EQ(PdfTitle(Save(AllParts())), "score") << "an untitled score: the file's name";
    std::strcpy(m_Score.Context()->m_szTitle, "Sonatine \xE9l\xE9gante");
    EXPECT_EQ(PdfTitle(Save(AllParts())), "Sonatine \u00E9l\u00E9gante");
}

TEST_F(PdfExport, PrintInBlackPrintsNoColourAndTheScreenKeepsIt)
{
    ViewDrawOptions& options = m_Score.staves->m_Options;
    options.m_wOptions = static_cast<std::uint16_t>(
        (options.m_wOptions & ~kViewColourModeMask) | kColourByVoice | kViewPrintInBlack);
    options.m_crNoVoice = RGB(255, 0, 0);
    options.m_acrVoice.fill(RGB(255, 0, 0));
    const std::uint16_t word = options.m_wOptions;
    ASSERT_GT(countPixels(m_Score.Render(0, 0, kColourRatio), coloured), 0)
        << "the page shows colours by voice";

    const QString pdf = Save(MakePrintRange(m_Score.Context(), 0, false));
    EXPECT_EQ(countPixels(RenderPdfPage(pdf, 1, kColourDpi), coloured), 0);
    EXPECT_EQ(options.m_wOptions, word);
    EXPECT_GT(countPixels(m_Score.Render(0, 0, kColourRatio), coloured), 0)
        << "the screen shows the colours again";
}

TEST_F(PdfExport, AFileThatCannotBeWrittenLeavesNothing)
{
    std::string error;
    EXPECT_FALSE(SaveScorePdf(m_Score.Score(), *m_Score.staves, AllParts(),
                              m_Folder.filePath(QStringLiteral("missing/score.pdf")).toStdString(),
                              &error));
    EXPECT_FALSE(error.empty());

    const QString old = m_Folder.filePath(QStringLiteral("old.pdf"));
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    ASSERT_EQ(chmod(old.toLocal8Bit().constData(), 0444), 0);
    error.clear();
    EXPECT_FALSE(SaveScorePdf(m_Score.Score(), *m_Score.staves, AllParts(), old.toStdString(),
                              &error));
    EXPECT_FALSE(error.empty());
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(m_Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("old.pdf")})
        << "no temporary file is left beside it";
}
