// The dynamics and pedal lists written into a score: one record a mark in
// the stave its item names, the mark kind in byte 16 and the run's
// velocity of that kind in byte 17; a mark whose record cannot be inserted
// is skipped and the next ones are written.

#include "editops/system_fixture.h"
#include "recognition/localizers/localizer.h"
#include "store/records/record_view.h"
#include "store/score_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

// A system of two staves (40 high, tops at 200 and 300, from x 100) as the
// score current while a page is written.
struct MarkedSystem : SystemOfStaves {
    MarkedSystem() : SystemOfStaves(2) { SetCurrentScoreHeader(score.header); }

    std::vector<std::uint8_t*> Records(int stave, int type)
    {
        std::vector<std::uint8_t*> records;
        for (int offset : Offsets(stave, type))
            records.push_back(At(offset));
        Select(0);
        return records;
    }
};

TEST(DynamicsOutput, MarksCarryTheirKindAndTheRunsVelocity)
{
    MarkedSystem system;
    CLocalizer localizer;
    std::array<std::uint8_t, kDynamicsKinds> velocities = kBuiltInDynamicsVolumes;
    velocities[4] = 33; // pp
    velocities[8] = 99; // f
    CLocDynamicsList& pp = localizer.Dynamics().Of(DynamicsClass::Pianissimo);
    CLocDynamicsList& f = localizer.Dynamics().Of(DynamicsClass::Forte);
    pp.AddResult(0, LRect{300, 250, 330, 270});
    f.AddResult(1, LRect{400, 350, 415, 375});
    f.AddResult(1, LRect{200, 350, 215, 375});
    for (CLocDynamicsList* list : {&pp, &f}) {
        list->SetVelocities(&velocities);
        list->WriteToSystem(system.context(), 0, &system.host);
    }

    const std::vector<std::uint8_t*> first = system.Records(0, OT_DYNS);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(DynamicView(first[0]).m_bMark, 4);
    EXPECT_EQ(DynamicView(first[0]).m_bVelocity, 33);
    const std::vector<std::uint8_t*> second = system.Records(1, OT_DYNS);
    ASSERT_EQ(second.size(), 2u);
    for (std::uint8_t* record : second) {
        EXPECT_EQ(DynamicView(record).m_bMark, 8);
        EXPECT_EQ(DynamicView(record).m_bVelocity, 99);
    }
}

// A mark of a stave the page does not have: no record can be inserted for
// it, so no velocity is written anywhere, and the marks after it still go in.
TEST(DynamicsOutput, AMarkThatCannotBeInsertedIsSkipped)
{
    MarkedSystem system;
    CLocalizer localizer;
    std::array<std::uint8_t, kDynamicsKinds> velocities = kBuiltInDynamicsVolumes;
    CLocDynamicsList& p = localizer.Dynamics().Of(DynamicsClass::Piano);
    p.AddResult(9, LRect{300, 950, 320, 970});
    p.AddResult(1, LRect{300, 350, 320, 370});
    p.SetVelocities(&velocities);
    p.WriteToSystem(system.context(), 0, &system.host);

    EXPECT_TRUE(system.Records(0, OT_DYNS).empty());
    const std::vector<std::uint8_t*> written = system.Records(1, OT_DYNS);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(DynamicView(written[0]).m_bMark, 5);
    EXPECT_EQ(DynamicView(written[0]).m_bVelocity, kBuiltInDynamicsVolumes[5]);
}

TEST(DynamicsOutput, PedalMarksAreWrittenWithTheirKindsValue)
{
    MarkedSystem system;
    CLocalizer localizer;
    localizer.PedalWide().AddResult(1, LRect{300, 360, 360, 380});
    localizer.PedalWide().AddResult(1, LRect{500, 360, 560, 380});
    localizer.PedalCompact().AddResult(1, LRect{420, 360, 435, 378});
    localizer.PedalWide().WriteToSystem(system.context(), 0, &system.host);
    localizer.PedalCompact().WriteToSystem(system.context(), 0, &system.host);

    EXPECT_TRUE(system.Records(0, OT_PEDL).empty());
    const std::vector<std::uint8_t*> pedals = system.Records(1, OT_PEDL);
    ASSERT_EQ(pedals.size(), 3u);
    std::vector<int> values;
    for (std::uint8_t* record : pedals)
        values.push_back(record[16]);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<int>{0, 1, 1}));
}

// Items of staves 1, 0, 1: the list writes them stave by stave, selecting
// each stave once, and every mark lands in its own stave.
TEST(DynamicsOutput, PedalMarksOfTwoStavesLandInTheirOwn)
{
    MarkedSystem system;
    CLocalizer localizer;
    localizer.PedalWide().AddResult(1, LRect{300, 360, 360, 380});
    localizer.PedalWide().AddResult(0, LRect{400, 160, 460, 180});
    localizer.PedalWide().AddResult(1, LRect{500, 360, 560, 380});
    localizer.PedalWide().WriteToSystem(system.context(), 0, &system.host);
    EXPECT_EQ(system.Records(0, OT_PEDL).size(), 1u);
    EXPECT_EQ(system.Records(1, OT_PEDL).size(), 2u);
}

} // namespace
