// The time-signature digit reader on LilyPond's numeric time signatures
// (pages engraved at 16, 20 and 26 points, 300 and 600 dpi) and on
// Bravura's time-signature digits stacked on a staff drawn by the test.

#include "recognition/drawn_glyphs.h"
#include "recognition/engraved_pages.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/time_digits.h"
#include "recognition/staff_raster.h"
#include "sign_pages.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// The measured figures the reader's rules reach (see the tests below).
constexpr int kEngravedExact = 96;        // of 96
constexpr int kEngravedDigitsRight = 174; // of 174
constexpr int kStackedExact = 82;         // of 84
constexpr int kStackedDigitsRight = 94;   // of 96

const char* const kTimePages[] = {
    "time_signatures_16-1",     "time_signatures_16-2",     "time_signatures_20-1",
    "time_signatures_20-2",     "time_signatures_26-1",     "time_signatures_26-2",
    "time_signatures_16_600-1", "time_signatures_16_600-2", "time_signatures_20_600-1",
    "time_signatures_20_600-2", "time_signatures_26_600-1", "time_signatures_26_600-2",
};

// A numeric time signature of the truth: its staff, window and values.
struct EngravedTime {
    int staff;
    SRect window; // the truth's columns widened by a pixel, top line to bottom line
    int numerator;
    int denominator;
};

std::vector<EngravedTime> NumericTimes(CSignPage& page)
{
    std::vector<EngravedTime> times;
    for (const auto& t : page.Truth()["symbols"]["TimeSignature"]) {
        if (t.value("style", "") != "numbered")
            continue;
        const int s = t["staff"].get<int>();
        const double left = t["box"][0].get<double>();
        const double right = t["box"][2].get<double>();
        StaffLineSample lines{static_cast<int>(left), {}};
        GetStaffLinesAt(lines, page.Table().Staves[s]);
        SRect window{};
        SetSRect(window, static_cast<int>(std::floor(left)) - 1, lines.y[0],
                 static_cast<int>(std::ceil(right)) + 1, lines.y[4]);
        times.push_back({s, window, std::stoi(t["numerator"].get<std::string>()),
                         std::stoi(t["denominator"].get<std::string>())});
    }
    return times;
}

// Every numeric time signature of the pages read whole, and each single
// digit read on its own (ReadNumberRegion, which narrows a region as wide
// as the other number to its ink before ClassifyDigit). All read: the 5,
// whose upper trace closes on the bowl's top (both halves carry a high
// field, the loop code's rule 2 answers 3), passes its own tests, which
// now decide there. The figures are pinned as measured.
TEST(EngravedTimeDigits, ReadTheNumbersAsMeasured)
{
    int times = 0;
    int exact = 0;
    int digits = 0;
    int digitsRight = 0;
    std::string misses;
    for (const char* name : kTimePages) {
        CSignPage page(name);
        CSignWorkLists lists(page.Page().Width(), page.Page().Height());
        const std::span<std::int16_t> list = lists.Buffers().m_Projection;
        for (const EngravedTime& t : NumericTimes(page)) {
            page.Rows(t.staff);
            int numerator = -1;
            int denominator = -1;
            const int read =
                ReadTimeSignatureDigits(page.Page(), t.window, numerator, denominator, list);
            ++times;
            if (read == 1 && numerator == t.numerator && denominator == t.denominator)
                ++exact;
            else
                misses += std::string("\n  ") + name + " staff " + std::to_string(t.staff) + ": " +
                          std::to_string(t.numerator) + "/" + std::to_string(t.denominator) +
                          " read " + std::to_string(numerator) + "/" + std::to_string(denominator);
            SRect upper{};
            SRect lower{};
            int lines[5] = {};
            SplitTimeSignature(page.Page(), t.window, upper, lower, lines);
            for (auto [region, line, value] : {std::tuple{upper, lines[1], t.numerator},
                                               std::tuple{lower, lines[3], t.denominator}}) {
                if (value >= 10)
                    continue;
                ++digits;
                digitsRight += ReadNumberRegion(page.Page(), region, line, list) == value ? 1 : 0;
            }
        }
        EXPECT_TRUE(lists.GuardsHold()) << name;
    }
    std::printf("engraved time signatures: %d of %d exact, digits %d of %d%s\n", exact, times,
                digitsRight, digits, misses.c_str());
    EXPECT_EQ(times, 96);
    EXPECT_GE(exact, kEngravedExact);
    EXPECT_GE(digitsRight, kEngravedDigitsRight);
}

