// The glissando links of a stave as a whole: broken links cleared and
// matched pairs kept, in one stave or below a node of the score, one stem's
// link taken away at both ends, and how far the links reach; the editing
// operations reach the two passes through the installed placement.

#include "editops/score_bridges.h"
#include "layout/glissando_links.h"
#include "layout/host_placement.h"
#include "store/note_layout_fixture.h"
#include "store/records/chord_records.h"
#include "store/score_cursor.h"
#include "store/stem_cursor.h"
#include "support/stave_stream_fixture.h"
#include "without_placement.h"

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

namespace
{

// Two score parts of two pages of two systems of two staves, each stave
// with one stem whose link has no partner; cursor 0 on part 1, page 1,
// system 0, stave 1.
struct BrokenEverywhere {
    TestScore score{{2, 2, 2, 2}};
    TestScoreHost host{score};
    int stem = -1;

    BrokenEverywhere()
    {
        forEachStave([&] {
            StaveWriter writer(score.context, 0);
            stem = writer.Chord(100, {StemPlan{}}) + 24;
            reinterpret_cast<StemRecord*>(writer.At(stem))->m_bGlissando = kStart;
        });
        EXPECT_TRUE(score.SelectStave(0, 1, 1, 0, 1));
    }
    template <typename Visit> void forEachStave(Visit&& visit)
    {
        for (int part = 0; part < 2; ++part)
            for (int page = 0; page < 2; ++page)
                for (int system = 0; system < 2; ++system)
                    for (int stave = 0; stave < 2; ++stave) {
                        EXPECT_TRUE(score.SelectStave(0, part, page, system, stave));
                        visit();
                    }
    }
    // How many staves have lost their broken link; cursor 0 is put back.
    int Repaired()
    {
        CursorMark mark{};
        SaveCursor(score.context, 0, mark);
        int repaired = 0;
        forEachStave([&] {
            const auto* record =
                reinterpret_cast<const StemRecord*>(GetObjectStream(score.context, 0) + stem);
            repaired += record->m_bGlissando == 0 ? 1 : 0;
        });
        RestoreCursor(score.context, 0, mark);
        return repaired;
    }
};

} // namespace

TEST(GlissandoLinks, ALevelCodeRepairsEveryStaveBelowItsNode)
{
    struct Row {
        const char* name;
        int level;
        int repaired;
    };
    const Row rows[] = {
        {"the score", kGlissandoLevelScore, 16},
        {"cursor 0's score part", kGlissandoLevelScorePart, 8},
        {"cursor 0's page", kGlissandoLevelPage, 4},
        {"cursor 0's system", kGlissandoLevelSystem, 2},
        {"no level", 512, 0},
    };
    for (const Row& row : rows) {
        BrokenEverywhere s;
        EXPECT_EQ(ApplyToScoreLevel(s.host, row.level), 1) << row.name;
        EXPECT_EQ(s.Repaired(), row.repaired) << row.name;
        EXPECT_EQ(GetScorePartIndex(s.score.context, 0), 1) << row.name;
        EXPECT_EQ(GetPageIndex(s.score.context, 0), 1) << row.name;
        EXPECT_EQ(GetSystemIndex(s.score.context, 0), 0) << row.name;
        EXPECT_EQ(GetStaveIndex(s.score.context, 0), 1) << row.name;
    }
}

TEST(GlissandoLinks, TheEditingOperationsReachThePassesThroughThePlacement)
{
    GlissandoStave s({0, kStart, kEnd, kStart});
    HostLookupScope lookup{s.host, s.score.context};
    {
        const WithoutPlacement without;
        EXPECT_EQ(MinGlissandoPartnerCode(s.score.context, 0), 0) << "no placement installed";
        EXPECT_EQ(ScorePassAtLevel(s.score.context, kGlissandoLevelSystem), 0);
        EXPECT_EQ(s.Links(), (std::vector<int>{0, kStart, kEnd, kStart})) << "nothing repaired";
    }
    const CScorePlacementScope placement;
    EXPECT_EQ(MinGlissandoPartnerCode(s.score.context, 0), kPartnerSameStave);
    EXPECT_EQ(ScorePassAtLevel(s.score.context, kGlissandoLevelSystem), 1);
    EXPECT_EQ(s.Links(), (std::vector<int>{0, kStart, kEnd, 0})) << "the broken start cleared";
}
