// The drawing primitives every per-kind drawing routine shares, drawn into
// images.

#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "geometry/staff_primitives.h"
#include "platform/painter_dc.h"

#include <QImage>
#include <gtest/gtest.h>

namespace
{

// A five-line staff 400 units high at (100, 100), at 1:2: a scaled space of
// 50, a scaled unit of 7, the zoomed origin at (50, 50).
struct HalfStaff {
    HalfStaff() { metrics.Init({{100, 100, 1100, 500}, 5, 0, false, std::nullopt}, &ratio); }
    CScaleRatio ratio{50, 100};
    CStaffMetrics metrics;
};

int darkRows(const QImage& image, int x)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        rows += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return rows;
}

bool isDark(const CPainterDC& dc, int x, int y)
{
    return qGray(dc.Image()->pixel(x, y)) < 128;
}

// Turns the "Draw rectangles" option off again after a test.
struct FramesShown {
    FramesShown() { ShowObjectFrames(true); }
    ~FramesShown() { ShowObjectFrames(false); }
};

} // namespace

TEST(StaffPrimitives, LedgerLinesLieOnWholeSpaces)
{
    const HalfStaff s;
    const auto dc = CPainterDC::CreateImageDC(400, 400, 96);
    // Code 124 is the second ledger line below: 6 spaces under the top line.
    DrawLedgerLine(*dc, s.metrics, {100, 0, 120, 0}, 124, RGB(0, 0, 0), 0, 0);
    EXPECT_TRUE(isDark(*dc, 50 + 100 - 25, 50 + 300));
    EXPECT_FALSE(isDark(*dc, 50 + 100 - 26, 50 + 300)) << "half a space past the span";
    EXPECT_TRUE(isDark(*dc, 50 + 120 + 24, 50 + 306)) << "one unit thick";
    EXPECT_FALSE(isDark(*dc, 50 + 120, 50 + 307));
    // An odd code rounds down to the line above it.
    const auto odd = CPainterDC::CreateImageDC(400, 400, 96);
    DrawLedgerLine(*odd, s.metrics, {100, 0, 120, 0}, 125, RGB(0, 0, 0), 0, 0);
    EXPECT_TRUE(isDark(*odd, 160, 50 + 250));
}

// The lines under a note tool: the ones a note at the pointer needs, drawn
// inverted, so that drawing them twice leaves the page as it was.
TEST(StaffPrimitives, PointerLedgerLinesReachThePointer)
{
    const HalfStaff s;
    struct Row {
        const char* name;
        SPoint pointer; // page units
        std::vector<int> tops; // scaled, under the zoomed origin
    };
    const Row rows[] = {
        // Three spaces below the bottom line (page y 500 + 150): two lines,
        // 5 and 6 spaces under the top line.
        {"below", {600, 500 + 150}, {50 + 250, 50 + 300}},
        {"one line above the top line", {600, 100 - 60}, {50 - 50}},
        {"on the staff", {600, 300}, {}},
        {"beyond the staff's reach", {600, 5000}, {}},
        {"left of the staff", {80, 650}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<LRect> lines = PointerLedgerLines(s.metrics, row.pointer, 7, 9);
        ASSERT_EQ(lines.size(), row.tops.size());
        for (std::size_t n = 0; n < lines.size(); ++n) {
            EXPECT_EQ(lines[n].top, row.tops[n] + 9) << "moved by dy";
            EXPECT_EQ(lines[n].Height(), 7) << "one scaled unit";
            EXPECT_EQ(lines[n].left, 300 - 50 + 7) << "a space left of the pointer, moved by dx";
            EXPECT_EQ(lines[n].right, 300 + 50 + 7);
        }
    }
    CStaffMetrics flagged = s.metrics;
    flagged.m_bEntryFlag = 1;
    EXPECT_TRUE(PointerLedgerLines(flagged, {600, 650}, 0, 0).empty()) << "a flagged row shows none";

    const auto dc = CPainterDC::CreateImageDC(600, 600, 96);
    const std::vector<LRect> below = PointerLedgerLines(s.metrics, {600, 650}, 0, 0);
    DrawPointerLedgerLines(*dc, below);
    EXPECT_EQ(darkRows(*dc->Image(), 300), 2 * 7);
    EXPECT_TRUE(isDark(*dc, 300, 50 + 250));
    DrawPointerLedgerLines(*dc, below);
    EXPECT_EQ(darkRows(*dc->Image(), 300), 0) << "drawn twice, they are gone";
}

TEST(StaffPrimitives, ObjectFramesOnlyWithTheOption)
{
    const auto plain = CPainterDC::CreateImageDC(100, 100, 96);
    DrawObjectFrame(*plain, {10, 10, 50, 40}, 5);
    EXPECT_FALSE(isDark(*plain, 10, 10));

    const FramesShown shown;
    const auto dc = CPainterDC::CreateImageDC(100, 100, 96);
    const CBrush green{RGB(0, 255, 0)};
    const CSelectObject<CBrush> select(*dc, &green);
    DrawObjectFrame(*dc, {10, 10, 50, 40}, 5);
    EXPECT_EQ(dc->Image()->pixel(30, 30) & 0xFFFFFF, 0xFFFF00u) << "white through blue";
    EXPECT_TRUE(isDark(*dc, 10, 25)) << "the outline";
    int red = 0;
    for (int y = 11; y < 39; ++y)
        red += (dc->Image()->pixel(15, y) & 0xFFFFFF) == 0xFF0000u ? 1 : 0;
    EXPECT_GE(red, 8) << "the anchor's dotted red line: a dot every third pixel";
    EXPECT_EQ(dc->Image()->pixel(60, 60) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(StaffPrimitives, MetricLinesAndRectanglesAreRowRelative)
{
    const HalfStaff s;
    const auto dc = CPainterDC::CreateImageDC(200, 200, 96);
    const CBrush* brush = dc->SelectObject(static_cast<const CBrush*>(nullptr));
    const CPen* pen = dc->SelectObject(static_cast<const CPen*>(nullptr));
    s.metrics.DrawLine(*dc, 0, 0, 20, 0);
    EXPECT_TRUE(isDark(*dc, 60, 50));
    s.metrics.LineTo(*dc, 20, 10);
    EXPECT_TRUE(isDark(*dc, 70, 58));
    s.metrics.FillRect(*dc, {100, 100, 110, 105}, RGB(255, 0, 0));
    EXPECT_EQ(dc->Image()->pixel(150, 150) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(dc->Image()->pixel(159, 154) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(dc->Image()->pixel(160, 154) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(dc->SelectObject(static_cast<const CBrush*>(nullptr)), brush) << "put back";
    EXPECT_EQ(dc->SelectObject(static_cast<const CPen*>(nullptr)), pen) << "put back";
}
