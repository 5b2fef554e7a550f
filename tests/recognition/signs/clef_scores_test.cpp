// The clef shape scores on LilyPond's clefs (systems-1: a treble clef on
// staff 0, a bass clef on staff 1, an alto clef on staff 3; candidate =
// the truth box's columns between the staff's top and bottom line): the
// values of the walks left to this program, pinned; the size tests that
// give 0; a barline touching a treble clef cut away; the bass score in
// collecting mode, which stops only where a candidate cannot pass; and
// collecting mode's one pending candidate.

#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/clef_candidates.h"
#include "recognition/signs/clef_scores.h"
#include "recognition/signs/column_operations.h"
#include "sign_pages.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

SRect TruthCandidate(CSignPage& page, int s)
{
    const StaffRowSet rows = page.Rows(s);
    const auto& box = page.Truth()["clefs"][s]["box"];
    return SRect{static_cast<std::int16_t>(box[0].get<double>()),
                 static_cast<std::int16_t>(rows.m_pStaff->Breaks[0].y[0]),
                 static_cast<std::int16_t>(box[2].get<double>() + 1),
                 static_cast<std::int16_t>(rows.m_pStaff->Breaks[0].y[4])};
}

// Feature values (1-based) of the walks, as measured on the engraving.
TEST(ClefScores, TheWalksMeasureLilyPondsClefs)
{
    CSignPage page("systems-1");
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    const std::span<std::int16_t> scratch = lists.Buffers().m_Projection;
    ClefFeatureValues v;

    SRect treble = TruthCandidate(page, 0);
    EXPECT_GT(ScoreTrebleClef(page.Page(), treble, scratch, kClefBest, &v), 0.99);
    EXPECT_NEAR(v.value[6], 0.2276, 0.0001) << "7: channel of the upper loop";
    EXPECT_NEAR(v.value[7], 0.3818, 0.0001) << "8: slant of the central stroke";
    EXPECT_NEAR(v.value[8], 2.0, 0.0001) << "9: roundness of the lower loop";

    SRect bass = TruthCandidate(page, 1);
    EXPECT_NEAR(ScoreBassClef(page.Page(), bass, scratch, kClefBest, &v), 0.793, 0.001);
    EXPECT_NEAR(v.value[7], 1.0, 0.0001) << "8: contour sweep of the lower half";
    EXPECT_NEAR(v.value[8], 1.0, 0.0001)
        << "9: one dot found beside a candidate that holds its dots";
    EXPECT_NEAR(v.value[9], 0.2321, 0.0001) << "10: centroid drift";
    EXPECT_EQ(v.value[10], -1.0) << "11: no row meets the descent's row rule (unmeasured)";

    SRect alto = TruthCandidate(page, 3);
    EXPECT_NEAR(ScoreCClef(page.Page(), alto, scratch, &v), 0.971, 0.001);
    EXPECT_NEAR(v.value[5], 0.2338, 0.0001) << "6: upper bump, inner edge";
    EXPECT_NEAR(v.value[6], 0.3896, 0.0001) << "7: upper bump, outer edge";
    EXPECT_NEAR(v.value[7], 0.2597, 0.0001) << "8: lower bump, inner edge";
    EXPECT_NEAR(v.value[8], 0.4156, 0.0001) << "9: lower bump, outer edge";
}

