// The localizer's work over the stems of a page: the system boundaries, the
// copy of a stem into the stave it reaches into, the marks two stems share,
// the stem-candidate collector's merges, and the slur voices.

#include "images/image_record.h"
#include "recognition/localizers/loc_interface.h"
#include "recognition/localizers/localizer.h"
#include "recognition/localizers/masking_steps.h"
#include "recognition/localizers/reconcile_marks.h"
#include "recognition/localizers/slur_voices.h"
#include "recognition/localizers/stem_collector.h"
#include "recognition/pages/page/page_descriptor.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/test_page.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "support/score_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

struct LinkFlags {
    int next;
    int prev;
};

// Two systems of 3 and 2 staves: the first stave of each has none before
// it, the last none after it.
TEST(LocMarkSystemBoundaries, SystemsOfThreeAndTwoStaves)
{
    TestScore score{ScoreShape{1, 1, 1, 3}};
    ScoreContext* context = score.context;
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, 0);
    SelectSystem(context, 0, 0);
    ASSERT_EQ(InsertSystem(score.header, context, kSelectNext, SRect{0, 1000, 2000, 1400}), 1);
    ASSERT_EQ(InsertStave(context, 0, SRect{0, 1000, 2000, 1100}), 1);
    ASSERT_EQ(InsertStave(context, kSelectNext, SRect{0, 1200, 2000, 1300}), 1);
    UnselectSystem(context, 0);
    auto localizer = std::make_unique<CLocalizer>();
    LocMarkSystemBoundaries(*localizer, context, 0);
    const LinkFlags expected[] = {{1, 0}, {1, 1}, {0, 1}, {1, 0}, {0, 1}, {1, 1}};
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(localizer->GetStaveLinkFlags(s).m_bNextInSystem, expected[s].next);
        EXPECT_EQ(localizer->GetStaveLinkFlags(s).m_bPrevInSystem, expected[s].prev);
    }
}

// A level staff of height 80 (lines 20 apart) from x 100 to 1900 whose top
// line lies at `top`.
StaffRecord LevelStaff(int top)
{
    StaffRecord staff{};
    staff.LineSpacing = 20;
    staff.strokeBase = 15;
    staff.XStart = 100;
    staff.XEnd = 1900;
    staff.BreakCount = 2;
    for (int b = 0; b < 2; ++b) {
        staff.Breaks[b].x = b == 0 ? 100 : 1900;
        for (int l = 0; l < kStaffLineCount; ++l)
            staff.Breaks[b].y[l] = top + 20 * l;
    }
    return staff;
}

// Two staves 200 apart (top lines at 100 and 380, bottoms at 180 and 460).
class TwoStaves : public ::testing::Test
{
protected:
    TwoStaves() : m_staves{LevelStaff(100), LevelStaff(380)}
    {
        m_page.m_nWidth = 2000;
        m_page.m_nHeight = 600;
        for (int s = 0; s < 2; ++s)
            LocSetStaveParams(*m_pLocalizer, s, &m_staves[s], &m_page, 22, 22);
    }
    CLocStem& AddStem(int stave, int left, int top, int bottom)
    {
        CLocStem& stem = m_pLocalizer->GetStave(stave).NewStem();
        stem.m_rcStem = LRect{left, top, left + 3, bottom};
        stem.m_rcBounds = stem.m_rcStem;
        return stem;
    }

    std::unique_ptr<CLocalizer> m_pLocalizer = std::make_unique<CLocalizer>();
    StaffRecord m_staves[2];
    PageDescriptor m_page{};
};

