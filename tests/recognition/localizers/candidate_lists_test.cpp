// The candidate lists: add rules, the order they write in, the searches and
// what they blank on the mask.

#include "recognition/localizers/candidate_lists.h"
#include "recognition/localizers/localizer.h"
#include "images/image_record.h"
#include "recognition/pages/page/recognition_job.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/loc_exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{

// A clef list that records the order it writes in.
class CRecordingClefs : public CLocClefList
{
public:
    int ProcessItem(int i, ScoreContext*, int, IScoreHost*) override
    {
        written.emplace_back(Get(i).m_nStave, Get(i).m_rc.left);
        return 0;
    }
    std::vector<std::pair<int, int>> written;
};

TEST(CandidateLists, WrittenByAscendingStaveAndDescendingLeft)
{
    CRecordingClefs clefs;
    for (const auto& [stave, left] : std::vector<std::pair<int, int>>{{2, 50}, {0, 100}, {0, 300}, {1, 10}, {0, 200}})
        clefs.AddItem(stave, LRect{left, 0, left + 10, 20}, 1);
    clefs.WriteToSystem(nullptr, 0, nullptr);
    const std::vector<std::pair<int, int>> expected{{0, 300}, {0, 200}, {0, 100}, {1, 10}, {2, 50}};
    EXPECT_EQ(clefs.written, expected);
    EXPECT_THROW(clefs.GetItem(5), CLocExc_BadNum);
    EXPECT_THROW(clefs.GetItem(-1), CLocExc_BadNum);
}

TEST(CandidateLists, KnownRegionsWithinFourAreTheSame)
{
    struct Case {
        const char* name;
        LRect second;
        int count;
    };
    // Compared with the stored rectangle, {100, 200, 153, 263}.
    const Case cases[] = {
        {"4 in every value", {104, 204, 157, 267}, 1},
        {"-4 in every value", {96, 196, 149, 259}, 1},
        {"5 in the left", {105, 200, 153, 263}, 2},
        {"5 in the bottom", {100, 200, 153, 268}, 2},
    };
    for (const Case& c : cases) {
        CLocRegionList regions;
        regions.AddKnownRegion(-1, LRect{100, 200, 150, 260});
        regions.AddKnownRegion(-1, c.second);
        EXPECT_EQ(regions.GetCount(), c.count) << c.name;
        // Stored grown by 3 right and down.
        EXPECT_EQ(regions.GetItem(0).m_rc.right, 153) << c.name;
        EXPECT_EQ(regions.GetItem(0).m_rc.bottom, 263) << c.name;
        EXPECT_EQ(regions.GetItem(0).m_nStave, -1) << c.name;
    }
}

// The staves of a system join its first stave's item by value; each
// system's first stave starts an item of its own, also with the values of
// the one before (a page of pieces in 4/4, each system opening with its
// time signature); a signature equal to the one in force on its stave (read
// again at a barline) is no change: dropped with the staves that continue
// it.
TEST(CandidateLists, TimeSignaturesJoinByValueWithinTheirSystem)
{
    CLocTimeSignatureList times;
    times.Add(0, 0, LRect{10, 10, 20, 20}, 3, 4); // continuation with nothing to join: dropped
    EXPECT_EQ(times.GetCount(), 0);
    times.Add(1, 0, LRect{10, 10, 20, 20}, 3, 4);
    times.Add(0, 1, LRect{12, 110, 22, 120}, 3, 4);
    times.Add(0, 2, LRect{11, 210, 24, 220}, 3, 4);
    times.Add(0, 3, LRect{11, 310, 24, 320}, 2, 4); // other values, no start: dropped
    ASSERT_EQ(times.GetCount(), 1);
    EXPECT_EQ(times.Get(0).m_nRects, 3);
    EXPECT_EQ(times.Get(0).m_rc.top, 10);
    EXPECT_EQ(times.Get(0).m_rc.bottom, 220);
    EXPECT_EQ(times.Get(0).m_rc.right, 24);

    // The next system, in the same time: an item of its own.
    times.Add(1, 4, LRect{10, 410, 20, 420}, 3, 4);
    times.Add(0, 5, LRect{10, 510, 20, 520}, 3, 4);
    ASSERT_EQ(times.GetCount(), 2);
    EXPECT_EQ(times.Get(1).m_nStave, 4);
    EXPECT_EQ(times.Get(1).m_nRects, 2);
    EXPECT_EQ(times.Get(0).m_nRects, 3);

    // The first system's signature read again, and one of the same values
    // further right: neither they nor their second stave add anything.
    for (const LRect& again : {LRect{12, 10, 22, 20}, LRect{300, 10, 310, 20}}) {
        times.Add(1, 0, again, 3, 4);
        times.Add(0, 1, LRect{again.left, 110, again.right, 120}, 3, 4);
    }
    ASSERT_EQ(times.GetCount(), 2);
    EXPECT_EQ(times.Get(0).m_nRects, 3);
    EXPECT_EQ(times.Get(1).m_nRects, 2);

    // A change later in that stave: its own item.
    times.Add(1, 0, LRect{300, 10, 310, 20}, 2, 4);
    EXPECT_EQ(times.GetCount(), 3);

    times.Add(1, 3, LRect{11, 310, 24, 320}, 2, 4);
    EXPECT_EQ(times.GetCount(), 4);
    for (int k = 0; k < 40; ++k)
        times.Add(0, 3, LRect{11, 310 + k, 24, 320 + k}, 2, 4);
    EXPECT_EQ(times.Get(3).m_nRects, kTimeSignatureRects);

    times.RemoveAll();
    times.Add(0, 0, LRect{10, 10, 20, 20}, 2, 4); // nothing open after RemoveAll
    EXPECT_EQ(times.GetCount(), 0);
}

