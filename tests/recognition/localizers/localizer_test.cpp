// The localizer's stave part: stores allocated by page-wide index, their
// guards, link flags, and everything of a page freed.

#include "recognition/localizers/loc_interface.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/recognition_job.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/loc_exceptions.h"
#include "images/image_record.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{

// Checks how a CLocalizer hands out per-stave stores by page-wide index, refuses bad indices, and
// returns to its empty state. GetStave creates a stave's store on first use, and the other
// accessors then work on that same store. Each fixture test starts with a fresh localizer, so
// counts begin at zero. The last test uses the Loc functions instead, which take SRect boxes and
// fill the lists of the localizer passed to them.
class Localizer : public ::testing::Test
{
protected:
    std::unique_ptr<CLocalizer> m_pLocalizer = std::make_unique<CLocalizer>();
};

// Runs the call and returns the index carried by the stave exception, or -1000 if nothing was
// thrown. That value stays distinct from -1, which is itself one of the refused indices tested.
int BadStave(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CLocExc_BadNumStave& e) {
        return e.Index();
    }
    return -1000;
}

TEST_F(Localizer, GetStaveAllocatesOnFirstUse)
{
    CLocalizer& loc = *m_pLocalizer;
    EXPECT_EQ(BadStave([&] { loc.GetStave(64); }), 64);
    EXPECT_EQ(BadStave([&] { loc.GetStave(-1); }), -1);
    // The two refused indices must not count as attempts.
    EXPECT_EQ(loc.AttemptedStaves(), 0);
    CLocStave& third = loc.GetStave(3);
    EXPECT_EQ(loc.AttemptedStaves(), 1);
    EXPECT_EQ(third.GetStemCount(), 0);
    EXPECT_EQ(third.m_Params.m_bSet, 0);
    EXPECT_EQ(&loc.GetStave(3), &third); // no second allocation
    EXPECT_EQ(loc.AttemptedStaves(), 1);
    // Staves in use are the leading slots.
    EXPECT_EQ(loc.CountStaves(), 0);
    // With only slot 3 filled the leading run is empty, so the count was 0; filling slot 0 makes
    // it 1, since slots 1 and 2 still end the run before slot 3.
    loc.GetStave(0);
    EXPECT_EQ(loc.CountStaves(), 1);
}

TEST_F(Localizer, GuardsOfTheStaveIndex)
{
    CLocalizer& loc = *m_pLocalizer;
    EXPECT_EQ(BadStave([&] { loc.GetStaveLinkFlags(64); }), 64);
    // GetStem does not create the stave, so index 2 throws here and works only after GetStave(2)
    // below.
    EXPECT_EQ(BadStave([&] { loc.GetStem(2, 0); }), 2); // not allocated
    EXPECT_EQ(BadStave([&] { loc.GetStem(70, 0); }), 70);
    loc.GetStave(2).NewStem().m_nDots = 2;
    EXPECT_EQ(loc.GetStem(2, 0).m_nDots, 2);
    EXPECT_THROW(loc.GetStem(2, 256), CLocExc_BadNumStem);
    // The guards are not outcomes of the page: a CLocExc handler lets them by.
    bool passed = false;
    try {
        try {
            loc.GetStave(99);
        } catch (const CLocExc&) {
        }
    } catch (const CLocExc_BadNum&) {
        passed = true;
    }
    EXPECT_TRUE(passed);
}

TEST_F(Localizer, FreeEmptiesThePage)
{
    CLocalizer& loc = *m_pLocalizer;
    loc.GetStave(0);
    loc.GetStave(1);
    // Set away from its default of 1, so the check after Free shows a real reset.
    loc.GetStaveLinkFlags(1).m_bPrevInSystem = 0;
    loc.Clefs().AddItem(0, LRect{1, 2, 3, 4}, 1);
    loc.AddKnownRegion(-1, LRect{1, 2, 3, 4});
    // A copy of a 4 by 4 page, as masking keeps one.
    ImageRecordPtr image = ImageNewBinary(4, 4);
    RecognitionJob job;
    // The job holds a plain pointer, so image must outlive its use by the mask and the page copy.
    job.m_pImage = image.get();
    CRecognitionPage page;
    SetPageDescriptor(page.Descriptor(), 4, 4, 0);
    auto table = std::make_unique<PageStaffTable>();
    *table = {};
    loc.Mask().Init(page, job, *table, 3);
    loc.SavePageCopy();
    ASSERT_TRUE(loc.HasSavedPage());
    loc.Free();
    EXPECT_EQ(loc.AttemptedStaves(), 0);
    EXPECT_EQ(loc.CountStaves(), 0);
    // Looked up with AllocatedStave because GetStave would create the stave again.
    EXPECT_EQ(loc.AllocatedStave(1), nullptr);
    EXPECT_EQ(loc.GetStaveLinkFlags(1).m_bPrevInSystem, 1);
    EXPECT_EQ(loc.Clefs().GetCount(), 0);
    EXPECT_EQ(loc.KnownRegions().GetCount(), 0);
    EXPECT_FALSE(loc.HasSavedPage());
}

TEST(LocInterface, AddersWidenIntoThePagesLocalizer)
{
    auto page = std::make_unique<CLocalizer>();
    CLocalizer& loc = *page;
    // The negative top shows that the sign survives the widening to LRect.
    const SRect clef{10, -20, 30, 40};
    LocAddClef(loc, 2, &clef, 0x81);
    ASSERT_EQ(loc.Clefs().GetCount(), 1);
    EXPECT_EQ(loc.Clefs().Get(0).m_rc.top, -20);
    EXPECT_EQ(loc.Clefs().Get(0).m_nCode, 0x81);
    const SRect keys[2] = {{50, 10, 56, 30}, {60, 5, 66, 25}};
    LocAddKeySignature(loc, 1, 1, 2, keys);
    // The item's box reaches the right edge of the second accidental, 66, not the first one's 56.
    EXPECT_EQ(loc.KeySignatures().Get(0).m_rc.right, 66);
    LocAddRegionB(loc, -1, &clef);
    // The region is stored 3 wider on the right than the box given: 30 becomes 33.
    EXPECT_EQ(loc.KnownRegions().Get(0).m_rc.right, 33);
    LocFree(loc);
    EXPECT_EQ(loc.Clefs().GetCount(), 0);
    EXPECT_EQ(loc.KeySignatures().GetCount(), 0);
    EXPECT_EQ(loc.KnownRegions().GetCount(), 0);
}

} // namespace
