// The time signatures of engraved pages read at every staff start and
// barline, held against the truth; the system's vote as a table; the
// re-test and the markers of a system on a page whose time signatures the
// test erases; and the key walk's stop at a time signature.

#include "recognition/barline_truth.h"
#include "recognition/engraved_pages.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/key_signatures/key_signatures.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/time_signatures.h"
#include "recognition/staff_raster.h"
#include "recognition/symbol_truth.h"
#include "sign_pages.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{

// The figures over the engraved pages. Precision meets its floor of 0.97
// and every time signature is found (a "12" too, its 2 taken into the
// number's rectangle with the ink that runs on after the pairing's walk),
// and every value is read (its 9 and 5 too); pinned as measured.
constexpr double kTimeRecallFloor = 1.0;     // 114 of 114
constexpr double kTimePrecisionFloor = 0.97; // measured 1.0
constexpr int kTimeValuesRight = 114;        // of the 114 found
// TimeSignatureAt on the engraved boxes (see its test).
constexpr int kCheckRight = 31; // of 114; 67 answer 0 (the number test, as above)

const char* const kPages[] = {
    "time_signatures_16-1",     "time_signatures_16-2",     "time_signatures_20-1",
    "time_signatures_20-2",     "time_signatures_26-1",     "time_signatures_26-2",
    "time_signatures_16_600-1", "time_signatures_16_600-2", "time_signatures_20_600-1",
    "time_signatures_20_600-2", "time_signatures_26_600-1", "time_signatures_26_600-2",
    "key_time_changes-1",
};

SRect Box(const nlohmann::json& box)
{
    SRect r{};
    SetSRect(r, static_cast<int>(std::floor(box[0].get<double>())),
             static_cast<int>(std::floor(box[1].get<double>())),
             static_cast<int>(std::ceil(box[2].get<double>())),
             static_cast<int>(std::ceil(box[3].get<double>())));
    return r;
}

// The time code the truth's entry shows.
int TruthCode(const nlohmann::json& t)
{
    const int n = std::stoi(t["numerator"].get<std::string>());
    const int d = std::stoi(t["denominator"].get<std::string>());
    if (t["style"] == "C")
        return n == 2 ? kCutTime : kCommonTime;
    return TimeCode(n, d);
}

// The sign a staff's time signature follows at its start: its last key
// accidental before the first barline, else its clef.
SRect StartSign(const nlohmann::json& truth, int s, double firstBar)
{
    SRect sign{};
    for (const auto& clef : truth["clefs"])
        if (clef["staff"] == s && clef["box"][0].get<double>() < firstBar) {
            sign = Box(clef["box"]);
            break;
        }
    for (const auto& key : truth["key_signatures"])
        if (key["staff"] == s && key["accidentals"][0]["box"][0].get<double>() < firstBar) {
            sign = Box(key["accidentals"].back()["box"]);
            break;
        }
    return sign;
}

struct FoundTime {
    int staff;
    SRect rect;
    int code;
};

// Every staff of the page read from its start sign and from each barline.
std::vector<FoundTime> ReadPage(CSignPage& page, CSignWorkLists& lists)
{
    std::vector<FoundTime> found;
    for (int s = 0; s < page.Staves(); ++s) {
        page.Rows(s);
        const StaffRecord& staff = page.Table().Staves[s];
        const std::vector<TruthBarline> bars = TruthBarlinesOf(page.Truth(), s);
        std::vector<SRect> starts{StartSign(page.Truth(), s, bars.empty() ? 1e9 : bars.front().x)};
        for (const TruthBarline& bar : bars) {
            SRect r{};
            SetSRect(r, static_cast<int>(bar.x), staff.Breaks[0].y[0],
                     static_cast<int>(std::ceil(bar.x + bar.width)), staff.Breaks[0].y[4]);
            starts.push_back(r);
        }
        for (SRect r : starts) {
            const int code =
                RecognizeTimeSignature(page.Page(), r, lists.Buffers().m_Projection, staff);
            if (code != 0)
                found.push_back({s, r, code});
        }
    }
    return found;
}

