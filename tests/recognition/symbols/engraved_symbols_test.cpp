// The stroke helpers on pages engraved by LilyPond at line spacings of 16,
// 20 and 25 pixels, held against the page's truth: the dots right of every
// head, and the accents over and under every head (and nothing on tenutos,
// staccatos or heads).

#include "recognition/engraved_pages.h"
#include "recognition/staff_truth.h"
#include "recognition/symbol_truth.h"
#include "recognition/symbols/dot_finder.h"
#include "recognition/symbols/wedge_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

const char* const kSymbolPages[] = {"symbols_16-1", "symbols_20-1", "symbols_25-1"};

class EngravedSymbols : public ::testing::TestWithParam<const char*>
{
protected:
    EngravedSymbols()
        : m_page(LoadEngravedPage(GetParam())), m_truth(LoadPageTruth(GetParam())),
          m_pBuilt(std::make_unique<CBuiltPage>(m_page))
    {
    }

    double Spacing() const { return TruthLineSpacing(m_truth["staves"][0]["lines"]); }
    CRecognitionPage& Page() { return m_pBuilt->Page(); }
    // The truth's staff lines of `staff`, top and bottom.
    double LineY(int staff, int line) const { return m_truth["staves"][staff]["lines"][line]["y"].get<double>(); }

    CTestPage m_page;
    nlohmann::json m_truth;
    std::unique_ptr<CBuiltPage> m_pBuilt;
};

void AddOnce(std::vector<SRect>& boxes, const SRect& box)
{
    const bool known = std::any_of(boxes.begin(), boxes.end(), [&](const SRect& b) {
        return b.left == box.left && b.top == box.top && b.right == box.right && b.bottom == box.bottom;
    });
    if (!known)
        boxes.push_back(box);
}

// The dot window right of a head, as the outside-staff note collector
// searches it: from 0.3 to 1.2 line spacings right of the head, from 0.3
// spacings above it to its bottom; up to three dots, each next window from
// the last dot's right edge.
TEST_P(EngravedSymbols, DotsRightOfTheHeads)
{
    const int s = static_cast<int>(std::lround(Spacing()));
    std::vector<std::int16_t> counts(4096);
    std::vector<std::int16_t> edges(8192);
    std::vector<SRect> found;
    for (const TruthSymbol& head : TruthSymbols(m_truth, "NoteHead")) {
        const SRect h = head.Rounded();
        SRect window;
        SetSRect(window, h.right + s * 3 / 10, h.top - s * 3 / 10, h.right + s * 12 / 10, h.bottom);
        for (int k = 0; k < 3; ++k) {
            SRect dot{};
            const int x = FindDotInRect(Page(), window, counts.data(), edges.data(), s * 2 / 10, s * 7 / 10, 0, dot) &
                          0xFFFF;
            if (x == 0)
                break;
            AddOnce(found, dot);
            SetSRect(window, x, window.top, x + s * 12 / 10, window.bottom);
        }
    }
    ExpectSymbolMatch(MatchSymbols(TruthSymbols(m_truth, "Dots"), found, Spacing()), 0.95, 0.95,
                      std::string(GetParam()) + " dots");
}

// Over and under every head, from the head to three spacings beyond the
// staff, half a head wider on each side; the expected length is the head's
// width.
TEST_P(EngravedSymbols, AccentsOverAndUnderTheHeads)
{
    const double spacing = Spacing();
    const int reach = static_cast<int>(3 * spacing);
    const int strokeBase =
        static_cast<int>(std::lround(5 * m_truth["staves"][0]["lines"][0]["thickness"].get<double>()));
    std::vector<std::int16_t> upper(8192);
    std::vector<std::int16_t> lower(8192);
    std::vector<SRect> found;
    for (const TruthSymbol& head : TruthSymbols(m_truth, "NoteHead")) {
        const SRect h = head.Rounded();
        const int w = h.right - h.left;
        const int staffTop = static_cast<int>(LineY(head.staff, 0));
        const int staffBottom = static_cast<int>(std::ceil(LineY(head.staff, 4)));
        SRect above;
        SetSRect(above, h.left - w / 2, std::min<int>(h.top, staffTop) - reach, h.right + w / 2, h.top);
        SRect below;
        SetSRect(below, h.left - w / 2, h.bottom, h.right + w / 2, std::max<int>(h.bottom, staffBottom) + reach);
        for (const SRect& window : {above, below}) {
            SRect wedge{};
            if (IsWedgeAt(Page(), window, strokeBase, w, upper.data(), lower.data(), wedge) == 1)
                AddOnce(found, wedge);
        }
    }
    const std::string name = GetParam();
    ExpectSymbolMatch(MatchSymbols(TruthSymbols(m_truth, "Script", "sforzato"), found, spacing), 0.9, 0.9,
                      name + " accents");
    for (const char* other : {"tenuto", "staccato"})
        EXPECT_EQ(MatchSymbols(TruthSymbols(m_truth, "Script", other), found, spacing).matched, 0) << name << " " << other;
    EXPECT_EQ(MatchSymbols(TruthSymbols(m_truth, "NoteHead"), found, spacing).matched, 0) << name << " heads";
}

INSTANTIATE_TEST_SUITE_P(Pages, EngravedSymbols, ::testing::ValuesIn(kSymbolPages), EngravedPageTestName);

} // namespace
