// Skew and staff spacing: on staves drawn pixel by pixel for the rules of
// the estimate, and on a page engraved by LilyPond and turned by ImageMagick
// against the staff lines read from LilyPond's SVG.

#include "handle_test_support.h"
#include "image_test_support.h"
#include "images/skew_estimate.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <vector>

namespace
{

constexpr int kWidth = 2000;
constexpr int kHeight = 2048;

// A horizontal stroke across the middle half of the page and beyond:
// starting at row `y` on the left edge, sloping down by `slope` rows per
// column, `thickness` rows thick.
struct Stroke {
    double y;
    int thickness;
};

// A page in handle sense with the strokes drawn across columns 300..1700,
// pixel by pixel into its rows (a clear bit is black).
ImageHandle drawStrokes(const std::vector<Stroke>& strokes, double slope)
{
    ImageHandle page;
    if (ImgCreate(kHeight, kWidth, nullptr, 0, &page) != kImgOk)
        return nullptr;
    ImageRecord* record = ImgRecord(page.get());
    for (const Stroke& stroke : strokes) {
        for (int x = 300; x < 1700; ++x) {
            const int top = static_cast<int>(std::lround(stroke.y + slope * x));
            for (int y = std::max(top, 0); y < std::min(top + stroke.thickness, kHeight); ++y)
                ImageGetRow(record, y)[x >> 3] &= static_cast<std::uint8_t>(~(0x80 >> (x & 7)));
        }
    }
    return page;
}

// Staves of five lines 3 rows thick, each line `spacings` below the one
// before it, starting at each of `tops`.
std::vector<Stroke> staves(const std::vector<int>& tops, const std::vector<int>& spacings)
{
    std::vector<Stroke> strokes;
    for (const int top : tops) {
        double y = top;
        strokes.push_back({y, 3});
        for (const int spacing : spacings) {
            y += spacing;
            strokes.push_back({y, 3});
        }
    }
    return strokes;
}

double estimate(HIMAGE handle, bool smooth, int* spacing, int dpi = 300)
{
    return ImgEstimateSkew(handle, smooth, spacing, dpi);
}

// The mean distance between neighbouring staff lines of the engraved page,
// from its truth.
double truthSpacing()
{
    std::ifstream file(PagePath("skew_page.json"));
    const nlohmann::json truth = nlohmann::json::parse(file);
    double sum = 0.0;
    int count = 0;
    for (const auto& staff : truth["staves"]) {
        const auto& lines = staff["lines"];
        for (std::size_t i = 1; i < lines.size(); ++i, ++count)
            sum += lines[i]["y"].get<double>() - lines[i - 1]["y"].get<double>();
    }
    return count > 0 ? sum / count : 0.0;
}

} // namespace