TEST(EngravedTimeSignatures, ReadAtStaffStartsAndBarlinesAsMeasured)
{
    SymbolMatch total;
    int valuesRight = 0;
    std::string wrong;
    std::string missed;
    for (const char* name : kPages) {
        CSignPage page(name);
        CSignWorkLists lists(page.Page().Width(), page.Page().Height());
        const std::vector<FoundTime> found = ReadPage(page, lists);
        std::vector<SRect> rects;
        for (const FoundTime& f : found)
            rects.push_back(f.rect);
        const std::vector<TruthSymbol> truth = TruthSymbols(page.Truth(), "TimeSignature");
        const double spacing = page.Table().Staves[0].LineSpacing;
        const SymbolMatch match = MatchSymbols(truth, rects, spacing);
        total.truths += match.truths;
        total.found += match.found;
        total.matched += match.matched;
        for (const TruthSymbol& miss : match.misses)
            missed += std::string("\n  missed ") + name + " staff " + std::to_string(miss.staff) +
                      " at x " + std::to_string(static_cast<int>(miss.left));
        // The values of the found ones that lie on a truth's time signature.
        for (const FoundTime& f : found)
            for (const auto& t : page.Truth()["symbols"]["TimeSignature"]) {
                const SRect b = Box(t["box"]);
                if (t["staff"] != f.staff || f.rect.right <= b.left || b.right <= f.rect.left)
                    continue;
                if (TruthCode(t) == f.code)
                    ++valuesRight;
                else
                    wrong += std::string("\n  ") + name + " staff " + std::to_string(f.staff) +
                             ": " + std::to_string(TruthCode(t)) + " read " +
                             std::to_string(f.code);
            }
        EXPECT_TRUE(lists.GuardsHold()) << name;
    }
    std::printf("time signatures: recall %.3f precision %.3f (%d of %d, %d found), values right "
                "%d%s\n",
                total.Recall(), total.Precision(), total.matched, total.truths, total.found,
                valuesRight, wrong.c_str());
    std::printf("%s\n", missed.c_str());
    EXPECT_GE(total.Recall(), kTimeRecallFloor);
    EXPECT_GE(total.Precision(), kTimePrecisionFloor);
    EXPECT_GE(valuesRight, kTimeValuesRight);
}

// LilyPond's common and cut time symbols, and the double barlines of the
// same page, which are never read as numbers.
TEST(EngravedTimeSignatures, SymbolsAndDoubleBarlines)
{
    CSignPage page("time_signatures_20-2");
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    for (auto [s, code] : {std::pair{4, kCommonTime}, std::pair{5, kCutTime}}) {
        page.Rows(s);
        SRect r = StartSign(page.Truth(), s, 1e9);
        EXPECT_EQ(RecognizeTimeSignature(page.Page(), r, lists.Buffers().m_Projection,
                                         page.Table().Staves[s]),
                  code)
            << "staff " << s;
    }
    const int s = 6; // 4/4 with two double barlines
    page.Rows(s);
    const StaffRecord& staff = page.Table().Staves[s];
    const std::vector<TruthBarline> bars = TruthBarlinesOf(page.Truth(), s);
    ASSERT_GE(bars.size(), 4u);
    for (std::size_t i = 0; i + 1 < bars.size(); ++i) {
        SRect r{};
        SetSRect(r, static_cast<int>(bars[i].x) - 1, staff.Breaks[0].y[0],
                 static_cast<int>(std::ceil(bars[i + 1].x + bars[i + 1].width)) + 1,
                 staff.Breaks[0].y[4]);
        if (bars[i + 1].x - bars[i].x > staff.LineSpacing)
            continue; // not a pair
        EXPECT_EQ(IsBarlineWindow(page.Page(), r, lists.Buffers().m_Projection, staff), 0)
            << "double barline at x " << bars[i].x;
        // The scan from just before the pair finds nothing in it.
        const int u = page.Page().RecUnit();
        SRect before{};
        SetSRect(before, r.left - 2 * u - 2, r.top, r.left - 2 * u, r.bottom);
        EXPECT_EQ(RecognizeTimeSignature(page.Page(), before, lists.Buffers().m_Projection, staff),
                  0)
            << "double barline at x " << bars[i].x;
    }
}

