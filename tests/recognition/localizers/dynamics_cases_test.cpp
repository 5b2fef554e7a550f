// The dynamics recogniser's rules: the choice among its slots (equal
// distances go to the earlier slot), and on the engraved dynamics page a
// region examined once is not measured again, the second p of a pp offered
// alone is recorded as the pp with the widened box, a mark far from the
// page's staves or crossed by its staff's bottom line is refused.

#include "images/recognition_options.h"
#include "recognition/localizers/dynamics_recognizer.h"
#include "recognition/localizers/localizer.h"

#include "../symbols/engraved_staves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class DynamicsCases : public ::testing::Test
{
protected:
    DynamicsCases() : m_staves("dynamics_20-1"), m_profile(static_cast<std::size_t>(m_staves.Page().Width()) + 16) {}

    // The first truth mark of `text`, its box widened by a quarter spacing.
    LRect Mark(const std::string& text, int& staff) const
    {
        const int q = m_staves.Staff(0).LineSpacing / 4;
        for (const auto& mark : m_staves.Truth()["symbols"]["DynamicText"]) {
            if (mark.value("glyph", "") != text)
                continue;
            staff = mark.value("staff", 0);
            LRect r = CEngravedStaves::Box(mark);
            return {r.left - q, r.top - q, r.right + q, r.bottom + q};
        }
        ADD_FAILURE() << "no " << text;
        return {};
    }
    PageStaffTable& Table() { return *m_staves.Page().StaffTable(); }
    // Moves every line of staff `s` down by `dy`.
    void ShiftStaff(int s, int dy)
    {
        StaffRecord& staff = Table().Staves[s];
        for (int b = 0; b < staff.BreakCount; ++b)
            for (int& y : staff.Breaks[b].y)
                y += dy;
    }

    CEngravedStaves m_staves;
    std::vector<std::int16_t> m_profile;
    CLocalizer m_localizer;
};

// The slot a mark is recorded in: the nearest below the limit, the earlier
// of two at equal distances, none at the limit or for slots that refuse.
TEST(DynamicsSlots, EqualDistancesGoToTheEarlierSlot)
{
    struct SlotCase {
        const char* name;
        std::vector<int> distances;
        int best;
    };
    const std::vector<SlotCase> cases = {
        {"two slots at equal distances", {30, 30}, 0},
        {"equal distances after a refusing slot", {-1, 30, 30}, 1},
        {"a nearer later slot", {50, 40, 40, 45}, 1},
        {"equal to the limit", {kDynamicsAcceptLimit, kDynamicsAcceptLimit}, -1},
        {"just below the limit", {-1, kDynamicsAcceptLimit - 1}, 1},
        {"every slot refuses", {-1, -1, -1}, -1},
        {"a distance of 0 wins", {10, 0, 0}, 1},
    };
    for (const SlotCase& c : cases)
        EXPECT_EQ(NearestSlot(c.distances, kDynamicsAcceptLimit), c.best) << c.name;
}

TEST_F(DynamicsCases, ARegionInsideAnExaminedOneIsNotMeasuredAgain)
{
    CDynamicsRecognizer recognizer(m_localizer, m_staves.Page(), m_profile);
    const int staff = 0;
    // The first clef is refused (its trimming fails: it is taller than a
    // mark may grow and crossed by the staff's lines), but examined.
    const LRect clef = CEngravedStaves::Box(m_staves.Truth()["clefs"][0]);
    EXPECT_FALSE(recognizer.Recognize(clef, staff));
    const int examined = recognizer.GetCount();
    ASSERT_GE(examined, 1);
    const LRect& trimmed = recognizer.GetItem(examined - 1).m_rc;
    const LRect inner{trimmed.left + 2, trimmed.top + 2, trimmed.right - 2, trimmed.bottom - 2};
    EXPECT_FALSE(recognizer.Recognize(inner, staff));
    EXPECT_EQ(recognizer.GetCount(), examined) << "the inner rectangle was measured";
    // Not inside it when offered for another stave.
    recognizer.Recognize(inner, staff + 1);
    EXPECT_EQ(recognizer.GetCount(), examined + 1);
}