// The copy rule both ways, for staves of height 80 with top lines at 100
// and 380: a stem of the lower stave reaching above the gap's middle (280)
// is copied into the stave above when it stays in the upper half of its own
// staff (bottom above 420) or reaches into the lower half of the stave
// above (top above 220); a stem of the upper stave reaching below three
// tenths of the gap (240) is copied into the stave below when it starts in
// the lower half of its own staff (top below 140) or reaches into the upper
// half of the stave below (bottom below 340).
TEST_F(TwoStaves, StemsReachingIntoTheNeighbourAreCopied)
{
    struct Case {
        int stave;
        int top;
        int bottom;
        int copies; // stems the other stave holds after
    };
    const Case cases[] = {
        {1, 210, 400, 1}, // up, short in its own staff
        {1, 200, 440, 1}, // up into the lower half of the staff above
        {1, 300, 400, 0}, // not past the gap's middle
        {1, 250, 440, 0}, // past it, but long in its own staff and short above
        {0, 150, 300, 1}, // down, starting low in its own staff
        {0, 120, 360, 1}, // down into the upper half of the staff below
        {0, 120, 300, 0}, // long in its own staff and short below
        {0, 150, 230, 0}, // not down to three tenths of the gap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        m_pLocalizer = std::make_unique<CLocalizer>();
        for (int s = 0; s < 2; ++s)
            LocSetStaveParams(*m_pLocalizer, s, &m_staves[s], &m_page, 22, 22);
        AddStem(c.stave, 500, c.top, c.bottom);
        // A page without runs: the beams' traces find nothing.
        CRecognitionPage page;
        LocPrepareStaves(*m_pLocalizer, page);
        EXPECT_EQ(m_pLocalizer->GetStave(1 - c.stave).GetStemCount(), c.copies);
        EXPECT_EQ(m_pLocalizer->GetStave(c.stave).GetStemCount(), 1);
    }
}

// Two overlapping stems of one stave whose slot-2 marks (above) overlap:
// the stem whose bounding top lies nearer its mark keeps it; on equal
// distances the first (right-hand) stem keeps it.
TEST_F(TwoStaves, ASharedMarkGoesToTheNearerStem)
{
    struct Case {
        int firstTop; // bounding tops; both marks span 60..70
        int nextTop;
        bool firstKeeps;
        bool nextKeeps;
    };
    const Case cases[] = {{80, 90, true, false}, {95, 85, false, true}, {88, 88, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstTop);
        CLocStave& stave = m_pLocalizer->GetStave(0);
        stave.Reset();
        CLocStem& first = AddStem(0, 510, c.firstTop, 170);
        CLocStem& next = AddStem(0, 500, c.nextTop, 170);
        first.m_rcBounds = LRect{500, c.firstTop, 520, 170};
        next.m_rcBounds = LRect{490, c.nextTop, 512, 170};
        for (CLocStem* stem : {&first, &next}) {
            stem->m_dwMarks = 1u << 2;
            stem->m_rcMark[2] = LRect{500, 60, 512, 70};
        }
        ResolveSharedMark(stave, 0, 2);
        EXPECT_EQ(UsesMarkSlot(first, 2), c.firstKeeps);
        EXPECT_EQ(UsesMarkSlot(next, 2), c.nextKeeps);
    }
}

// A mark in slot 5 (below) of a stem of stave 0 that a stem of stave 1
// holds in slot 4 (above): the stem whose centre lies nearer the mark keeps
// it; on equal distances the upper stem gives it up.
TEST_F(TwoStaves, AMarkBetweenStavesGoesToTheNearerStem)
{
    struct Case {
        int upperBottom; // the upper stem runs from 120; the lower one from `lowerTop` to 440
        int lowerTop;
        bool upperKeeps;
        bool lowerKeeps;
    };
    // The mark spans 250..260 (centre 255).
    const Case cases[] = {{240, 400, true, false}, {180, 70, false, true}, {190, 270, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upperBottom);
        m_pLocalizer->GetStave(0).Reset();
        m_pLocalizer->GetStave(1).Reset();
        for (int s = 0; s < 2; ++s)
            LocSetStaveParams(*m_pLocalizer, s, &m_staves[s], &m_page, 22, 22);
        m_pLocalizer->GetStave(1).m_Params.m_nHeadWidthB = 22;
        CLocStem& upper = AddStem(0, 500, 120, c.upperBottom);
        CLocStem& lower = AddStem(1, 500, c.lowerTop, 440);
        upper.m_dwMarks = 1u << 5;
        upper.m_rcMark[5] = LRect{498, 250, 508, 260};
        lower.m_dwMarks = 1u << 4;
        lower.m_rcMark[4] = LRect{498, 250, 508, 260};
        LocReconcileMarks(*m_pLocalizer);
        EXPECT_EQ(UsesMarkSlot(upper, 5), c.upperKeeps);
        EXPECT_EQ(UsesMarkSlot(lower, 4), c.lowerKeeps);
    }
}

