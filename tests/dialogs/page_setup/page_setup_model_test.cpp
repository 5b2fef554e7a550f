// The page format rules of Page Setup: the paper type a format reads as, the
// paper and orientation choices, the limits after a typed or spun length,
// the keep-music-area rule, the margins caught and dragged on the preview,
// and a format read from a file without a resolution.

#include "dialogs/page_setup/page_setup_model.h"
#include "geometry/paper_units.h"

#include <gtest/gtest.h>

namespace
{

// The margins come in the order top, bottom, left, right. All values are stored as unsigned 16-bit
// words, so a negative argument would wrap round; negative lengths are tested through TypeLength
// instead.
PageFormat format(int resolution, int width, int height, int top = 0, int bottom = 0,
                  int left = 0, int right = 0, int orientation = kOrientationPortrait)
{
    PageFormat f{};
    f.m_awWords[0] = 1;
    f.m_awWords[kPageWordOrientation] = static_cast<std::uint16_t>(orientation);
    f.m_awWords[kPageWordResolution] = static_cast<std::uint16_t>(resolution);
    f.m_awWords[kPageWordWidth] = static_cast<std::uint16_t>(width);
    f.m_awWords[kPageWordHeight] = static_cast<std::uint16_t>(height);
    f.m_awWords[kPageWordTop] = static_cast<std::uint16_t>(top);
    f.m_awWords[kPageWordBottom] = static_cast<std::uint16_t>(bottom);
    f.m_awWords[kPageWordLeft] = static_cast<std::uint16_t>(left);
    f.m_awWords[kPageWordRight] = static_cast<std::uint16_t>(right);
    return f;
}

// Holding all six lengths in one value lets a test compare them together, so a length that changed
// by mistake fails as surely as the one under test.
struct Lengths {
    int width, height, top, bottom, left, right;
    bool operator==(const Lengths&) const = default;
};

Lengths lengthsOf(const CPageSetupModel& m)
{
    // The values are matched to the members by position, so this order must follow the declaration
    // of Lengths.
    return {m.Length(PageLength::Width), m.Length(PageLength::Height),
            m.Length(PageLength::Top),   m.Length(PageLength::Bottom),
            m.Length(PageLength::Left),  m.Length(PageLength::Right)};
}

// GoogleTest uses this to print a failed comparison, for example as "2550x3300 t300 b300 l150
// r150". It is found because it stands in the same namespace as Lengths.
std::ostream& operator<<(std::ostream& out, const Lengths& l)
{
    return out << l.width << 'x' << l.height << " t" << l.top << " b" << l.bottom << " l"
               << l.left << " r" << l.right;
}

} // namespace

TEST(PageSetupModel, PaperTypeOfAFormat)
{
    struct Case {
        const char* name;
        int resolution, width, height;
        int type;
    };
    // The size must match exactly at the format's own resolution. At 600 units to the inch Legal
    // is 8.5 by 14 inches, or 5100 by 8400. One unit less, or the two sides exchanged, reads as
    // Custom.
    const Case cases[] = {
        {"A4 at 300", 300, 2485, 3514, kPaperA4},
        {"A4 turned", 300, 3514, 2485, kPaperCustom},
        {"Letter at 300", 300, 2550, 3300, kPaperLetter},
        {"Legal at 600", 600, 5100, 8400, kPaperLegal},
        {"Letter a unit short", 300, 2549, 3300, kPaperCustom},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPaperType(format(c.resolution, c.width, c.height)), c.type) << c.name;
}