TEST_F(DynamicsCases, TheSecondPOfAPpAloneIsRecordedAsThePp)
{
    CDynamicsRecognizer recognizer(m_localizer, m_staves.Page(), m_profile);
    int staff = 0;
    const LRect pp = Mark("pp", staff);
    // The right half holds the second p alone.
    const LRect second{(pp.left + pp.right) / 2 + 2, pp.top, pp.right, pp.bottom};
    ASSERT_TRUE(recognizer.Recognize(second, staff));
    const CLocDynamicsList& list = m_localizer.Dynamics().Of(DynamicsClass::Pianissimo);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(m_localizer.Dynamics().Of(DynamicsClass::Piano).GetCount(), 0);
    const LRect& got = list.GetItem(0).m_rc;
    EXPECT_LT(got.left, second.left) << "the mark keeps the widened box";
    EXPECT_LE(got.left, pp.left + m_staves.Staff(0).LineSpacing / 2);
}

// The lists hold the page and the profile only while a recogniser lives:
// the Piano retry's own recogniser leaves them bound for the outer one, and
// once that goes they hold neither (the profile is the dispatcher's, freed
// after its run).
TEST_F(DynamicsCases, TheListsAreBoundOnlyWhileTheirRecogniserLives)
{
    const auto bindings = [this] {
        std::vector<CLocRecognizerList::Binding> bound;
        for (const CLocRecognizerList* list : DynamicsSlots(m_localizer))
            bound.push_back(list->Bound());
        return bound;
    };
    const auto allBoundTo = [&](const CRecognitionPage* page, const std::int16_t* profile) {
        for (const CLocRecognizerList::Binding& binding : bindings())
            if (binding.pPage != page || binding.profile.data() != profile)
                return false;
        return true;
    };
    ASSERT_TRUE(allBoundTo(nullptr, nullptr));
    {
        CDynamicsRecognizer recognizer(m_localizer, m_staves.Page(), m_profile);
        EXPECT_TRUE(allBoundTo(&m_staves.Page(), m_profile.data()));
        int staff = 0;
        const LRect pp = Mark("pp", staff);
        // The second p alone runs the retry with a recogniser of its own.
        ASSERT_TRUE(recognizer.Recognize({(pp.left + pp.right) / 2 + 2, pp.top, pp.right, pp.bottom}, staff));
        EXPECT_TRUE(allBoundTo(&m_staves.Page(), m_profile.data())) << "the retry unbound the outer run";
    }
    EXPECT_TRUE(allBoundTo(nullptr, nullptr)) << "the lists still hold the page and the profile";
}

TEST_F(DynamicsCases, AMarkFarAboveTheFirstStaffIsRefused)
{
    int staff = 0;
    const LRect p = Mark("p", staff);
    ASSERT_EQ(staff, 0);
    const int s = m_staves.Staff(0).LineSpacing;
    // The page's staves moved down until the mark lies more than 4 line
    // spacings above the first one.
    const int top = m_staves.Staff(0).Breaks[0].y[0];
    const int shift = p.bottom - top + 4 * s + 2;
    for (int i = 0; i < Table().Count; ++i)
        ShiftStaff(i, shift);
    CDynamicsRecognizer recognizer(m_localizer, m_staves.Page(), m_profile);
    LRect t = p;
    EXPECT_FALSE(recognizer.Trim(t, staff));
    // Just within 4 spacings it is taken.
    for (int i = 0; i < Table().Count; ++i)
        ShiftStaff(i, -4);
    t = p;
    EXPECT_TRUE(recognizer.Trim(t, staff));
}

