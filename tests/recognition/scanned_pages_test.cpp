// The degraded pages of data/scan_pages.sh hold their truth where their ink
// went: the pages were turned, sheared, thickened, blurred, shaded and
// thresholded, and their truth moved by the same map; the staff lines of
// the truth run over black pixels, and the note heads' boxes hold ink, on
// every degraded page. A chord diagram's box begins at its nut (its top
// fret line, drawn thick) on the chord diagrams page and its degraded copy.
// No page prints a tuplet across a barline, which no score could hold.

#include "engraved_pages.h"
#include "test_page.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Points looked at along each staff line, and how far (pixels) from the
// line's centre a black pixel may lie: the line is 2 to 4 pixels thick.
constexpr int kLinePoints = 24;
constexpr int kLineReach = 1;
// Shares of the points and heads that must hold ink: specks, thinned ink
// and the threshold open a few gaps.
constexpr double kLineShare = 0.9;
constexpr double kHeadShare = 0.9;
// A head's box (shrunk by a quarter on each side) holds ink in this share
// of its pixels at least, a hollow head's ring included.
constexpr double kHeadInk = 0.15;

std::vector<std::string> DegradedPages()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ORVANTA_RECOGNITION_PAGES)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".tif" && stem.find("_scan") != std::string::npos)
            names.push_back(stem);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every kept page with its truth, engraved and degraded.
std::vector<std::string> TruthPages()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ORVANTA_RECOGNITION_PAGES))
        if (entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Rows above and below a chord diagram box's top where its nut may lie
// (pixels): the degraded copy's ink grew or shrank by a pixel and was
// blurred.
constexpr int kNutReach = 3;
// Share of the box's columns the nut blackens.
constexpr double kNutShare = 0.8;

bool BlackNear(const CTestPage& page, double x, double y)
{
    const int cx = static_cast<int>(std::lround(x));
    const int cy = static_cast<int>(std::lround(y));
    for (int dy = -kLineReach; dy <= kLineReach; ++dy)
        if (cx >= 0 && cx < page.Width() && cy + dy >= 0 && cy + dy < page.Height() &&
            page.Black(cx, cy + dy))
            return true;
    return false;
}

} // namespace

TEST(ScannedPages, TruthLiesOnTheInk)
{
    const std::vector<std::string> pages = DegradedPages();
    ASSERT_FALSE(pages.empty()) << "no degraded pages in " << ORVANTA_RECOGNITION_PAGES;
    for (const std::string& name : pages) {
        SCOPED_TRACE(name);
        const CTestPage page = LoadEngravedPage(name);
        const nlohmann::json truth = LoadPageTruth(name);
        int points = 0;
        int onLine = 0;
        for (const auto& staff : truth["staves"])
            for (const auto& line : staff["lines"])
                for (int k = 0; k < kLinePoints; ++k) {
                    const double t = (k + 0.5) / kLinePoints;
                    const double x = line["x1"].get<double>() +
                                     t * (line["x2"].get<double>() - line["x1"].get<double>());
                    const double y = line["y1"].get<double>() +
                                     t * (line["y2"].get<double>() - line["y1"].get<double>());
                    ++points;
                    onLine += BlackNear(page, x, y) ? 1 : 0;
                }
        EXPECT_GE(onLine, kLineShare * points)
            << onLine << " of " << points << " points on the staff lines";

        int heads = 0;
        int inked = 0;
        for (const auto& head : truth["symbols"]["NoteHead"]) {
            const auto& b = head["box"];
            const double w = b[2].get<double>() - b[0].get<double>();
            const double h = b[3].get<double>() - b[1].get<double>();
            int black = 0;
            int all = 0;
            for (int y = static_cast<int>(b[1].get<double>() + h / 4);
                 y < b[3].get<double>() - h / 4; ++y)
                for (int x = static_cast<int>(b[0].get<double>() + w / 4);
                     x < b[2].get<double>() - w / 4; ++x) {
                    ++all;
                    black += x >= 0 && y >= 0 && x < page.Width() && y < page.Height() &&
                                     page.Black(x, y)
                                 ? 1
                                 : 0;
                }
            ++heads;
            inked += all > 0 && black >= kHeadInk * all ? 1 : 0;
        }
        EXPECT_GE(inked, kHeadShare * heads) << inked << " of " << heads << " heads hold ink";
    }
}

// The truth's box of a chord diagram is LilyPond's SVG of it; the page its
// PDF. A diagram set above a text's skyline stands where the text's width
// puts it, which the two measure apart: the one right of "Andante
// cantabile" had its box 12 pixels above its ink (its nut at 478, the box
// from 466), and was counted missed on the degraded copy.
TEST(ChordDiagramTruth, EachBoxBeginsAtItsNut)
{
    for (const char* name : {"chord_diagrams-1", "chord_diagrams_scan300-1"}) {
        SCOPED_TRACE(name);
        const CTestPage page = LoadEngravedPage(name);
        const nlohmann::json truth = LoadPageTruth(name);
        ASSERT_FALSE(truth["symbols"]["ChordDiagram"].empty());
        for (const auto& diagram : truth["symbols"]["ChordDiagram"]) {
            const auto& b = diagram["box"];
            const int left = static_cast<int>(std::lround(b[0].get<double>()));
            const int right = static_cast<int>(std::lround(b[2].get<double>()));
            const int top = static_cast<int>(std::lround(b[1].get<double>()));
            bool nut = false;
            for (int y = std::max(0, top - kNutReach); y <= top + kNutReach && y < page.Height(); ++y) {
                int black = 0;
                for (int x = std::max(0, left); x < right && x < page.Width(); ++x)
                    black += page.Black(x, y) ? 1 : 0;
                nut = nut || black >= kNutShare * (right - left);
            }
            EXPECT_TRUE(nut) << "no nut at the top of the box at x " << left << " y " << top;
        }
    }
}

// A tuplet of the score lies within one measure, so a page whose bracket
// spans a barline of its staff has a truth no recognition can reach: the
// symbols pages once held measures of five quarters in 4/4, and LilyPond
// drew their triplet across the barline it put after the fourth.
TEST(TupletTruth, NoBracketSpansABarline)
{
    int brackets = 0;
    for (const std::string& name : TruthPages()) {
        SCOPED_TRACE(name);
        const nlohmann::json truth = LoadPageTruth(name);
        if (!truth.contains("symbols") || !truth["symbols"].contains("TupletBracket"))
            continue;
        for (const auto& bracket : truth["symbols"]["TupletBracket"]) {
            ++brackets;
            const auto& lines = truth["staves"][bracket["staff"].get<std::size_t>()]["lines"];
            const double top = lines.front()["y"].get<double>();
            const double bottom = lines.back()["y"].get<double>();
            const auto& b = bracket["box"];
            for (const auto& barline : truth["barlines"]) {
                const double x = barline["x"].get<double>();
                const bool onStaff =
                    barline["top"].get<double>() <= bottom && barline["bottom"].get<double>() >= top;
                EXPECT_FALSE(onStaff && x > b[0].get<double>() && x < b[2].get<double>())
                    << "the bracket from x " << b[0] << " to " << b[2] << " spans the barline at x "
                    << x;
            }
        }
    }
    EXPECT_GT(brackets, 0) << "no tuplet bracket in " << ORVANTA_RECOGNITION_PAGES;
}