// A head two stems both found: the stem gives up each head more than half
// covered by one of the other's, and keeps the rest.
TEST_F(TwoStaves, AHeadTwoStemsHoldStaysWithOne)
{
    struct Case {
        LRect otherHead;
        int left; // heads the first stem keeps
    };
    const Case cases[] = {
        {{501, 101, 521, 119}, 1}, // covers the upper head almost whole
        {{510, 110, 530, 128}, 2}, // a quarter of each: both stay
        {{600, 100, 620, 118}, 2}, // beside them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.otherHead.left);
        CLocStave& stave = m_pLocalizer->GetStave(0);
        stave.Reset();
        CLocStem& first = AddStem(0, 520, 40, 138);
        first.m_Note[0].m_rcHead = LRect{500, 100, 520, 118};
        first.m_Note[1].m_rcHead = LRect{500, 120, 520, 138};
        first.m_nNotes = 2;
        CLocStem& other = AddStem(0, 500, 100, 200);
        other.m_Note[0].m_rcHead = c.otherHead;
        other.m_nNotes = 1;
        EXPECT_EQ(DropHeadsCoveredBy(first, other), 2 - c.left);
        EXPECT_EQ(first.m_nNotes, c.left);
        EXPECT_EQ(first.m_Note[c.left - 1].m_rcHead.top, 120) << "the lower head stays";
        EXPECT_EQ(other.m_nNotes, 1);
    }
}