TEST_F(DynamicsCases, AMarkCrossedByItsStaffsBottomLineIsRefused)
{
    int staff = 0;
    const LRect f = Mark("ff", staff);
    CDynamicsRecognizer recognizer(m_localizer, m_staves.Page(), m_profile);
    LRect t = f;
    ASSERT_TRUE(recognizer.Trim(t, staff));
    // The staff's bottom line moved through the mark's middle.
    StaffRecord& record = Table().Staves[staff];
    const int dy = (t.top + t.bottom) / 2 - record.Breaks[0].y[kStaffLineCount - 1];
    for (int b = 0; b < record.BreakCount; ++b)
        record.Breaks[b].y[kStaffLineCount - 1] += dy;
    LRect crossed = f;
    EXPECT_FALSE(recognizer.Trim(crossed, staff));
}

// A mark with a pedal mark printed right under it, no white row between
// them (the mf at the start of each dynamics page's last system, over its
// Ped.), offered down to its bottom row: trimming grows over the ink that
// goes on from the mark's, not over the Ped. that merely begins in the next
// row, so the mark keeps its own box and is read.
TEST(DynamicsOverAPedalMark, TrimmingLeavesThePedalMarkBelow)
{
    for (const char* page : {"dynamics_16-1", "dynamics_20-1", "dynamics_25-1"}) {
        CEngravedStaves staves(page);
        std::vector<std::int16_t> profile(static_cast<std::size_t>(staves.Page().Width()) + 16);
        CLocalizer localizer;
        const nlohmann::json* last = nullptr;
        for (const auto& mark : staves.Truth()["symbols"]["DynamicText"])
            if (mark.value("glyph", "") == "mf")
                last = &mark;
        ASSERT_NE(last, nullptr) << page;
        const int staff = last->value("staff", 0);
        const int q = staves.Staff(staff).LineSpacing / 4;
        const LRect box = CEngravedStaves::Box(*last);
        // Widened but down to the mark's bottom: the Ped. starts in the next row.
        const LRect offered{box.left - q, box.top - q, box.right + q, box.bottom};
        CDynamicsRecognizer recognizer(localizer, staves.Page(), profile);
        LRect t = offered;
        ASSERT_TRUE(recognizer.Trim(t, staff)) << page;
        EXPECT_LE(t.bottom, box.bottom + 1) << page << ": the trim took the Ped. below";
        EXPECT_TRUE(recognizer.Recognize(offered, staff)) << page;
        EXPECT_EQ(localizer.Dynamics().Of(DynamicsClass::Mezzoforte).GetCount(), 1) << page;
    }
}

// The mf at the start of a dynamics page's last system ends in the row
// just above its Ped.'s first (its f's tail reaches down beside the Ped.).
// Offered as the candidate scanner offered them, whichever of the two is
// recorded first, the other is read too: their boxes share only a border,
// no pixel (the mf was refused once the Ped. had been read; on the scanned
// dynamics_20 page the Ped. was refused once the mf had).
TEST(DynamicsBesideAPedalMark, MarksInNeighbouringRowsAreBothRead)
{
    constexpr int kStaff = 6; // the last system's upper stave
    const LRect mf{272, 2183, 283, 2229};
    const LRect ped{237, 2230, 283, 2279};
    for (const bool pedalFirst : {true, false}) {
        SCOPED_TRACE(pedalFirst ? "Ped. first" : "mf first");
        CEngravedStaves staves("dynamics_25-1");
        std::vector<std::int16_t> profile(static_cast<std::size_t>(staves.Page().Width()) + 16);
        CLocalizer localizer;
        localizer.SetSettings({.m_wFlags = kRecPedals});
        CDynamicsRecognizer recognizer(localizer, staves.Page(), profile);
        EXPECT_TRUE(recognizer.Recognize(pedalFirst ? ped : mf, kStaff));
        EXPECT_TRUE(recognizer.Recognize(pedalFirst ? mf : ped, kStaff));
        EXPECT_EQ(localizer.Dynamics().Of(DynamicsClass::Mezzoforte).GetCount(), 1);
        EXPECT_EQ(localizer.PedalWide().GetCount(), 1);
    }
}