// Bravura's time-signature digits (U+E080 + d) stacked by the test on a
// staff whose height is the font's em: the numerator centred on the second
// line, the denominator on the fourth, as the font places them.
constexpr char32_t kTimeSigZero = 0xE080;

class CStackedTime
{
public:
    // `upper` and `lower` are the digits' strings, e.g. "12" and "8"; each
    // is centred on the wider of the two.
    CStackedTime(const std::string& upper, const std::string& lower, int h)
        : m_staff{100, 100 + 10 * h, 2 * h, h / 4, std::max(1, h / 40)},
          m_image(Draw(upper, lower, h)), m_built(m_image),
          m_lists(m_image.Width(), m_image.Height())
    {
        PageStaffTable* table = m_built.Page().AllocStaffTable();
        table->Count = 1;
        table->Staves[0] = MakeStaffRecord(m_staff, 5 * m_staff.thickness);
        SetCurrentStaff(*table, 0);
    }

    CRecognitionPage& Page() { return m_built.Page(); }
    std::span<std::int16_t> Projection() { return m_lists.Buffers().m_Projection; }
    // The window: the drawn columns widened by a pixel, top to bottom line.
    SRect Window() const
    {
        SRect w{};
        SetSRect(w, m_left - 1, m_staff.LineY(0), m_right + 1, m_staff.LineY(4));
        return w;
    }
    bool Drawn() const { return m_drawn; }

private:
    int Width(const std::string& digits, int h) const
    {
        int width = 0;
        for (char d : digits)
            width += GlyphAdvance(kTimeSigZero + static_cast<char32_t>(d - '0'), h);
        return width;
    }
    CTestPage Draw(const std::string& upper, const std::string& lower, int h)
    {
        CTestPage page(m_staff.right + 100, m_staff.Bottom() + 2 * h);
        DrawStaff(page, m_staff);
        const int wide = std::max(Width(upper, h), Width(lower, h));
        m_left = m_staff.left + 2 * h;
        m_right = m_left + wide;
        m_drawn = true;
        for (auto [digits, line] : {std::pair{upper, 1}, std::pair{lower, 3}}) {
            int x = m_left + (wide - Width(digits, h)) / 2;
            for (char d : digits) {
                const char32_t glyph = kTimeSigZero + static_cast<char32_t>(d - '0');
                m_drawn = DrawGlyph(page, glyph, h, x, m_staff.LineY(line)) && m_drawn;
                x += GlyphAdvance(glyph, h);
            }
        }
        return page;
    }

    RasterStaff m_staff;
    int m_left = 0;
    int m_right = 0;
    bool m_drawn = false;
    CTestPage m_image;
    CBuiltPage m_built;
    CSignWorkLists m_lists;
};

// Staff heights of 16, 20 and 26 points at 300 and 600 dpi (pixels).
std::vector<int> StaffHeights()
{
    std::vector<int> heights;
    for (int dpi : {300, 600})
        for (int points : {16, 20, 26})
            heights.push_back((points * dpi + 36) / 72);
    return heights;
}

struct StackedCase {
    const char* upper;
    const char* lower;
    int result;
    int numerator;
    int denominator;
};

// Over the three staff sizes at both resolutions. The rules lose, at the
// largest size, Bravura's 6 to the loop code (no rule fits the traces);
// pinned as measured.
TEST(StackedBravuraDigits, ReadAsMeasured)
{
    const StackedCase cases[] = {
        {"2", "4", 1, 2, 4}, {"3", "4", 1, 3, 4}, {"4", "4", 1, 4, 4},   {"5", "4", 1, 5, 4},
        {"6", "8", 1, 6, 8}, {"9", "8", 1, 9, 8}, {"12", "8", 1, 12, 8}, {"3", "8", 1, 3, 8},
        {"2", "2", 1, 2, 2}, {"3", "2", 1, 3, 2}, {"6", "4", 1, 6, 4},   {"12", "16", 1, 12, 16},
        {"1", "4", 1, 1, 4}, {"8", "8", 1, 8, 8},
    };
    int total = 0;
    int exact = 0;
    std::string misses;
    for (int h : StaffHeights())
        for (const StackedCase& c : cases) {
            CStackedTime time(c.upper, c.lower, h);
            ASSERT_TRUE(time.Drawn()) << "the music font does not draw";
            int numerator = -1;
            int denominator = -1;
            const int read = ReadTimeSignatureDigits(time.Page(), time.Window(), numerator,
                                                     denominator, time.Projection());
            ++total;
            if (read == c.result && numerator == c.numerator && denominator == c.denominator)
                ++exact;
            else
                misses += std::string("\n  ") + c.upper + "/" + c.lower + " at height " +
                          std::to_string(h) + " read " + std::to_string(numerator) + "/" +
                          std::to_string(denominator);
        }
    std::printf("stacked Bravura digits: %d of %d exact%s\n", exact, total, misses.c_str());
    EXPECT_GE(exact, kStackedExact);
}