// The eight staves of a time-signatures page (2/4, 3/4, 4/4, 5/4, 6/8, 9/8,
// 12/8, 3/8) taken as one system, with the time signatures of the staves
// not in `keep` erased (the staff lines' rows left as they are).
class CEngravedSystem
{
public:
    explicit CEngravedSystem(std::vector<int> keep)
        : m_page("time_signatures_20-1",
                 [keep](CTestPage& image, const nlohmann::json& truth) {
                     for (const auto& t : truth["symbols"]["TimeSignature"]) {
                         const int s = t["staff"].get<int>();
                         if (std::find(keep.begin(), keep.end(), s) != keep.end())
                             continue;
                         const SRect b = Box(t["box"]);
                         for (int y = b.top - 1; y <= b.bottom; ++y) {
                             bool line = false;
                             for (const auto& l : truth["staves"][s]["lines"])
                                 line = line || std::abs(y + 0.5 - l["y"].get<double>()) <=
                                                    l["thickness"].get<double>() / 2 + 1;
                             if (!line)
                                 FillWhite(image, b.left - 1, y, b.right + 1, y + 1);
                         }
                     }
                 }),
          m_lists(m_page.Page().Width(), m_page.Page().Height()),
          m_rects(static_cast<std::size_t>(m_page.Staves())), m_keys(m_rects.size(), 0),
          m_times(m_rects.size(), -1)
    {
        for (int s = 0; s < m_page.Staves(); ++s)
            m_rects[static_cast<std::size_t>(s)].m_Slots[kSignatureClefSlot] =
                StartSign(m_page.Truth(), s, 1e9);
    }

    int Recognize()
    {
        return RecognizeSystemTimeSignatures(m_page.Page(), m_localizer,
                                             SystemSignatures{0, m_rects, m_keys, m_times},
                                             m_lists.Buffers());
    }
    const std::vector<SignatureRects>& Rects() const { return m_rects; }
    const std::vector<int>& Times() const { return m_times; }
    CLocalizer& Localizer() { return m_localizer; }

private:
    CSignPage m_page;
    CSignWorkLists m_lists;
    CLocalizer m_localizer;
    std::vector<SignatureRects> m_rects;
    std::vector<int> m_keys;
    std::vector<int> m_times;
};

// Two staves of eight show 3/4 and 3/8: a quarter, enough. The vote (3
// twice, 4 and 8 once each, the later winning) puts 3/8 on every staff;
// the staves without one take the slot 8 of the first that has one, and
// the localizer groups the eight equal time signatures into one.
TEST(SystemTimeSignatures, TheVoteGoesToEveryStaff)
{
    CEngravedSystem system({1, 7});
    EXPECT_EQ(system.Recognize(), 1);
    for (int t : system.Times())
        EXPECT_EQ(t, TimeCode(3, 8));
    const SRect shown = system.Rects()[1].m_Slots[kSignatureTimeSlot];
    EXPECT_GT(shown.right, shown.left);
    for (int s : {0, 2, 3, 4, 5, 6})
        EXPECT_EQ(system.Rects()[static_cast<std::size_t>(s)].m_Slots[kSignatureTimeSlot].left,
                  shown.left)
            << "staff " << s;
    ASSERT_EQ(system.Localizer().TimeSignatures().GetCount(), 1);
    const CLocTimeSignatureItem& item = system.Localizer().TimeSignatures().Get(0);
    EXPECT_EQ(item.m_nValue1, 3);
    EXPECT_EQ(item.m_nValue2, 8);
    EXPECT_EQ(item.m_nRects, 8);
}

// One staff of eight shows 3/4: fewer than a quarter, so none, every
// slot 8 a zero-width marker at the clef's right edge, negated (no key).
TEST(SystemTimeSignatures, FewerThanAQuarterGiveNone)
{
    CEngravedSystem system({1});
    EXPECT_EQ(system.Recognize(), 1);
    EXPECT_EQ(system.Localizer().TimeSignatures().GetCount(), 0);
    for (std::size_t s = 0; s < system.Times().size(); ++s) {
        EXPECT_EQ(system.Times()[s], 0) << "staff " << s;
        const SRect& clef = system.Rects()[s].m_Slots[kSignatureClefSlot];
        const SRect& marker = system.Rects()[s].m_Slots[kSignatureTimeSlot];
        EXPECT_EQ(marker.left, -clef.right) << "staff " << s;
        EXPECT_EQ(marker.right, -clef.right) << "staff " << s;
    }
}

