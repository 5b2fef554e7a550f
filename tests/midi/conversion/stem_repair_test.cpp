// The recognition's voice-repair pass: in voice-repair mode a measure's
// emission marks the stems whose beam counts it changes, and the repair
// pass hands each of them to the score host to be laid out with the
// automatic direction, clearing the mark; outside the mode nothing is
// marked and nothing is laid out. The cursors are put back.

#include "driver_fixture.h"
#include "midi/conversion/measure_conversion.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/score_midi_link.h"
#include "midi/conversion/score_to_midi.h"
#include "midi/conversion/stem_repair.h"
#include "store/records/record_view.h"

#include <gtest/gtest.h>
#include <memory>

namespace stem_repair
{
namespace
{

constexpr std::uint8_t kEighth = 5;
constexpr std::uint8_t kBeamFlag = 0x02; // stem byte 18: a beamed stem
constexpr std::uint8_t kFlagged = 0x01;  // stem byte 18: a flagged stem

// A host that records the beam groups it is asked to lay out again, with
// the stave cursor 0 stood on at the time.
class RepairHost : public TestScoreHost
{
public:
    using TestScoreHost::TestScoreHost;
    struct Call {
        int stem;
        int direction;
        int stave;
        bool operator==(const Call&) const = default;
    };
    void SetStem(int stem, int direction) override
    {
        m_aCalls.push_back({stem, direction, GetStaveIndex(GetContext(), 0)});
    }
    std::vector<Call> m_aCalls;
};

// Voice-repair mode on for as long as it lives.
class RepairModeScope
{
public:
    RepairModeScope() { SetVoiceRepairMode(); }
    ~RepairModeScope() { ClearVoiceRepairMode(); }
    RepairModeScope(const RepairModeScope&) = delete;
    RepairModeScope& operator=(const RepairModeScope&) = delete;
};

// One system of two staves: stave 0 of quarters, stave 1 of four eighths
// whose beam flag is set but whose beam counts were never written, as a
// recognised beam group comes to the conversion.
class StemRepair : public DriverFixture
{
public:
    StemRepair()
    {
        Shape({1, 1, 1, 2});
        m_pHost = std::make_unique<RepairHost>(*m_pScore);
        m_Previous = SetScoreHostLookup([this](ScoreContext* context) -> IScoreHost* {
            return context == C() ? m_pHost.get() : nullptr;
        });
        StaveWriter quarters = Stave(0, 0, 0);
        for (int chord : Quarters(quarters, 100, {130, 131, 132, 133}))
            m_aQuarters.push_back(chord + 24);
        StaveWriter eighths = Stave(0, 0, 1);
        for (int chord : Quarters(eighths, 100, {130, 131, 132, 133}, kEighth))
            m_aEighths.push_back(chord + 24);
        Unbeam();
    }
    ~StemRepair() override { SetScoreHostLookup(m_Previous); }

    StemRecord& StemOf(int stave, int offset)
    {
        EXPECT_TRUE(m_pScore->SelectStave(0, 0, 0, 0, stave));
        return StemView(GetObjectStream(C(), 0) + offset);
    }
    // The eighths' beam counts cleared again, as before the conversion.
    void Unbeam()
    {
        for (int stem : m_aEighths) {
            StemRecord& record = StemOf(1, stem);
            record.m_bShape = static_cast<std::uint8_t>((record.m_bShape & ~kFlagged) | kBeamFlag);
            record.m_bBeams = 0;
        }
    }
    bool Marked(int stave, int offset)
    {
        return (StemOf(stave, offset).m_Header.m_bFlags & kStemRepairMark) != 0;
    }
    std::vector<RepairHost::Call> Calls() const { return m_pHost->m_aCalls; }

    std::vector<int> m_aQuarters;
    std::vector<int> m_aEighths;
    std::unique_ptr<RepairHost> m_pHost;

private:
    ScoreHostLookup m_Previous = ScoreHostLookupSlot().Installed();
};

TEST_F(StemRepair, ARebuildInRepairModeLaysEveryChangedStemOutAutomatically)
{
    struct Row {
        const char* name;
        bool repairMode;
    };
    for (const Row row : {Row{"voice-repair mode", true}, Row{"ordinary conversion", false}}) {
        SCOPED_TRACE(row.name);
        m_pHost->m_aCalls.clear();
        Unbeam();
        std::unique_ptr<RepairModeScope> mode;
        if (row.repairMode)
            mode = std::make_unique<RepairModeScope>();
        ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
        std::vector<RepairHost::Call> expected;
        if (row.repairMode)
            for (int stem : m_aEighths)
                expected.push_back({stem, 0, 1});
        EXPECT_EQ(Calls(), expected) << "the eighths only, in stream order, on their stave";
        for (int stem : m_aEighths) {
            EXPECT_NE(StemOf(1, stem).m_bBeams, 0) << "emission wrote the counts";
            EXPECT_FALSE(Marked(1, stem)) << "no mark is left behind";
        }
        for (int stem : m_aQuarters)
            EXPECT_FALSE(Marked(0, stem));
        EXPECT_EQ(State().repairCount, 0);
    }
}

TEST_F(StemRepair, AMeasureRefreshThroughAnotherCursorRepairsThatCursorsStave)
{
    ASSERT_EQ(RebuildMidi(C(), 0, 0), 1);
    Unbeam();
    m_pHost->m_aCalls.clear();
    // Cursor 0 stands on the quarters; cursor 1 refreshes the eighths.
    ASSERT_TRUE(m_pScore->SelectStave(1, 0, 0, 0, 1));
    ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, 0, 0));
    {
        RepairModeScope mode;
        ASSERT_EQ(RefreshMidiMeasure(State(), C(), 1, m_aEighths.front(), nullptr, nullptr), 1);
    }
    ASSERT_EQ(Calls().size(), m_aEighths.size());
    for (std::size_t n = 0; n < m_aEighths.size(); ++n)
        EXPECT_EQ(Calls()[n], (RepairHost::Call{m_aEighths[n], 0, 1}))
            << "the host works on cursor 0, moved to cursor 1's stave";
    EXPECT_EQ(GetStaveIndex(C(), 0), 0) << "cursor 0 put back";
    EXPECT_EQ(GetStaveIndex(C(), 1), 1);
}

TEST_F(StemRepair, ThePassStopsWhenTheRepairCountIsUsedUp)
{
    ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, 0, 1));
    for (int stem : m_aEighths)
        StemOf(1, stem).m_Header.m_bFlags |= kStemRepairMark;
    int repairCount = 2;
    ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, 0, 1));
    EXPECT_EQ(RepairStems(C(), 0, repairCount), 2);
    EXPECT_EQ(Calls(), (std::vector<RepairHost::Call>{{m_aEighths[0], 0, 1}, {m_aEighths[1], 0, 1}}));
    EXPECT_FALSE(Marked(1, m_aEighths[1]));
    EXPECT_TRUE(Marked(1, m_aEighths[2])) << "past the count the marks stay";
    EXPECT_EQ(repairCount, 0);
    for (int stem : m_aEighths)
        StemOf(1, stem).m_Header.m_bFlags &= static_cast<std::uint8_t>(~kStemRepairMark);
}

} // namespace
} // namespace stem_repair