// The reader's own rules, at staff heights where Bravura's digits read.
TEST(StackedBravuraDigits, DenominatorsAndNumeratorsAreChecked)
{
    const StackedCase cases[] = {
        // A denominator of 3 or 6 is taken as 8.
        {"3", "6", 1, 3, 8},
        // A denominator of 1 refuses the whole; 10 and 11 are no numerators.
        {"4", "1", 0, 4, 0},
        {"10", "4", 0, 0, 4},
        {"11", "4", 0, 0, 4},
    };
    for (int h : {83, 133})
        for (const StackedCase& c : cases) {
            CStackedTime time(c.upper, c.lower, h);
            int numerator = -1;
            int denominator = -1;
            const int read = ReadTimeSignatureDigits(time.Page(), time.Window(), numerator,
                                                     denominator, time.Projection());
            const std::string what =
                std::string(c.upper) + "/" + c.lower + " at height " + std::to_string(h);
            EXPECT_EQ(read, c.result) << what;
            EXPECT_EQ(numerator, c.numerator) << what;
            EXPECT_EQ(denominator, c.denominator) << what;
        }
}

TEST(StackedBravuraDigits, ClassifyDigitKnowsEightDigitsAsMeasured)
{
    int total = 0;
    int right = 0;
    std::string misses;
    for (int h : StaffHeights())
        for (int d : {1, 2, 3, 4, 5, 6, 8, 9}) {
            const std::string digit(1, static_cast<char>('0' + d));
            CStackedTime time(digit, digit, h);
            SRect upper{};
            SRect lower{};
            int lines[5] = {};
            SplitTimeSignature(time.Page(), time.Window(), upper, lower, lines);
            for (auto [region, line] : {std::pair{upper, lines[1]}, std::pair{lower, lines[3]}}) {
                const int got =
                    ClassifyDigit(time.Page(), region, line - region.top, time.Projection());
                ++total;
                if (got == d)
                    ++right;
                else
                    misses += "\n  " + digit + " at height " + std::to_string(h) + " read " +
                              std::to_string(got);
            }
        }
    std::printf("Bravura digits classified: %d of %d%s\n", right, total, misses.c_str());
    EXPECT_GE(right, kStackedDigitsRight);
}

// A region much wider than tall whose first columns hold no tall stroke
// is no "1" and a digit (a thick dash); with a tall stroke first it is.
TEST(TimeDigitRegions, AWideRegionWithoutATallFirstStrokeIsRefused)
{
    CTestPage image(400, 300);
    FillBlack(image, 100, 110, 200, 130);
    CBuiltPage built(image);
    std::vector<std::int16_t> list(4 * 400);
    SRect region{};
    SetSRect(region, 100, 90, 200, 150);
    EXPECT_EQ(ReadNumberRegion(built.Page(), region, 140, list), 0);
}

TEST(TimeDigitLists, IsInSetStopsAtTheEnd)
{
    EXPECT_TRUE(IsInSet(12, kTimeNumerators));
    EXPECT_FALSE(IsInSet(7, kTimeNumerators));
    EXPECT_FALSE(IsInSet(-1, kTimeNumerators));
    EXPECT_TRUE(IsInSet(16, kTimeDenominators));
    EXPECT_FALSE(IsInSet(1, kTimeDenominators));
}

// A projection list too short for the region's profiles reads nothing.
TEST(TimeDigitLists, AShortProjectionListReadsNothing)
{
    CStackedTime time("3", "4", 83);
    std::vector<std::int16_t> tiny(8);
    int numerator = -1;
    int denominator = -1;
    EXPECT_EQ(ReadTimeSignatureDigits(time.Page(), time.Window(), numerator, denominator, tiny), 0);
}

} // namespace