// On a sloped scan the lines at a staff's start lie far from those at its
// time signature: the common time of the second staff of the scanned
// key-and-time page (a system of its own, read from its four sharps) is
// tested again on the lines where it stands, and kept.
TEST(SystemTimeSignatures, ASymbolIsTestedAgainOnTheLinesWhereItStands)
{
    CSignPage page("key_time_changes_scan300-1");
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    CLocalizer localizer;
    const int s = 1;
    // The staff's breakpoints along its slope, as staff detection finds
    // them (the truth's lines run from y1 at x1 to y2 at x2).
    StaffRecord& staff = page.Table().Staves[s];
    const auto& lines = page.Truth()["staves"][s]["lines"];
    for (int b = 0; b < staff.BreakCount; ++b)
        for (int k = 0; k < kStaffLineCount; ++k) {
            const auto& line = lines[static_cast<std::size_t>(k)];
            const double x1 = line["x1"].get<double>();
            const double along = (staff.Breaks[b].x - x1) / (line["x2"].get<double>() - x1);
            const double y1 = line["y1"].get<double>();
            staff.Breaks[b].y[k] =
                static_cast<int>(std::lround(y1 + along * (line["y2"].get<double>() - y1)));
        }
    const std::vector<TruthBarline> bars = TruthBarlinesOf(page.Truth(), s);
    ASSERT_FALSE(bars.empty());
    std::vector<SignatureRects> rects(1);
    rects[0].m_Slots[kSignatureClefSlot] = StartSign(page.Truth(), s, bars.front().x);
    std::vector<int> keys(1, 0);
    std::vector<int> times(1, -1);
    page.Rows(s);
    EXPECT_EQ(RecognizeSystemTimeSignatures(page.Page(), localizer,
                                            SystemSignatures{s, rects, keys, times},
                                            lists.Buffers()),
              1);
    EXPECT_EQ(times[0], kCommonTime);
    EXPECT_EQ(localizer.TimeSignatures().GetCount(), 1);
}

