// Clefs drawn by this test from the Bravura font (FreeType, one bit a
// pixel) at the start of a staff drawn pixel by pixel, at staff heights of
// 32 to 64 pixels (the font's em is the staff height): the start clef as
// drawn, and the walks' values on Bravura's clefs pinned.

#include "recognition/drawn_glyphs.h"
#include "platform/music_font.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/clef_scores.h"
#include "recognition/signs/clef_search.h"
#include "recognition/staff_raster.h"
#include "recognition/symbol_truth.h"
#include "sign_pages.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

constexpr char32_t kGClef = 0xE050;
constexpr char32_t kCClef = 0xE05C;
constexpr char32_t kFClef = 0xE062;

struct DrawnClef {
    const char* name;
    char32_t glyph;
    int line; // the staff line (0 the top) the glyph's origin sits on
    int code;
};

const DrawnClef kClefs[] = {
    {"treble", kGClef, 3, kClefTreble},
    {"bass", kFClef, 1, kClefBass},
    {"alto", kCClef, 2, kClefAlto},
    {"tenor", kCClef, 1, kClefTenor},
    {"mezzo-soprano", kCClef, 3, kClefMezzoSoprano},
};

// A staff of height `h` with the clef drawn one spacing after its start.
class CDrawnClefStaff
{
public:
    CDrawnClefStaff(const DrawnClef& clef, int h)
        : m_staff{100, 1100, 200, h / 4, std::max(1, h / 32)}, m_image(Draw(m_staff, clef, h)),
          m_built(m_image), m_lists(m_image.Width(), m_image.Height())
    {
        PageStaffTable* table = m_built.Page().AllocStaffTable();
        table->Count = 1;
        table->Staves[0] = MakeStaffRecord(m_staff, 5 * m_staff.thickness);
        SetCurrentStaff(*table, 0);
        m_record = table->Staves[0];
    }

    CRecognitionPage& Page() { return m_built.Page(); }
    const StaffRecord& Record() const { return m_record; }
    CSignWorkLists& Lists() { return m_lists; }
    bool Drawn() const { return m_drawn; }
    int ClefLeft() const { return m_staff.left + m_staff.spacing; }

private:
    CTestPage Draw(const RasterStaff& staff, const DrawnClef& clef, int h)
    {
        CTestPage page(1200, 600);
        DrawStaff(page, staff);
        m_drawn =
            DrawGlyph(page, clef.glyph, h, staff.left + staff.spacing, staff.LineY(clef.line));
        return page;
    }

    RasterStaff m_staff;
    bool m_drawn = false;
    CTestPage m_image;
    CBuiltPage m_built;
    CSignWorkLists m_lists;
    StaffRecord m_record{};
};

TEST(DrawnClefs, EveryBravuraClefIsRecognisedAtTheStaffStart)
{
    int staves = 0;
    int right = 0;
    std::string misses;
    for (const DrawnClef& clef : kClefs)
        for (int h = 32; h <= 64; h += 4) {
            CDrawnClefStaff staff(clef, h);
            ASSERT_TRUE(staff.Drawn()) << "the music font does not draw";
            SRect rect{};
            const int code =
                RecognizeStartClef(staff.Page(), rect, staff.Lists().Buffers(), staff.Record(), 0);
            ++staves;
            if (code == clef.code)
                ++right;
            else
                misses += std::string("\n  ") + clef.name + " at height " + std::to_string(h) +
                          ": " + std::to_string(code);
        }
    std::printf("drawn clefs: %d of %d%s\n", right, staves, misses.c_str());
    EXPECT_GE(right * 100, 98 * staves) << misses;
}

// The walks' values (1-based features) on Bravura's clefs at a staff
// height of 48, the candidate being the start clef's columns between the
// staff's top and bottom line.
TEST(DrawnClefs, TheWalksMeasureBravurasClefs)
{
    struct Pin {
        const char* name;
        int clef;    // index into kClefs
        int feature; // 1-based
        double value;
    };
    const Pin pins[] = {
        {"bass 8: contour sweep", 1, 8, 1.0},
        {"bass 10: centroid drift", 1, 10, 0.2162},
        {"bass 11: descent (unmeasured)", 1, 11, -1.0},
        {"treble 7: channel", 0, 7, 0.1806},
        {"treble 8: slant", 0, 8, 0.4062},
        {"treble 9: roundness", 0, 9, 2.25},
        {"alto 6: upper inner", 2, 6, 0.1778},
        {"alto 7: upper outer", 2, 7, 0.3111},
        {"alto 8: lower inner", 2, 8, 0.3556},
        {"alto 9: lower outer", 2, 9, 0.5778},
    };
    for (const Pin& pin : pins) {
        CDrawnClefStaff staff(kClefs[pin.clef], 48);
        SRect found{};
        ASSERT_NE(
            RecognizeStartClef(staff.Page(), found, staff.Lists().Buffers(), staff.Record(), 0), 0);
        SRect rect{found.left, static_cast<std::int16_t>(staff.Record().Breaks[0].y[0]),
                   found.right, static_cast<std::int16_t>(staff.Record().Breaks[0].y[4])};
        ClefFeatureValues v;
        const std::span<std::int16_t> scratch = staff.Lists().Buffers().m_Projection;
        if (pin.clef == 1)
            ScoreBassClef(staff.Page(), rect, scratch, kClefBest, &v);
        else if (pin.clef == 0)
            ScoreTrebleClef(staff.Page(), rect, scratch, kClefBest, &v);
        else
            ScoreCClef(staff.Page(), rect, scratch, &v);
        EXPECT_NEAR(v.value[pin.feature - 1], pin.value, 0.0001) << pin.name;
    }
}