TEST(PageSetupModel, ChoicesAndLimits)
{
    enum class Step { Paper, Orientation, Type, Spin, Drag };
    // The meaning of the value depends on the step: a paper or orientation constant, inches when
    // typed, tenths of an inch when spun. It is a double because typed inches can be fractions
    // such as 0.1. The length named in a paper or orientation row is not used.
    struct Case {
        const char* name;
        PageFormat start;
        Step step;
        PageLength which;
        double value;
        Lengths expected;
        bool keepMusicArea = false;
    };
    // Typed heights of 1000 and 0.1 inches make 300000 and 30 units, and end at the limits 16384
    // and 128. A left margin of 6000 is cut to the page width of 2550 and takes the right one down
    // to 0. A bottom margin of 1500 gives way to the top instead: 3300 less 3000 leaves 300.
    const Case cases[] = {
        {"A4 portrait", format(300, 2550, 3300, 300, 300, 150, 150), Step::Paper,
         PageLength::Width, kPaperA4, {2485, 3514, 300, 300, 150, 150}},
        {"A4 landscape", format(300, 2485, 3514, 300, 300, 150, 150), Step::Orientation,
         PageLength::Width, kOrientationLandscape, {3514, 2485, 300, 300, 150, 150}},
        {"Custom keeps the size, portrait",
         format(300, 3000, 2000, 0, 0, 0, 0, kOrientationPortrait), Step::Paper,
         PageLength::Width, kPaperCustom, {2000, 3000, 0, 0, 0, 0}},
        {"60 in wide ends at 16384", format(300, 2000, 3000), Step::Type, PageLength::Width, 60,
         {16384, 3000, 0, 0, 0, 0}},
        {"1000 in high, beyond 16 bits", format(300, 2000, 3000), Step::Type,
         PageLength::Height, 1000, {2000, 16384, 0, 0, 0, 0}},
        {"a page below 128 units", format(300, 2000, 3000), Step::Type, PageLength::Height, 0.1,
         {2000, 128, 0, 0, 0, 0}},
        {"left wider than the page", format(300, 2550, 3300, 0, 0, 150, 150), Step::Type,
         PageLength::Left, 20, {2550, 3300, 0, 0, 2550, 0}},
        {"bottom beyond the top", format(300, 2550, 3300, 3000, 0, 0, 0), Step::Type,
         PageLength::Bottom, 5, {2550, 3300, 3000, 300, 0, 0}},
        {"negative margin", format(300, 2550, 3300, 100, 0, 0, 0), Step::Type, PageLength::Top,
         -1, {2550, 3300, 0, 0, 0, 0}},
        {"spin of the top", format(300, 2550, 3300), Step::Spin, PageLength::Top, 7,
         {2550, 3300, 210, 0, 0, 0}},
        {"Letter to Legal keeps the music", format(300, 2550, 3300, 400, 0, 150, 150),
         Step::Paper, PageLength::Width, kPaperLegal, {2550, 4200, 850, 0, 150, 150}, true},
        {"wider page centres the music", format(300, 2550, 3300, 400, 0, 150, 150), Step::Spin,
         PageLength::Width, 95, {2850, 3300, 400, 0, 300, 300}, true},
        {"narrower than the music", format(300, 2550, 3300, 0, 0, 150, 150), Step::Spin,
         PageLength::Width, 40, {1200, 3300, 0, 0, 0, 0}, true},
        {"left spin moves the right margin", format(300, 2550, 3300, 0, 0, 150, 150), Step::Spin,
         PageLength::Left, 10, {2550, 3300, 0, 0, 300, 0}, true},
        {"typed margins are only limited", format(300, 2550, 3300, 0, 0, 150, 150), Step::Type,
         PageLength::Left, 1, {2550, 3300, 0, 0, 300, 150}, true},
    };
    for (const Case& c : cases) {
        // With this flag set, a spun width keeps the music area of 2550 - 150 - 150 = 2250. At
        // 2850 wide, the 600 left over is split into 300 on each side. At 1200 wide the music no
        // longer fits and both margins become 0.
        CPageSetupModel model(c.keepMusicArea);
        model.SetReference(c.start);
        switch (c.step) {
        case Step::Paper:
            // Choosing Custom keeps the two lengths but still arranges them by the orientation
            // word, so 3000 by 2000 marked portrait becomes 2000 by 3000.
            model.ChoosePaperType(static_cast<int>(c.value));
            break;
        case Step::Orientation:
            model.ChooseOrientation(static_cast<int>(c.value));
            break;
        case Step::Type:
            // Typing a margin limits it but does not move the opposite one to keep the music area:
            // a left margin of 1 inch becomes 300 and the right stays 150.
            model.TypeLength(c.which, c.value);
            break;
        case Step::Spin:
            // Spinning a margin does move the opposite one when the music area is kept. Left at 10
            // tenths is 300, and 2550 - 300 - 2250 leaves 0 on the right.
            model.SpinLength(c.which, static_cast<int>(c.value));
            break;
        case Step::Drag:
            break;
        }
        EXPECT_EQ(lengthsOf(model), c.expected) << c.name;
    }
}