// The common-time test over the truth's symbols as the system's re-test
// gives them (the box widened by 2 units, the staff's lines where it
// stands): every C of the clean page and of its noisy copy, whose speckle
// puts a pixel a row into the C's white top and bottom spaces, passes; a
// 4/4 written in numbers does not.
TEST(TimeSymbolTests, CommonTimeOnCleanAndNoisyPages)
{
    struct Case {
        const char* page;
        const char* style;
        int passing;
    };
    const Case cases[] = {
        {"orchestra-1", nullptr, 1},
        {"orchestra_noisy-1", nullptr, 1},
        {"time_signatures_20-1", "numbered", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CSignPage page(c.page);
        CSignWorkLists lists(page.Page().Width(), page.Page().Height());
        const int widen = 2 * page.Page().RecUnit();
        int tested = 0;
        for (const auto& t : page.Truth()["symbols"]["TimeSignature"]) {
            if (c.style != nullptr && t.value("style", "") != c.style)
                continue;
            if (c.style != nullptr && t["numerator"] != "4")
                continue;
            const int s = t["staff"].get<int>();
            page.Rows(s);
            const SRect box = Box(t["box"]);
            StaffLineSample lines{(box.left + box.right) / 2, {}};
            GetStaffLinesAt(lines, page.Table().Staves[s]);
            SRect test{};
            SetSRect(test, box.left - widen, lines.y[0] - widen, box.right + widen,
                     lines.y[4] + widen);
            EXPECT_EQ(IsCommonTimeSymbol(page.Page(), test, lines.y, lists.Buffers().m_Projection),
                      c.passing)
                << "staff " << s;
            ++tested;
        }
        EXPECT_GT(tested, 0);
    }
}

struct VoteCase {
    const char* name;
    std::vector<int> codes;
    int decided;
};

TEST(SystemTimeVote, DecidesAsTheVotesSay)
{
    const VoteCase cases[] = {
        {"three 3/4 and a 3/8",
         {TimeCode(3, 4), TimeCode(3, 4), TimeCode(3, 4), TimeCode(3, 8)},
         TimeCode(3, 4)},
        {"6/8 and nothing", {TimeCode(6, 8), 0}, TimeCode(6, 8)},
        {"8/8 and nothing", {TimeCode(8, 8), 0}, 0},
        {"8/8 alone", {TimeCode(8, 8)}, TimeCode(8, 8)},
        {"3 and 8 with equal votes", {TimeCode(3, 8), TimeCode(8, 8)}, TimeCode(3, 8)},
        {"9 and 3 with equal votes", {TimeCode(9, 8), TimeCode(3, 8), 0}, TimeCode(3, 8)},
        {"common time on two of three", {kCommonTime, kCommonTime, 0}, kCommonTime},
        {"cut time on one of four", {kCutTime, 0, 0, 0}, 0},
        {"nothing", {0, 0}, 0},
        {"a symbol against numbers", {kCommonTime, kCommonTime, TimeCode(3, 4)}, kCommonTime},
    };
    for (const VoteCase& c : cases)
        EXPECT_EQ(DecideSystemTime(c.codes), c.decided) << c.name;
}

// TimeSignatureAt as the key walk's check: it answers 0 on the sharps of a
// key of two sharps, and the strict walk given it reads the two sharps, not
// more. On LilyPond's 2/4 after them it answers 0 as well: its
// number test asks all but a unit of the middle region's rows to hold ink
// over the box's first quarter-staff of columns, and the 4's diagonal
// leaves a unit of rows white there (pinned).
TEST(KeyWalkCheck, StopsAtATimeSignatureAfterTwoSharps)
{
    CSignPage page("key_time_changes-1");
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    const int s = 4; // D major, then 2/4
    const StaffRowSet rows = page.Rows(s);
    const StaffRecord& staff = page.Table().Staves[s];
    const std::span<std::int16_t> profile = lists.Buffers().m_Profile;
    for (const auto& key : page.Truth()["key_signatures"])
        if (key["staff"] == s)
            for (const auto& sharp : key["accidentals"]) {
                SRect box = Box(sharp["box"]);
                EXPECT_EQ(TimeSignatureAt(page.Page(), box, profile, staff), 0)
                    << "sharp at x " << box.left;
                EXPECT_EQ(box.top, staff.Breaks[0].y[0] + 1);
                EXPECT_EQ(box.bottom, staff.Breaks[0].y[4] - 1);
            }
    for (const auto& t : page.Truth()["symbols"]["TimeSignature"])
        if (t["staff"] == s) {
            SRect box = Box(t["box"]);
            box.left = static_cast<std::int16_t>(box.left - 1);
            EXPECT_EQ(TimeSignatureAt(page.Page(), box, profile, staff), 0);
        }
    SRect clef{};
    for (const auto& c : page.Truth()["clefs"])
        if (c["staff"] == s)
            clef = Box(c["box"]);
    KeySignatureBoxes record{};
    const int key = FindKeySignature(page.Page(), 1, 1, clef.right, clef.bottom, record, rows,
                                     lists.Buffers(), &TimeSignatureAt);
    EXPECT_EQ(key, 2 | kKeySharps);
}

// Without the extra thin-stroke probe (which answers 2 for a thin stroke
// unless a second search finds another beside it), a double barline is no
// time signature to TimeSignatureAt: its two like strokes through the
// whole widened middle are exempt from the stroke test.
TEST(KeyWalkCheck, BarlinesWithoutTheThinStrokeProbe)
{
    CSignPage page("time_signatures_20-2");
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    const std::span<std::int16_t> profile = lists.Buffers().m_Profile;
    const int s = 6; // 4/4 with two double barlines, then a final one
    page.Rows(s);
    const StaffRecord& staff = page.Table().Staves[s];
    const std::vector<TruthBarline> bars = TruthBarlinesOf(page.Truth(), s);
    ASSERT_GE(bars.size(), 4u);
    int pairs = 0;
    for (std::size_t i = 0; i + 1 < bars.size(); ++i) {
        if (bars[i + 1].x - bars[i].x > staff.LineSpacing)
            continue;
        SRect box{};
        SetSRect(box, static_cast<int>(bars[i].x) - 1, staff.Breaks[0].y[0],
                 static_cast<int>(std::ceil(bars[i + 1].x + bars[i + 1].width)) + 2,
                 staff.Breaks[0].y[4]);
        EXPECT_EQ(TimeSignatureAt(page.Page(), box, profile, staff), 0)
            << "pair at x " << bars[i].x;
        ++pairs;
    }
    EXPECT_EQ(pairs, 2);
}

// TimeSignatureAt on the boxes of the engraved time signatures, their left
// edge a pixel out: the figure it reaches, pinned as measured.
TEST(KeyWalkCheck, AnswersOnEngravedTimeSignaturesAsMeasured)
{
    int total = 0;
    int right = 0;
    int zero = 0;
    for (const char* name : kPages) {
        CSignPage page(name);
        CSignWorkLists lists(page.Page().Width(), page.Page().Height());
        for (const auto& t : page.Truth()["symbols"]["TimeSignature"]) {
            const int s = t["staff"].get<int>();
            page.Rows(s);
            SRect box = Box(t["box"]);
            box.left = static_cast<std::int16_t>(box.left - 1);
            const int code = TimeSignatureAt(page.Page(), box, lists.Buffers().m_Profile,
                                             page.Table().Staves[s]);
            ++total;
            right += code == TruthCode(t) ? 1 : 0;
            zero += code == 0 ? 1 : 0;
        }
    }
    std::printf("TimeSignatureAt: %d of %d right, %d answered 0\n", right, total, zero);
    EXPECT_GE(right, kCheckRight);
}

} // namespace