// A candidate more than twice as wide as the staff is high scores 0, and so
// does a barline as a C clef.
TEST(ClefScores, CandidatesOfTheWrongSizeScoreZero)
{
    CSignPage page("systems-1");
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    const std::span<std::int16_t> scratch = lists.Buffers().m_Projection;
    const SRect clef = TruthCandidate(page, 1);
    const int h = clef.bottom - clef.top;
    SRect wide = clef;
    wide.right = static_cast<std::int16_t>(wide.left + 2 * h + 1);
    SRect bassWide = wide;
    EXPECT_EQ(ScoreBassClef(page.Page(), bassWide, scratch, kClefBest), 0);
    SRect trebleWide = wide;
    EXPECT_EQ(ScoreTrebleClef(page.Page(), trebleWide, scratch, kClefBest), 0);
    // The barline after the alto clef's first measure.
    const StaffRowSet rows = page.Rows(3);
    const BarlineBlock& bars = page.Bars(3);
    int row = 1;
    while (row < bars.Count() && bars.rows[row].left < rows.m_pStaff->XStart + 2 * h)
        ++row;
    ASSERT_LT(row, bars.Count());
    SRect barline{static_cast<std::int16_t>(bars.rows[row].left - 2), clef.top,
                  static_cast<std::int16_t>(bars.rows[row].right + 2), clef.bottom};
    barline.top = static_cast<std::int16_t>(rows.m_pStaff->Breaks[0].y[0]);
    barline.bottom = static_cast<std::int16_t>(rows.m_pStaff->Breaks[0].y[4]);
    EXPECT_EQ(ScoreCClef(page.Page(), barline, scratch), 0);
}

// A system's barline drawn against the treble clef's left side, reaching
// past the clef above and below, is cut away before the features are
// measured. (A barline only as high as the staff is not: it holds less
// than 7/8 of the clef's height.)
TEST(ClefScores, ABarlineTouchingATrebleClefIsCutAway)
{
    int barLeft = 0;
    CSignPage page("systems-1", [&](CTestPage& image, const nlohmann::json& truth) {
        const auto& box = truth["clefs"][0]["box"];
        const auto& lines = truth["staves"][0]["lines"];
        barLeft = static_cast<int>(box[0].get<double>()) - 4;
        const int top = static_cast<int>(lines[0]["y"].get<double>());
        const int bottom = static_cast<int>(lines[4]["y"].get<double>());
        for (int y = top - (bottom - top) / 2; y <= bottom + (bottom - top) / 2; ++y)
            for (int x = barLeft; x < barLeft + 5; ++x)
                image.SetBlack(x, y, true);
    });
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    SRect rect = TruthCandidate(page, 0);
    rect.left = static_cast<std::int16_t>(barLeft);
    EXPECT_GT(ScoreTrebleClef(page.Page(), rect, lists.Buffers().m_Projection, kClefBest), 0.9);
    EXPECT_GE(rect.left, barLeft + 5) << "the narrowed symbol starts right of the barline";
}

// A run of ink that starts beside the bass clef in one of its staff
// spaces and goes on for many spaces (a tie, a slur, the staff line of a
// turned page between two rows) is no dot: the clef's rectangle is not
// widened over it, and keeps a clef's width.
TEST(ClefScores, ALongRunBesideABassClefIsNoDot)
{
    SRect clef{};
    CSignPage page("systems-1", [&](CTestPage& image, const nlohmann::json& truth) {
        const auto& box = truth["clefs"][1]["box"];
        const auto& lines = truth["staves"][1]["lines"];
        const int top = static_cast<int>(lines[0]["y"].get<double>());
        const int bottom = static_cast<int>(lines[4]["y"].get<double>());
        const int space = (bottom - top) / 4;
        const int right = static_cast<int>(box[2].get<double>());
        // Three rows in the middle of the third space from the top, from
        // the clef's right edge on for twenty spaces.
        const int y = top + 2 * space + space / 2 - 1;
        for (int row = y; row < y + 3; ++row)
            for (int x = right - 1; x < right + 20 * space; ++x)
                image.SetBlack(x, row, true);
    });
    clef = TruthCandidate(page, 1);
    const int h = clef.bottom - clef.top;
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    SRect rect = clef;
    ScoreBassClef(page.Page(), rect, lists.Buffers().m_Projection, kClefBest);
    EXPECT_LE(rect.right - rect.left, h) << "a clef is at most a staff height wide";
}