TEST(SkewEstimate, StavesDrawnByTheRules)
{
    // Three staves in the first band (rows 256 to 1280 of 2048), sloping
    // down to the right by one row in a hundred columns.
    const std::vector<int> tops = {400, 600, 800};
    struct Row {
        const char* name;
        std::vector<Stroke> strokes;
        double slope;
        double angle;
        double tolerance;
    };
    const Row rows[] = {
        {"a blank page", {}, 0.01, 0.0, 0.0},
        {"four lines are no staff", staves(tops, {20, 20, 20}), 0.01, 0.0, 0.0},
        {"a spacing of 24 among 20 is no staff", staves(tops, {20, 20, 20, 24}), 0.01, 0.0, 0.0},
        {"one of 23 among 20 is", staves(tops, {20, 20, 20, 23}), 0.01, -0.573, 0.02},
        {"one of 24 first among 20 is none", staves(tops, {24, 20, 20, 20}), 0.01, 0.0, 0.0},
        {"sloping down by 1 in 100", staves(tops, {20, 20, 20, 20}), 0.01, -0.573, 0.02},
        {"sloping up by 1 in 100", staves({420, 620, 820}, {20, 20, 20, 20}), -0.01, 0.573, 0.02},
        {"level", staves(tops, {20, 20, 20, 20}), 0.0, 0.0, 1e-9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ImageHandle page = drawStrokes(row.strokes, row.slope);
        int spacing = -1;
        const double angle = estimate(page.get(), true, &spacing);
        if (row.tolerance == 0.0)
            EXPECT_EQ(angle, 0.0);
        else
            EXPECT_NEAR(angle, row.angle, row.tolerance);
    }
}

TEST(SkewEstimate, TurningByTheEstimateStraightensThePage)
{
    const ImageHandle page = drawStrokes(staves({400, 600, 800}, {20, 20, 20, 20}), 0.01);
    int spacing = 0;
    const double angle = estimate(page.get(), true, &spacing);
    ASSERT_LT(angle, -0.5);
    ASSERT_EQ(ImgRotate(page.get(), angle, false), kImgOk);
    EXPECT_NEAR(estimate(page.get(), true, &spacing), 0.0, 0.05);
}

TEST(SkewEstimate, TheSpacingIsTheCommonestOrTheLast)
{
    // Staves 20 rows apart but for the last staff's, 24; a lone line below.
    std::vector<Stroke> strokes = staves({400, 600}, {20, 20, 20, 20});
    for (const Stroke& s : staves({800}, {24, 24, 24, 24}))
        strokes.push_back(s);
    strokes.push_back({1000, 3});
    const ImageHandle page = drawStrokes(strokes, 0.0);
    int smoothed = 0;
    estimate(page.get(), true, &smoothed);
    EXPECT_EQ(smoothed, 20);
    int last = 0;
    estimate(page.get(), false, &last);
    EXPECT_EQ(last, 1000 - (800 + 4 * 24));
}

TEST(SkewEstimate, ThickBarsAreNoLinesAtSixHundredDpi)
{
    // A thin line and a bar below it: the spacing between them is measured
    // only when the bar counts as a line (fewer than 600 / 5 + 1 rows less
    // one).
    struct Row {
        const char* name;
        int barRows;
        int spacing;
    };
    const Row rows[] = {
        {"120 rows are a line", 120, 1000 + 119 / 2 - 900},
        {"130 rows are not", 130, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ImageHandle page = drawStrokes({{900, 1}, {1000, row.barRows}}, 0.0);
        int spacing = -1;
        EXPECT_EQ(estimate(page.get(), false, &spacing, 600), 0.0);
        EXPECT_EQ(spacing, row.spacing);
    }
}

TEST(SkewEstimate, OnlyOneBitPagesBehindValidHandles)
{
    int spacing = -1;
    EXPECT_EQ(ImgEstimateSkew(nullptr, true, &spacing, 300), 0.0);
    EXPECT_EQ(spacing, 0);
    const ImageRecordPtr grey =
        MakeImage(64, 64, kImageGrey, [](int, int y) { return y % 20 == 0 ? 0u : 255u; });
    ImageHandle handle;
    ASSERT_EQ(ImgLoadPage(nullptr, 1, &handle), kImgOk);
    handle->m_pRecord = ImageNew();
    ASSERT_EQ(ImageCopy(handle->m_pRecord.get(), grey.get()), kImageOk);
    EXPECT_EQ(ImgEstimateSkew(handle.get(), true, &spacing, 300), 0.0);

    // A page a few rows high ends the search instead of holding it.
    const ImageHandle tiny = MakeHandleImage(64, 3, [](int, int) { return false; });
    EXPECT_EQ(ImgEstimateSkew(tiny.get(), true, &spacing, 300), 0.0);
}

TEST(SkewEstimate, EngravedPagesTurnedByImageMagick)
{
    const double truth = truthSpacing();
    ASSERT_GT(truth, 15.0);
    struct Row {
        const char* file;
        double turned; // clockwise, as ImageMagick turns
    };
    const Row rows[] = {
        {"skew_page.tif", 0.0},
        {"skew_page_turned_-1.tif", -1.0},
        {"skew_page_turned_-0.3.tif", -0.3},
        {"skew_page_turned_0.3.tif", 0.3},
        {"skew_page_turned_1.tif", 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        ImageHandle page;
        ASSERT_EQ(ImgLoadPage(PagePath(row.file).c_str(), 1, &page), kImgOk);
        int spacing = 0;
        const double angle = ImgEstimateSkew(page.get(), true, &spacing, 300);
        EXPECT_NEAR(angle, -row.turned, 0.05);
        EXPECT_NEAR(spacing, truth, 1.0);
        // Straightened, what is left is within what two estimates can miss.
        ASSERT_EQ(ImgRotate(page.get(), angle, false), kImgOk);
        EXPECT_NEAR(ImgEstimateSkew(page.get(), true, &spacing, 300), 0.0, 0.1);
    }
}

TEST(SkewEstimate, DpiFromPixelsPerMetre)
{
    struct Row {
        const char* name;
        int pels;
        int dpi;
        int storedPels;
    };
    const Row rows[] = {
        {"300 dpi exactly, truncated", static_cast<int>(300 / 0.0254), 300, 11811},
        {"200 dpi as the library stores it", 7800, 198, 7800},
        {"hundredths of a dpi", 393700, 100, 3937},
        {"7000 dpi is taken as it is", static_cast<int>(7000 / 0.0254), 7000, 275590},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImageHandle page = MakeHandleImage(8, 8, [](int, int) { return false; });
        ImageSetXPelsPerMeter(ImgRecord(page.get()), row.pels);
        ImageSetYPelsPerMeter(ImgRecord(page.get()), 11811);
        int x = 0, y = 0;
        ASSERT_EQ(ImgGetDpi(page.get(), &x, &y), kImgOk);
        EXPECT_EQ(x, row.dpi);
        EXPECT_EQ(y, 300);
        EXPECT_EQ(ImageGetBitmapInfo(ImgRecord(page.get()))->biXPelsPerMeter, row.storedPels);
        ASSERT_EQ(ImgGetDpi(page.get(), &x, &y), kImgOk);
        EXPECT_EQ(x, row.dpi);
    }
}
