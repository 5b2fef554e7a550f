// The glissando links of a stave as a whole: broken links cleared and
// matched pairs kept, one stem's link taken away at both ends, and how far
// the links reach.

#include "layout/glissando_links.h"
#include "store/records/chord_records.h"
#include "store/stem_cursor.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// A stave of single-note chords at 100, 200, ... with the link bytes given.
struct GlissandoStave : PlacedStave {
    explicit GlissandoStave(const std::vector<std::uint8_t>& links)
    {
        int x = 100;
        for (std::uint8_t link : links) {
            const int stem = writer.Chord(x, {StemPlan{}}) + 24;
            reinterpret_cast<StemRecord*>(writer.At(stem))->m_bGlissando = link;
            stems.push_back(stem);
            x += 100;
        }
    }
    std::vector<int> Links()
    {
        std::vector<int> links;
        for (int stem : stems)
            links.push_back(reinterpret_cast<StemRecord*>(writer.At(stem))->m_bGlissando);
        return links;
    }
    std::vector<int> stems;
};

constexpr std::uint8_t kStart = kGlissandoStart;
constexpr std::uint8_t kEnd = kGlissandoEnd;

} // namespace

TEST(GlissandoLinks, BrokenLinksAreClearedAndPairsKept)
{
    // A pair, then a start whose next stem does not end it, then an end
    // whose previous stem does not start it.
    GlissandoStave s({kStart, kEnd, kStart, 0, kEnd});
    EXPECT_EQ(UnlinkGlissandos(s.host, 0), 2);
    EXPECT_EQ(s.Links(), (std::vector<int>{kStart, kEnd, 0, 0, 0}));
    EXPECT_EQ(UnlinkGlissandos(s.host, 0), 0) << "nothing broken is left";
}

TEST(GlissandoLinks, TheReachOfTheStavesLinks)
{
    GlissandoStave none({0, 0});
    EXPECT_EQ(MinGlissandoScope(none.host, 0), 0) << "no link";
    GlissandoStave s({0, kStart, kEnd});
    EXPECT_EQ(MinGlissandoScope(s.host, 0), kPartnerSameStave);
}

TEST(GlissandoLinks, ALinkIsTakenAwayAtBothStems)
{
    GlissandoStave s({kStart, kEnd, 0});
    EXPECT_EQ(RelayoutGlissando(s.host, 0, s.stems[2]), 0) << "a stem without a link";
    EXPECT_EQ(RelayoutGlissando(s.host, 0, s.stems[1] + 36), kPartnerSameStave)
        << "the stem before the note at the offset";
    EXPECT_EQ(s.Links(), (std::vector<int>{0, 0, 0}));
}
