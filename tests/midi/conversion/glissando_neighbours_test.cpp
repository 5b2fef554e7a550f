// The staves a glissando chain reaches across systems, which the MIDI
// refresh follows to convert the whole chain: broken glissandos met on the
// way are removed, not followed.

#include "driver_fixture.h"
#include "midi/conversion/linked_positions.h"
#include "midi/conversion/score_to_midi.h"
#include "midi/conversion/staff_conversion.h"
#include "store/stem_cursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace glissando_neighbours
{
namespace
{

// Builds a small score of one-staff systems, writes glissando start and end bytes straight into
// its stems, and checks which neighbouring staves the chain search reports. Build lays out the
// systems and records where each stem lies; Link and Voice then reach single bytes through StemAt,
// which moves cursor 0 to the system it touches. The tests therefore select a stave again before
// checking that the search restores the cursor. One test goes through a staff refresh instead of
// calling the search directly.
constexpr std::uint8_t kStart = kGlissandoStart;
constexpr std::uint8_t kEnd = kGlissandoEnd;
constexpr ScorePos kNone = static_cast<ScorePos>(-1);

// Three systems of one staff, each of quarters at the staff positions given
// (four by default), with the score's host found for its context.
class GlissandoChain : public DriverFixture
{
public:
    // The lookup installed by Build captures this fixture, so it is replaced here, before the
    // members it reads are destroyed.
    ~GlissandoChain() override { SetScoreHostLookup(m_Previous); }

    // Each inner list is one system and each number in it one chord, so {{130}, {132}} gives two
    // systems of a single stem. Call it once per test: a second call would save the fixture's own
    // lookup as the one to restore.
    void Build(const std::vector<std::vector<int>>& systems = {{130, 132, 134, 136},
                                                               {130, 132, 134, 136},
                                                               {130, 132, 134, 136}})
    {
        Shape({1, 1, static_cast<int>(systems.size()), 1});
        m_pHost = std::make_unique<TestScoreHost>(*m_pScore);
        m_Previous = SetScoreHostLookup([this](ScoreContext* context) -> IScoreHost* {
            return context == C() ? m_pHost.get() : nullptr;
        });
        m_aStems.assign(systems.size(), {});
        for (std::size_t system = 0; system < systems.size(); ++system) {
            StaveWriter writer = Stave(0, static_cast<int>(system), 0);
            writer.RemoveBarlines();
            for (int chord : Quarters(writer, 100, systems[system]))
                m_aStems[system].push_back(chord + 24);
        }
    }

    // Selects the system in cursor 0 and fetches its stream on each call, so even reading a byte
    // through Link or Voice leaves the cursor on that system.
    StemRecord& StemAt(int system, int stem)
    {
        EXPECT_TRUE(m_pScore->SelectStave(0, 0, 0, system, 0));
        return StemView(GetObjectStream(C(), 0) +
                        m_aStems[static_cast<std::size_t>(system)][static_cast<std::size_t>(stem)]);
    }
    std::uint8_t& Link(int system, int stem) { return StemAt(system, stem).m_bGlissando; }
    std::uint8_t& Voice(int system, int stem) { return StemAt(system, stem).m_bVoice; }
    static ScorePos At(int system) { return MakeScorePos(0, 0, system, 0); }

    std::vector<std::vector<int>> m_aStems;

private:
    std::unique_ptr<TestScoreHost> m_pHost;
    // Starts as the lookup already installed, so the destructor puts back the right one even if
    // Build never ran.
    ScoreHostLookup m_Previous = ScoreHostLookupSlot().Installed();
};

// The value is a glissando byte in a row's links and after lists, but a voice number in its voices
// list.
struct LinkByte {
    int system;
    int stem;
    std::uint8_t value;
};

TEST_F(GlissandoChain, NeighboursAcrossSystemsAndBrokenLinksRemoved)
{
    Build();
    struct Row {
        const char* name;
        std::vector<LinkByte> links;
        int system; // the stave asked about
        int result;
        ScorePos previous;
        ScorePos next;
        std::vector<LinkByte> after; // link bytes once asked
        std::vector<LinkByte> voices{}; // stems of another voice (value: the voice)
    };
    // In the voice 1 row, stem 2 is neither first nor last in its system, yet it is the only stem
    // of voice 1 there. The link from system 0 to system 1 is thus found only if stems are judged
    // within their own voice.
    const std::vector<Row> rows = {
        {"no glissando", {}, 1, 1, kNone, kNone, {}},
        {"begun in the system before, going on into the next",
         {{0, 3, kStart}, {1, 0, kEnd}, {1, 3, kStart}, {2, 0, kEnd}},
         1,
         1,
         At(0),
         At(2),
         {{0, 3, kStart}, {1, 0, kEnd}, {1, 3, kStart}, {2, 0, kEnd}}},
        {"an end whose start is missing is removed",
         {{1, 0, kEnd}},
         1,
         1,
         kNone,
         kNone,
         {{1, 0, 0}}},
        {"a start whose end is missing is removed",
         {{1, 3, kStart}},
         1,
         1,
         kNone,
         kNone,
         {{1, 3, 0}}},
        {"a glissando inside the staff reaches no other",
         {{1, 1, kStart}, {1, 2, kEnd}},
         1,
         1,
         kNone,
         kNone,
         {{1, 1, kStart}, {1, 2, kEnd}}},
        {"the first system has none before it", {{0, 3, kStart}, {1, 0, kEnd}}, 0, 1, kNone, At(1),
         {{0, 3, kStart}, {1, 0, kEnd}}},
        {"the first stem of voice 1 ends one begun before",
         {{0, 2, kStart}, {1, 2, kEnd}},
         1,
         1,
         At(0),
         kNone,
         {{0, 2, kStart}, {1, 2, kEnd}},
         {{0, 2, 1}, {1, 2, 1}}},
        {"a position that does not exist", {}, 7, 0, kNone, kNone, {}},
    };
    for (const Row& row : rows) {
        // All rows share one score, so links and voices left by the row before are cleared first.
        for (int system = 0; system < 3; ++system)
            for (int stem = 0; stem < 4; ++stem)
                Link(system, stem) = 0;
        for (const auto& [system, stem, value] : row.links)
            Link(system, stem) = value;
        for (int system = 0; system < 3; ++system)
            for (int stem = 0; stem < 4; ++stem)
                Voice(system, stem) = 0;
        for (const auto& [system, stem, voice] : row.voices)
            Voice(system, stem) = voice;
        ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, 2, 0));
        // Starting from 0 rather than kNone shows that the call itself writes kNone, even for the
        // position that does not exist, where it returns 0.
        ScorePos previous = 0;
        ScorePos next = 0;
        EXPECT_EQ(GlissandoNeighbours(C(), 0, At(row.system), previous, next), row.result)
            << row.name;
        EXPECT_EQ(previous, row.previous) << row.name;
        EXPECT_EQ(next, row.next) << row.name;
        // Checked before the link bytes are read back, because Link would move the cursor.
        EXPECT_EQ(GetSystemIndex(C(), 0), 2) << row.name << ": the cursor is put back";
        for (const auto& [system, stem, value] : row.after)
            EXPECT_EQ(Link(system, stem), value) << row.name;
    }
}

