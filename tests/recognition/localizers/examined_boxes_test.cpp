// The examined rectangles of the dynamics recogniser: whether a rectangle
// lies inside one of its stave's, found through the page cells, as a walk
// over every rectangle finds it.

#include "recognition/localizers/examined_boxes.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

struct Examined {
    LRect rect;
    int staff;
};

bool InsideAny(const std::vector<Examined>& boxes, const LRect& r, int staff)
{
    return std::any_of(boxes.begin(), boxes.end(), [&](const Examined& b) {
        return b.staff == staff && r.left >= b.rect.left && r.right <= b.rect.right && r.top >= b.rect.top &&
               r.bottom <= b.rect.bottom;
    });
}

// Rectangles small and large, some across many cells, some past the page,
// some drawn back to front; each asked about as added, shrunk inside one
// of them, and at random, for its own stave and another.
TEST(ExaminedBoxes, InsideOneOfItsStavesAsAWalkOverThemAllFinds)
{
    struct Case {
        const char* name;
        int largest;     // the largest width and height
        int offPage;     // corners up to this far past the page's right and bottom
        int backToFront; // every this-many-th rectangle and question drawn back to front (0: none)
    };
    const Case cases[] = {
        {"small marks", 40, 0, 0},
        {"rectangles across many cells", 400, 0, 0},
        {"rectangles past the page", 60, 80, 0},
        {"rectangles back to front among them", 60, 0, 4},
    };
    constexpr int kWidth = 900;
    constexpr int kHeight = 700;
    constexpr int kStaves = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(1812);
        const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const auto draw = [&](int k) {
            const int x = below(kWidth + c.offPage);
            const int y = below(kHeight + c.offPage);
            LRect r{x, y, x + below(c.largest + 1), y + below(c.largest + 1)};
            if (c.backToFront != 0 && k % c.backToFront == 0)
                std::swap(r.left, r.right);
            return r;
        };
        CExaminedBoxes examined(kWidth, kHeight);
        std::vector<Examined> all;
        int inside = 0;
        for (int k = 0; k < 400; ++k) {
            const Examined added{draw(k), below(kStaves)};
            examined.Add(added.rect, added.staff);
            all.push_back(added);
            const Examined& some = all[static_cast<std::size_t>(below(static_cast<int>(all.size())))];
            const LRect shrunk{some.rect.left + below(5), some.rect.top + below(5), some.rect.right - below(5),
                               some.rect.bottom - below(5)};
            for (const LRect& asked : {added.rect, shrunk, draw(k + 1)})
                for (const int staff : {added.staff, some.staff, (some.staff + 1) % kStaves}) {
                    const bool expected = InsideAny(all, asked, staff);
                    inside += expected ? 1 : 0;
                    ASSERT_EQ(examined.HoldsInside(asked, staff), expected)
                        << "rectangle " << k << ": " << asked.left << "," << asked.top << " .. " << asked.right
                        << "," << asked.bottom << " on stave " << staff;
                }
        }
        EXPECT_GT(inside, 0) << "no question had a rectangle around it";
    }
}

} // namespace