TEST(CandidateLists, KeySignaturesKeepAtMostEight)
{
    std::vector<LRect> rects;
    for (int k = 0; k < 12; ++k)
        rects.push_back(LRect{100 + 10 * k, 50 - k, 106 + 10 * k, 70 + k});
    struct Case {
        int count;
        int kept;
        int right;
        int bottom;
    };
    for (const Case c : {Case{12, 8, 176, 77}, Case{3, 3, 126, 72}, Case{0, 0, 106, 70}, Case{-2, 0, 106, 70}}) {
        CLocKeySignatureList keys;
        keys.Add(0, 1, c.count, rects.data());
        EXPECT_EQ(keys.Get(0).m_nCount, c.kept) << c.count;
        EXPECT_EQ(keys.Get(0).m_rc.left, 100) << c.count;
        EXPECT_EQ(keys.Get(0).m_rc.right, c.right) << c.count;
        EXPECT_EQ(keys.Get(0).m_rc.bottom, c.bottom) << c.count;
    }
}

TEST(CandidateLists, BarlinesStayInStaveAndLeftOrder)
{
    CLocBarlineList bars;
    bars.Add(1, LRect{300, 0, 303, 40});
    bars.Add(0, LRect{500, 0, 503, 40});
    bars.Add(1, LRect{100, 0, 103, 40});
    bars.Add(0, LRect{200, 0, 203, 40});
    bars.Add(1, LRect{300, 1, 304, 41}); // same stave and left: before the old one
    std::vector<std::pair<int, int>> order;
    for (int i = 0; i < bars.GetCount(); ++i)
        order.emplace_back(bars.GetItem(i).m_nStave, bars.GetItem(i).m_rc.left);
    const std::vector<std::pair<int, int>> expected{{0, 200}, {0, 500}, {1, 100}, {1, 300}, {1, 300}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(bars.GetItem(3).m_rc.right, 304);
}

TEST(CandidateLists, SearchesTakeTheFirstTouchingItem)
{
    auto loc = std::make_unique<CLocalizer>();
    loc->Clefs().AddItem(0, LRect{100, 100, 120, 160}, 1);
    loc->Clefs().AddItem(0, LRect{110, 100, 130, 160}, 2);
    LRect probe{120, 160, 125, 170}; // touches both at a corner
    ASSERT_TRUE(loc->FindClefAt(probe));
    EXPECT_EQ(probe.left, 100);
    LRect away{131, 10, 140, 20};
    EXPECT_FALSE(loc->FindClefAt(away));
    EXPECT_EQ(away.left, 131);

    loc->Rests().AddItem(0, LRect{200, 50, 210, 70}, 0x15);
    loc->Rests().AddItem(0, LRect{300, 50, 310, 70}, 0x03);
    LRect rest{205, 60, 305, 65};
    ASSERT_TRUE(loc->FindRestOfKind5(rest));
    EXPECT_EQ(rest.left, 200);
    LRect other{305, 60, 306, 65};
    EXPECT_FALSE(loc->FindRestOfKind5(other));

    // Known regions are looked up a sixth of their height higher.
    loc->AddKnownRegion(-1, LRect{400, 120, 420, 177}); // stored to 180: 10 higher
    LRect above{405, 105, 410, 110};
    ASSERT_TRUE(loc->FindKnownRegion(above));
    EXPECT_EQ(above.top, 120);
    LRect higher{405, 100, 410, 109};
    EXPECT_FALSE(loc->FindKnownRegion(higher));

    loc->TimeSignatures().Add(1, 0, LRect{500, 10, 520, 60}, 4, 4);
    LRect time{520, 60, 530, 70};
    EXPECT_TRUE(loc->FindTimeSignatureAt(time));
}

// What the lists blank on a page: the clef of kind 1 a sixth of its height
// taller above and below, the other clefs, keys and time signatures by
// their own rectangles.
TEST(CandidateLists, MarkOnMaskBlanksTheItems)
{
    ImageRecordPtr image = ImageNewBinary(100, 200);
    std::memset(ImageGetBits(image.get()), 0xFF, static_cast<std::size_t>(ImageGetStride(image.get())) * 100);
    RecognitionJob job;
    job.m_pImage = image.get();
    CRecognitionPage page;
    SetPageDescriptor(page.Descriptor(), 200, 100, 0);
    auto table = std::make_unique<PageStaffTable>();
    *table = {};
    CLocPageMask mask;
    mask.Init(page, job, *table, 3);
    const auto black = [&](int x, int y) {
        return (ImageGetRow(image.get(), y)[x >> 3] >> (7 - (x & 7))) & 1;
    };
    CLocClefList clefs;
    clefs.AddItem(0, LRect{10, 30, 20, 60}, 1);    // kind 1: grown by 5
    clefs.AddItem(0, LRect{30, 30, 40, 60}, 2);    // as it is
    clefs.AddItem(0, LRect{50, 30, 60, 60}, 0x81); // code byte negative: as it is
    clefs.MarkOnMask(mask);
    EXPECT_EQ(black(15, 25), 0);
    EXPECT_EQ(black(15, 64), 0);
    EXPECT_EQ(black(15, 65), 1);
    EXPECT_EQ(black(35, 29), 1);
    EXPECT_EQ(black(35, 30), 0);
    EXPECT_EQ(black(55, 29), 1);

    CLocKeySignatureList keys;
    const LRect accidentals[2] = {{100, 10, 104, 20}, {110, 12, 114, 22}};
    keys.Add(0, 0, 2, accidentals);
    keys.MarkOnMask(mask);
    EXPECT_EQ(black(102, 15), 0);
    EXPECT_EQ(black(107, 15), 1); // between the accidentals
    CLocTimeSignatureList times;
    times.Add(1, 0, LRect{150, 10, 160, 20}, 4, 4);
    times.Add(1, 1, LRect{150, 70, 160, 80}, 4, 4);
    times.MarkOnMask(mask);
    EXPECT_EQ(black(155, 15), 0);
    EXPECT_EQ(black(155, 75), 0);
    EXPECT_EQ(black(155, 45), 1); // inside the bounding rectangle only
}

// The saved page and the job's page trade places, and back.
TEST(CandidateLists, SwapPageImageTradesTheSavedPage)
{
    ImageRecordPtr image = ImageNewBinary(10, 16);
    ImageGetRow(image.get(), 0)[0] = 0x80;
    RecognitionJob job;
    job.m_pImage = image.get();
    CRecognitionPage page;
    SetPageDescriptor(page.Descriptor(), 16, 10, 0);
    auto table = std::make_unique<PageStaffTable>();
    *table = {};
    auto loc = std::make_unique<CLocalizer>();
    loc->SwapPageImage(); // nothing saved: nothing happens
    loc->Mask().Init(page, job, *table, 3);
    loc->SavePageCopy();
    ASSERT_TRUE(loc->HasSavedPage());
    loc->Mask().MarkRect(LRect{0, 0, 16, 10});
    EXPECT_EQ(ImageGetRow(image.get(), 0)[0], 0);
    loc->SwapPageImage();
    EXPECT_EQ(ImageGetRow(image.get(), 0)[0], 0x80); // the unmasked copy
    loc->SwapPageImage();
    EXPECT_EQ(ImageGetRow(image.get(), 0)[0], 0);
}

} // namespace