// The bass score on LilyPond's F clefs: the start clef's best candidate
// is enough for a start clef, and in collecting mode (the truth box's
// columns, the dots among them) feature 11 finds its row inside the arc
// and measures the descent, so a bass clef change scores above the
// collecting threshold of 0.86 and is handed over.
TEST(ClefScores, TheBassScorePassesTheCollectingThreshold)
{
    CSignPage page("systems-1");
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    for (int s : {1, 4}) {
        const StaffRowSet rows = page.Rows(s);
        const StaffRecord& staff = *rows.m_pStaff;
        const int h = staff.Breaks[0].y[4] - staff.Breaks[0].y[0];
        const SRect window{static_cast<std::int16_t>(staff.XStart),
                           static_cast<std::int16_t>(staff.Breaks[0].y[0]),
                           static_cast<std::int16_t>(staff.XStart + 9 * h / 8),
                           static_cast<std::int16_t>(staff.Breaks[0].y[4])};
        ClefFinderInput in{page.Page(),
                           s,
                           window,
                           window,
                           window,
                           lists.Buffers().m_Profile,
                           lists.Buffers().m_Projection,
                           nullptr,
                           nullptr};
        ProjectColumns(page.Page(), window, lists.Buffers().m_Profile);
        ClefBest best;
        FindBassClefs(in, h, &best);
        EXPECT_GT(best.score, 0.66) << "staff " << s << ": enough for the start clef";

        SRect bass = TruthCandidate(page, s);
        ClefFeatureValues v;
        EXPECT_GT(
            ScoreBassClef(page.Page(), bass, lists.Buffers().m_Projection, kClefCollecting, &v),
            kClefCollectScore)
            << "staff " << s;
        EXPECT_GT(v.value[10], 0.11) << "staff " << s << ": 11, descent, in its core";
    }
}

// In collecting mode a score may stop once it can no longer pass the
// collecting threshold. On the clef changes page (each clef's columns, and
// windows of three quarters and a whole staff height slid along every
// staff by a quarter of it), a candidate that passes scores exactly as with
// every walk measured, with the same rectangle, and one that stops scores
// no more than the threshold, as it would have.
TEST(ClefScores, ACollectingScoreStopsOnlyWhereItCannotPass)
{
    using Score = double (*)(const CRecognitionPage&, SRect&, std::span<std::int16_t>, int,
                             ClefFeatureValues*);
    struct Shape {
        const char* name;
        Score score;
    };
    const Shape shapes[] = {{"bass", &ScoreBassClef}, {"treble", &ScoreTrebleClef}};
    CSignPage page("clef_changes-1");
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    const std::span<std::int16_t> scratch = lists.Buffers().m_Projection;
    std::vector<SRect> candidates;
    for (int s = 0; s < page.Staves(); ++s) {
        const StaffRecord& staff = *page.Rows(s).m_pStaff;
        const auto top = static_cast<std::int16_t>(staff.Breaks[0].y[0]);
        const auto bottom = static_cast<std::int16_t>(staff.Breaks[0].y[4]);
        const int h = bottom - top;
        for (const auto& clef : page.Truth()["clefs"])
            if (clef["staff"].get<int>() == s)
                candidates.push_back({static_cast<std::int16_t>(clef["box"][0].get<double>()), top,
                                      static_cast<std::int16_t>(clef["box"][2].get<double>() + 1),
                                      bottom});
        for (int x = staff.XStart; x + h <= staff.XEnd; x += h / 4)
            for (const int w : {3 * h / 4, h})
                candidates.push_back({static_cast<std::int16_t>(x), top, static_cast<std::int16_t>(x + w), bottom});
    }
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        int passing = 0;
        for (const SRect& candidate : candidates) {
            SRect measured = candidate;
            ClefFeatureValues v;
            const double full = shape.score(page.Page(), measured, scratch, kClefCollecting, &v);
            SRect quick = candidate;
            const double stopped = shape.score(page.Page(), quick, scratch, kClefCollecting, nullptr);
            const std::string where = "columns " + std::to_string(candidate.left) + ".." +
                                      std::to_string(candidate.right) + " rows " +
                                      std::to_string(candidate.top);
            if (full <= kClefCollectScore) {
                EXPECT_LE(stopped, kClefCollectScore) << where;
                continue;
            }
            ++passing;
            EXPECT_EQ(stopped, full) << where;
            EXPECT_TRUE(quick.left == measured.left && quick.top == measured.top &&
                        quick.right == measured.right && quick.bottom == measured.bottom)
                << where;
        }
        EXPECT_GT(passing, 0) << "no candidate passes: nothing shows a passing score unchanged";
    }
}