TEST_F(GlissandoChain, AStaveWhoseOnlyStemEndsAGlissandoHasNothingElseToConsider)
{
    Build({{130}, {132}});
    Link(0, 0) = kStart;
    Link(1, 0) = kEnd;
    ScorePos previous = 0;
    ScorePos next = 0;
    // The result 0 does not mean that no neighbour was found: previous is still filled in.
    EXPECT_EQ(GlissandoNeighbours(C(), 0, At(1), previous, next), 0);
    EXPECT_EQ(previous, At(0)) << "the glissando still links it to the system before";
    EXPECT_EQ(next, kNone);
    // Seen from the other side, the only stem starts the glissando instead of ending it, and the
    // result is 1.
    EXPECT_EQ(GlissandoNeighbours(C(), 0, At(0), previous, next), 1);
    EXPECT_EQ(next, At(1));
}

TEST_F(GlissandoChain, AStaffRefreshRemovesABrokenLinkOnItsWay)
{
    Build();
    Link(1, 0) = kEnd; // nothing before it starts a glissando
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    // Written again after the rebuild, so that the refresh meets the broken link whatever the
    // rebuild did with the first one.
    Link(1, 0) = kEnd;
    ASSERT_EQ(RefreshMidiFrom(State(), C(), 0, 0, 1, 0, 0, false), 1);
    EXPECT_EQ(Link(1, 0), 0) << "the refresh follows the chain and checks it";
}

} // namespace
} // namespace glissando_neighbours