// The Ped. under the mf at the start of dynamics_16-1's last system, as the
// candidate scanner offers it: its top rows hold the foot of the mf's f,
// which no ink of the Ped. touches, so the Ped. is trimmed from below that
// foot and read. Growing from the foot climbed the f out of the 4-spacing
// limit, and the Ped. was lost.
TEST(DynamicsBesideAPedalMark, APedalUnderAnFsFootIsTrimmedBelowIt)
{
    CEngravedStaves staves("dynamics_16-1");
    std::vector<std::int16_t> profile(static_cast<std::size_t>(staves.Page().Width()) + 16);
    CLocalizer localizer;
    localizer.SetSettings({.m_wFlags = kRecPedals});
    constexpr int kStaff = 6;
    const LRect offered{194, 1441, 222, 1481};
    constexpr int kPedalTop = 1450; // the Ped.'s first row; the f's foot ends in the row above
    CDynamicsRecognizer recognizer(localizer, staves.Page(), profile);
    LRect t = offered;
    ASSERT_TRUE(recognizer.Trim(t, kStaff));
    EXPECT_EQ(t.top, kPedalTop);
    EXPECT_TRUE(recognizer.Recognize(offered, kStaff));
    EXPECT_EQ(localizer.PedalWide().GetCount(), 1);
}

// A release star on the scanned dynamics page whose two middle petals the
// scan ran together: one row black across the whole box. It is read; a
// full row refused it before, a rule that keeps filled blobs out (their
// middle rows are all full).
TEST(PedalStarOnAScan, OneRowAcrossTheStarIsNoBlob)
{
    CEngravedStaves staves("dynamics_20_scan300-1");
    std::vector<std::int16_t> profile(static_cast<std::size_t>(staves.Page().Width()) + 16);
    CLocalizer localizer;
    constexpr int kStaff = 6;
    const LRect star{1101, 1795, 1132, 1827}; // its ink, as trimming leaves it
    CDynamicsRecognizer recognizer(localizer, staves.Page(), profile);
    recognizer.ComputeFeatures(star);
    EXPECT_GE(localizer.PedalCompact().Localize(star, kStaff, recognizer.Features()), 0);
}

// The f printed under a stem's end on the symbols pages (its box spans the
// stem's bottom, its ink starts right of it), offered inside its box:
// trimming grows up to the f's top and stops at the row above, where only the stem
// stands (4 pixels at a spacing of 20, which the growth took for the mark's
// and followed up through the note and the staff), and the f is read,
// measured without the stem's end in its box (at a spacing of 16 that
// ink put it 56 from the forte prototype, beyond the class's 50).
TEST(DynamicsUnderAStem, TheStemAboveEndsTheGrowth)
{
    for (const char* page : {"symbols_20-1", "symbols_16-1"}) {
        SCOPED_TRACE(page);
        CEngravedStaves staves(page);
        std::vector<std::int16_t> profile(static_cast<std::size_t>(staves.Page().Width()) + 16);
        CLocalizer localizer;
        const nlohmann::json* under = nullptr;
        for (const auto& mark : staves.Truth()["symbols"]["DynamicText"])
            if (mark.value("staff", 0) == 1 && CEngravedStaves::Box(mark).left > staves.Page().Width() / 2)
                under = &mark;
        ASSERT_NE(under, nullptr);
        const int staff = under->value("staff", 0);
        const LRect box = CEngravedStaves::Box(*under);
        constexpr int kInside = 2; // pixels
        const LRect offered{box.left + kInside, box.top + kInside, box.right - kInside, box.bottom - kInside};
        CDynamicsRecognizer recognizer(localizer, staves.Page(), profile);
        LRect t = offered;
        ASSERT_TRUE(recognizer.Trim(t, staff));
        EXPECT_GE(t.top, box.top - 1) << "the trim grew into the stem";
        EXPECT_TRUE(recognizer.Recognize(offered, staff));
        EXPECT_EQ(localizer.Dynamics().Of(DynamicsClass::Forte).GetCount(), 1);
    }
}

} // namespace