TEST(PageSetupModel, WidthAtTheLimitShowsAsFiftyFourPointSix)
{
    CPageSetupModel model;
    model.SetReference(format(300, 2000, 3000));
    model.TypeLength(PageLength::Width, 60);
    EXPECT_EQ(model.Length(PageLength::Width), kMaxPageSize);
    // 16384 divided by 300 is 54.613, hence the small tolerance.
    EXPECT_NEAR(model.ToInches(model.Length(PageLength::Width)), 54.61, 0.01);
}

TEST(PageSetupModel, AFormatWithoutResolutionIsEditedAtThreeHundred)
{
    CPageSetupModel model;
    // The lengths are taken as they are and read at 300 units to the inch, so 2550 by 3300 is
    // still recognised as Letter and one typed inch gives 300.
    model.SetReference(format(0, 2550, 3300));
    EXPECT_EQ(model.Resolution(), kDefaultPageResolution);
    // The working format carries the replaced resolution too, not just the model's own reading of
    // it.
    EXPECT_EQ(model.Working().Resolution(), kDefaultPageResolution);
    EXPECT_EQ(model.PaperType(), kPaperLetter);
    model.TypeLength(PageLength::Top, 1);
    EXPECT_EQ(model.Length(PageLength::Top), 300);
}

TEST(PageSetupModel, RestoreGoesBackToTheReference)
{
    CPageSetupModel model;
    // Four different margins, so that two of them exchanged by Restore would be noticed.
    model.SetReference(format(300, 2550, 3300, 10, 20, 30, 40));
    model.ChoosePaperType(kPaperLegal);
    model.TypeLength(PageLength::Top, 2);
    model.Restore();
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(lengthsOf(model), (Lengths{2550, 3300, 10, 20, 30, 40}));
    EXPECT_EQ(model.PaperType(), kPaperLetter);
}

TEST(PageSetupModel, MarginLinesAreCaughtWithinAnEighthOfTheWidth)
{
    CPageSetupModel model;
    // 800 wide: the tolerance is 100 units.
    model.SetReference(format(300, 800, 1000, 200, 200, 200, 200));
    struct Case {
        int x, y;
        int flags;
    };
    // The right line lies at 800 - 200 = 600 and the bottom line at 1000 - 200 = 800. A distance
    // of 100 still catches and 101 does not, as 300 and 301 show. The height uses the same 100,
    // not an eighth of itself. At (200, 99) the point is on the left line's x but more than 100
    // above where the margins meet, so nothing is caught. Near a corner two flags are set
    // together.
    const Case cases[] = {
        {200, 500, kHitLeft},           {300, 500, kHitLeft},
        {301, 500, 0},                  {600, 500, kHitRight},
        {400, 200, kHitTop},            {400, 800, kHitBottom},
        {200, 200, kHitLeft | kHitTop}, {600, 800, kHitRight | kHitBottom},
        {200, 99, 0},                   {99, 500, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.HitFlags(c.x, c.y), c.flags) << c.x << ',' << c.y;
}

TEST(PageSetupModel, DraggedMarginsFollowThePointWithinTheLimits)
{
    CPageSetupModel model;
    model.SetReference(format(300, 800, 1000, 200, 200, 200, 200));
    // The point is given in page units from the top left corner, so for these two sides it is the
    // margin itself: left 150, top 250. The sides without a flag keep their 200.
    model.Drag(kHitLeft | kHitTop, 150, 250);
    EXPECT_EQ(lengthsOf(model), (Lengths{800, 1000, 250, 200, 150, 200}));
    // For the far sides the margin is what remains beyond the point: 800 - 700 = 100 on the right
    // and 1000 - 900 = 100 at the bottom. The result of the first drag stays in place.
    model.Drag(kHitRight | kHitBottom, 700, 900);
    EXPECT_EQ(lengthsOf(model), (Lengths{800, 1000, 250, 100, 150, 100}));
    // Beyond the page's edge a margin ends at 0.
    model.Drag(kHitLeft, -50, 0);
    EXPECT_EQ(model.Length(PageLength::Left), 0);
}