// The rectangle a glyph drawn at `height` with its origin at (x, y) covers.
SRect GlyphBox(char32_t glyph, int height, int x, int y)
{
    CTestPage page(x + 4 * height, y + 4 * height);
    DrawGlyph(page, glyph, height, x, y);
    SRect box = kEmptyUnionSRect;
    for (int py = 0; py < page.Height(); ++py)
        for (int px = 0; px < page.Width(); ++px)
            if (page.Black(px, py)) {
                const SRect dot{static_cast<std::int16_t>(px), static_cast<std::int16_t>(py),
                                static_cast<std::int16_t>(px + 1),
                                static_cast<std::int16_t>(py + 1)};
                box = IsSRectEmpty(box)
                          ? dot
                          : SRect{std::min(box.left, dot.left), std::min(box.top, dot.top),
                                  std::max(box.right, dot.right), std::max(box.bottom, dot.bottom)};
            }
    return box;
}

// Clef changes drawn from Bravura before barlines of staves of three
// heights, every gap searched as the sign driver searches it: the clefs
// handed to the localizer held against the drawn ones with the symbol
// match of the recognition tests. The treble and C clefs reach the floors;
// the bass clefs are scored apart: Bravura's F clef keeps its dots within
// a unit of its arc, so the candidate holds them and the dots' feature
// finds one; 4 of 12 pass the collecting threshold, none elsewhere.
TEST(DrawnClefs, ClefChangesBeforeBarlinesAreHandedOver)
{
    constexpr int kMeasure = 240;
    for (const bool bass : {false, true}) {
        std::vector<TruthSymbol> truth;
        std::vector<SRect> found;
        int wrongCodes = 0;
        for (int h : {40, 48, 56}) {
            const RasterStaff raster{100, 1100, 200, h / 4, std::max(1, h / 32)};
            CTestPage image(1200, 600);
            DrawStaff(image, raster);
            std::vector<int> bars;
            std::vector<int> codes;
            int k = 0;
            for (int bar = raster.left + kMeasure; bar < raster.right; bar += kMeasure, ++k) {
                FillBlack(image, bar, raster.top, bar + 3, raster.Bottom() + raster.thickness);
                bars.push_back(bar);
                const DrawnClef& clef = bass ? kClefs[1] : kClefs[k % 2 == 0 ? 0 : 2 + (k / 2) % 3];
                const int x = bar - h;
                DrawGlyph(image, clef.glyph, h, x, raster.LineY(clef.line));
                const SRect box = GlyphBox(clef.glyph, h, x, raster.LineY(clef.line));
                truth.push_back(TruthSymbol{double(box.left), double(box.top), double(box.right),
                                            double(box.bottom), 0, clef.name});
                codes.push_back(kClefInsideStaff | clef.code);
            }
            CBuiltPage built(image);
            PageStaffTable* table = built.Page().AllocStaffTable();
            table->Count = 1;
            table->Staves[0] = MakeStaffRecord(raster, 5 * raster.thickness);
            SetCurrentStaff(*table, 0);
            CSignWorkLists lists(image.Width(), image.Height());
            lists.SelectStaffBlock(0);
            CLocalizer localizer;
            int previous = raster.left + raster.spacing;
            for (int bar : bars) {
                const SRect gap{static_cast<std::int16_t>(previous), 0,
                                static_cast<std::int16_t>(bar + 3), 0};
                RecognizeClefChange(built.Page(), localizer, gap, lists.Buffers(), 0);
                previous = bar + 3 + built.Page().RecUnit();
            }
            for (int i = 0; i < localizer.Clefs().GetCount(); ++i) {
                const CLocCodeItem& item = localizer.Clefs().Get(i);
                const SRect rect{static_cast<std::int16_t>(item.m_rc.left),
                                 static_cast<std::int16_t>(item.m_rc.top),
                                 static_cast<std::int16_t>(item.m_rc.right),
                                 static_cast<std::int16_t>(item.m_rc.bottom)};
                found.push_back(rect);
                // The code of the drawn clef in the same measure.
                std::size_t m = 0;
                while (m + 1 < bars.size() && rect.left > bars[m])
                    ++m;
                wrongCodes += item.m_nCode != codes[m];
            }
            EXPECT_TRUE(lists.GuardsHold());
        }
        const SymbolMatch match = MatchSymbols(truth, found, 12);
        if (bass) {
            ExpectSymbolMatch(match, 0.30, 0.95, "drawn bass clef changes");
        } else {
            ExpectSymbolMatch(match, 0.9, 0.95, "drawn clef changes");
            EXPECT_EQ(wrongCodes, 0);
        }
    }
}

} // namespace