// Collecting mode keeps one pending candidate: of two that overlap the
// later wins on equal scores, a worse one is dropped, one apart hands the
// pending one over; each goes into the staff's block sorted by left, then
// top, before the localizer takes it.
TEST(ClefCollecting, OverlappingCandidatesGiveOneClef)
{
    CSignWorkLists lists(100, 100);
    CLocalizer localizer;
    RectList block(lists.Buffers().m_StaffBlocks.first(kStaffBlockValues));
    CRecognitionPage page;
    const SRect none{};
    const ClefFinderInput in{page, 3, none, none, none, {}, {}, &localizer, &block};
    {
        CClefCollector collector(in);
        EXPECT_FALSE(collector.Offer(0.86, SRect{10, 0, 30, 50}, 129)) << "not above 0.86";
        EXPECT_TRUE(collector.Offer(0.9, SRect{50, 0, 70, 50}, 129));
        EXPECT_TRUE(collector.Offer(0.9, SRect{60, 5, 80, 50}, 130))
            << "equal and overlapping: the later";
        EXPECT_TRUE(collector.Offer(0.88, SRect{65, 0, 85, 50}, 129))
            << "worse and overlapping: dropped";
        EXPECT_TRUE(collector.Offer(0.95, SRect{10, 2, 30, 50}, 132))
            << "apart: the pending one goes";
        EXPECT_TRUE(collector.Offer(0.87, SRect{10, 1, 20, 40}, 129)) << "overlapping, worse";
    }
    ASSERT_EQ(localizer.Clefs().GetCount(), 2);
    EXPECT_EQ(localizer.Clefs().Get(0).m_nCode, 130);
    EXPECT_EQ(localizer.Clefs().Get(0).m_rc.left, 60);
    EXPECT_EQ(localizer.Clefs().Get(1).m_nCode, 132);
    EXPECT_EQ(localizer.Clefs().Get(1).m_nStave, 3);
    ASSERT_EQ(block.End(), 12);
    EXPECT_EQ(block.RectAt(4).left, 10) << "sorted by left edge";
    EXPECT_EQ(block.RectAt(8).left, 60);
}

// A candidate's top and bottom follow the staff when its top lines at the
// window's two ends differ by more than an eighth of the height, and are
// the window's own otherwise.
TEST(ClefCandidates, RectanglesFollowASlopedStaff)
{
    CRecognitionPage page;
    const SRect window{100, 200, 300, 280};
    struct Case {
        const char* name;
        int endTop; // the staff's top line at the window's end (200 at its start)
        int s, e;   // the candidate's columns in the window
        SRect expected;
    };
    const Case cases[] = {
        {"level", 200, 50, 90, {150, 200, 191, 280}},
        {"within an eighth", 210, 50, 90, {150, 200, 191, 280}},
        {"sloped down", 211, 100, 140, {200, 205, 241, 285}},
        {"sloped up", 180, 50, 90, {150, 195, 191, 275}},
    };
    for (const Case& c : cases) {
        const SRect end{300, static_cast<std::int16_t>(c.endTop), 300,
                        static_cast<std::int16_t>(c.endTop + 80)};
        const ClefFinderInput in{page,    0,      SRect{100, 200, 100, 280}, end, window, {}, {},
                                 nullptr, nullptr};
        const SRect rect = CandidateRect(in, c.s, c.e, 80);
        EXPECT_EQ(rect.left, c.expected.left) << c.name;
        EXPECT_EQ(rect.top, c.expected.top) << c.name;
        EXPECT_EQ(rect.right, c.expected.right) << c.name;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.name;
    }
}

} // namespace