// A dotted head shared by a stem going up and one going down: the dot is
// the longer note's, so the shorter one gives it up; notes of one value,
// or heads on other positions, keep their dots.
TEST_F(TwoStaves, ADotOnAHeadTwoStemsShareIsTheLongerNotes)
{
    struct Case {
        const char* name;
        int upLines;    // beam lines at the up stem's end
        int downFlags;  // flags of the down stem
        bool downFilled;
        int downPos;    // the down stem's head position (the up stem's is 130)
        int upDots;     // dots each keeps
        int downDots;
    };
    const Case cases[] = {
        {"a sixteenth on a dotted quarter's head", 2, 0, true, 130, 0, 1},
        {"an eighth on a dotted half's head", 1, 0, false, 130, 0, 1},
        {"a dotted quarter over a dotted sixteenth", 0, 2, true, 130, 1, 0},
        {"two dotted quarters share the head", 0, 0, true, 130, 1, 1},
        {"heads on other positions", 2, 0, true, 126, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLocStave& stave = m_pLocalizer->GetStave(0);
        stave.Reset();
        stave.m_Params.m_nStaffHeight = 80;
        const auto dotted = [](CLocStem& stem, const LRect& head, int pos) {
            stem.m_Note[0].m_rcHead = head;
            stem.m_Note[0].m_nPos = pos;
            stem.m_Note[0].m_nDots = 1;
            stem.m_Note[0].m_rcDots = LRect{head.right + 4, head.top, head.right + 10, head.top + 6};
            stem.m_nNotes = 1;
            stem.m_nDots = 1;
            stem.m_rcHeads = head;
        };
        CLocStem& up = AddStem(0, 520, 40, 138);
        dotted(up, LRect{500, 120, 520, 138}, 130);
        up.m_End[0].m_nRight = c.upLines;
        CLocStem& down = AddStem(0, 498, 129, 220);
        const int shift = (130 - c.downPos) * 10;
        dotted(down, LRect{500, 120 + shift, 520, 138 + shift}, c.downPos);
        down.m_bDown = 1;
        down.m_nFlags = c.downFlags;
        down.m_bFilled = c.downFilled ? 1 : 0;
        GiveSharedDotsToTheLongerNote(*m_pLocalizer);
        EXPECT_EQ(up.m_nDots, c.upDots);
        EXPECT_EQ(down.m_nDots, c.downDots);
    }
}

// A key signature whose last accidental a stem spanning its right edge
// holds as its head's own (closer than a head width) leaves the list; a
// stem beside it, or an accidental far from its head, leaves it be.
TEST_F(TwoStaves, AKeySignatureAStemHoldsLeavesTheList)
{
    struct Case {
        int stemLeft; // the stem's bounds reach from here to 540
        int accRight; // its head's accidental, the head starting at 500
        int keys;     // key signatures left
    };
    const Case cases[] = {{450, 488, 0}, {490, 488, 1}, {450, 470, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stemLeft * 1000 + c.accRight);
        m_pLocalizer = std::make_unique<CLocalizer>();
        for (int s = 0; s < 2; ++s)
            LocSetStaveParams(*m_pLocalizer, s, &m_staves[s], &m_page, 22, 22);
        const SRect sharp{440, 100, 485, 140};
        LocAddKeySignature(*m_pLocalizer, 0, 0, 1, &sharp);
        CLocStem& stem = AddStem(0, 520, 40, 138);
        stem.m_rcBounds = LRect{c.stemLeft, 40, 540, 140};
        CLocNote& head = stem.m_Note[0];
        head.m_rcHead = LRect{500, 110, 520, 128};
        head.m_rcAcc = LRect{c.accRight - 14, 100, c.accRight, 135};
        head.m_nAcc = 128;
        stem.m_nNotes = 1;
        LocReconcileMarks(*m_pLocalizer);
        EXPECT_EQ(m_pLocalizer->KeySignatures().GetCount(), c.keys);
    }
}

// A clef change whose box holds the middle of a chord's head (an
// arpeggiated chord read as a treble clef) leaves the clef list; one beside
// the chord, one over a stem of another stave, and a start clef stay. A
// stem within the clef's box (to a quarter space, 5 pixels, past its top
// and bottom) is the clef's own stroke with a head read in its loop: the
// clef stays.
TEST_F(TwoStaves, AClefChangeOverAChordsHeadLeavesTheList)
{
    struct Case {
        const char* name;
        int code;
        int stave;
        int left;    // the clef's box from here, 40 wide, 80 to 200 over the first staff
        int stemTop; // the chord's stem, at x 520
        int stemBottom;
        int clefs; // clefs left
    };
    const Case cases[] = {
        {"over the heads", 129, 0, 490, 40, 138, 0},
        {"beside them", 129, 0, 440, 40, 138, 1},
        {"on the other stave", 129, 1, 490, 40, 138, 1},
        {"a start clef", 1, 0, 490, 40, 138, 1},
        {"the clef's own stroke", 129, 0, 490, 90, 205, 1},
        {"a stem reaching below the clef", 129, 0, 490, 90, 206, 0},
        {"a stem reaching above the clef", 129, 0, 490, 74, 190, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pLocalizer = std::make_unique<CLocalizer>();
        for (int s = 0; s < 2; ++s)
            LocSetStaveParams(*m_pLocalizer, s, &m_staves[s], &m_page, 22, 22);
        CLocStem& stem = AddStem(0, 520, c.stemTop, c.stemBottom);
        stem.m_Note[0].m_rcHead = LRect{500, 100, 520, 118};
        stem.m_Note[1].m_rcHead = LRect{500, 120, 520, 138};
        stem.m_nNotes = 2;
        const int top = c.stave == 0 ? 80 : 360;
        const SRect clef{static_cast<std::int16_t>(c.left), static_cast<std::int16_t>(top),
                         static_cast<std::int16_t>(c.left + 40),
                         static_cast<std::int16_t>(top + 120)};
        LocAddClef(*m_pLocalizer, c.stave, &clef, c.code);
        LocReconcileMarks(*m_pLocalizer);
        EXPECT_EQ(m_pLocalizer->Clefs().GetCount(), c.clefs);
    }
}

// The slur's voice: the one whose stems lie nearest its line on average.
TEST(SlurVoices, TheNearestVoiceOnAverage)
{
    struct Case {
        double sums[kSlurVoices];
        int counts[kSlurVoices];
        int voice;
    };
    const Case cases[] = {
        {{24.0, 15.0, 0, 0}, {2, 2, 0, 0}, 1}, // means 12.0 and 7.5
        {{0, 0, 0, 0}, {0, 0, 0, 0}, -1},      // no stems under it
        {{10.0, 10.0, 0, 0}, {1, 1, 0, 0}, 0}, // a tie keeps the first voice
        {{0, 0, 0, 3.0}, {0, 0, 0, 1}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseSlurVoice(c.sums, c.counts), c.voice);
}

// The collector's measures taken from a staff.
TEST(StemCollector, MeasuresFromTheStaff)
{
    struct Case {
        int spacing;
        int strokeBase;
        int rise;
        int gap;
        int width;
    };
    const Case cases[] = {{20, 12, 8, 6, 6}, {20, 40, 8, 6, 13}, {25, 15, 10, 7, 6}};
    for (const Case& c : cases) {
        StaffRecord staff{};
        staff.LineSpacing = c.spacing;
        staff.strokeBase = c.strokeBase;
        EXPECT_EQ(CLocStemCollector::EdgeRise(staff), c.rise);
        EXPECT_EQ(CLocStemCollector::GapMax(staff), c.gap);
        EXPECT_EQ(CLocStemCollector::MaxWidth(staff), c.width);
    }
}

// Candidates stored in descending left; overlapping ones whose tops and
// bottoms differ by less than a fifth of the taller become one; two in one
// column become one spanning both; side by side with other heights stay
// apart; one inside its neighbour goes.
TEST(StemCollector, CandidatesMergeAndStayOrdered)
{
    struct Case {
        std::vector<SRect> added;
        std::vector<SRect> kept;
    };
    const Case cases[] = {
        {{{10, 0, 13, 100}, {50, 0, 53, 100}, {30, 0, 33, 100}},
         {{50, 0, 53, 100}, {30, 0, 33, 100}, {10, 0, 13, 100}}},
        {{{10, 0, 13, 100}, {11, 5, 15, 104}}, {{10, 0, 15, 104}}},
        {{{10, 0, 13, 100}, {11, 50, 14, 200}}, {{10, 0, 13, 200}}},
        {{{10, 0, 13, 100}, {12, 50, 20, 200}}, {{12, 50, 20, 200}, {10, 0, 13, 100}}},
    };
    for (const Case& c : cases) {
        CLocStemCollector collector;
        for (const SRect& r : c.added)
            collector.AddCandidate(r);
        collector.RemoveContained();
        ASSERT_EQ(collector.Count(), static_cast<int>(c.kept.size()));
        for (int i = 0; i < collector.Count(); ++i) {
            const SRect& r = collector.Rect(i);
            const SRect& k = c.kept[static_cast<std::size_t>(i)];
            EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                      (std::vector<int>{k.left, k.top, k.right, k.bottom}))
                << "entry " << i;
        }
    }
}

// A stroke wholly inside a recognised dynamics mark is dropped; one whose
// lower part meets a mark's ink keeps the part above the mark's box; one
// only reaching into the box beside the mark's ink (a stem ending over an
// f, the f's box spanning the stem's columns) is the mark's neighbour and
// is kept whole (it was cut at the box's top), as with no mark.
TEST(StemCollector, RecognisedMarksClipTheStrokes)
{
    CTestPage image(400, 300);
    for (int y = 90; y < 200; ++y)
        for (int x = 200; x < 203; ++x)
            image.SetBlack(x, y, true);
    // The mark's ink: a bar across the stroke at y 180, and one right of its
    // end at y 205.
    for (int x = 195; x < 215; ++x)
        image.SetBlack(x, 180, true);
    for (int x = 208; x < 240; ++x)
        image.SetBlack(x, 205, true);
    CBuiltPage built(image);
    const StaffRecord staff = LevelStaff(100);
    struct Case {
        const char* name;
        LRect mark; // empty: none
        int count;
        int bottom;
    };
    const Case cases[] = {
        {"no mark", {}, 1, 200},
        {"a mark around the stroke", {190, 80, 215, 210}, 0, 0},
        {"a mark under its lower part", {190, 160, 215, 230}, 1, 160},
        {"a mark's box around the stroke's end, its ink beside it", {195, 185, 240, 230}, 1, 200},
    };
    for (const Case& c : cases) {
        CLocalizer localizer;
        if (!c.mark.IsEmpty())
            localizer.Dynamics().Of(DynamicsClass::Forte).AddResult(0, c.mark);
        CLocStemCollector& collector = localizer.StemCollector();
        collector.SetStave(0);
        collector.SetSignSearch(&localizer);
        std::vector<std::int16_t> counts(400);
        std::vector<std::int16_t> widths(400);
        SRect none{};
        SRect band{150, 60, 260, 240};
        collector.Collect(built.Page(), localizer.KnownRegions(),
                          StemCollectorStaves{nullptr, &staff, nullptr}, counts, widths, none, band,
                          none);
        ASSERT_EQ(collector.Count(), c.count) << c.name;
        if (c.count == 1) {
            EXPECT_EQ(collector.Rect(0).bottom, c.bottom) << c.name;
        }
    }
}

// The masking pass blanks what the localizer holds and nothing else, keeps
// the page as it was, and with no chord whose heads find a late
// accidental ends after the measuring (result 0, nothing blanked twice).
TEST(LocMaskRecognised, BlanksWhatItHoldsAndKeepsThePage)
{
    ImageRecordPtr image = ImageNewBinary(100, 200);
    std::memset(ImageGetBits(image.get()), 0xFF,
                static_cast<std::size_t>(ImageGetStride(image.get())) * 100);
    RecognitionJob job;
    job.m_pImage = image.get();
    CRecognitionPage page;
    SetPageDescriptor(page.Descriptor(), 200, 100, 0);
    auto table = std::make_unique<PageStaffTable>();
    *table = {};
    auto localizer = std::make_unique<CLocalizer>();
    const SRect clef{10, 30, 20, 60};
    const SRect barline{100, 0, 103, 100};
    LocAddClef(*localizer, 0, &clef, 2);
    LocAddBarline(*localizer, 0, &barline, 0);
    EXPECT_EQ(LocMaskRecognised(*localizer, page, job, *table), 0);
    const auto black = [](const ImageRecord* im, int x, int y) {
        return (ImageGetRow(im, y)[x >> 3] >> (7 - (x & 7))) & 1;
    };
    EXPECT_EQ(black(image.get(), 15, 40), 0) << "the clef";
    EXPECT_EQ(black(image.get(), 101, 50), 0) << "the barline";
    EXPECT_EQ(black(image.get(), 60, 50), 1) << "what it does not hold";
    ASSERT_TRUE(localizer->HasSavedPage());
    EXPECT_EQ(black(localizer->SavedPage(), 15, 40), 1) << "the page as it was";
    LocFree(*localizer);
    EXPECT_FALSE(localizer->HasSavedPage());
}

} // namespace
