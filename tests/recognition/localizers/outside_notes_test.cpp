// The outside-staff note collector on whole notes drawn from the music font
// on ledger lines above and below a drawn staff, each found by the
// ledger-note recogniser: heads close in x make one chord without a code
// twice, a head on a line beside one in the next space is dropped, a chord
// over a time signature is not inserted, dots are counted up to three, the
// chords go into the stave's stem store rightmost first, and one found on a
// stem's head goes when the overlaps are settled.

#include "recognition/localizers/localizer.h"
#include "recognition/localizers/outside_note_collector.h"

#include "../symbols/drawn_chord_staff.h"
#include "recognition/symbols/ledger_note_recognizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

constexpr int kWholeStaffHeight = 48;
constexpr char32_t kGlyphAugmentationDot = 0xE1E7;

class OutsideNotes : public ::testing::Test
{
protected:
    // A whole note at `code` with its ledger lines, its left edge at x.
    LRect Note(int code, int x)
    {
        const LRect head = m_staff.Head(kGlyphNoteheadWhole, x, code);
        const int needed = code > 136 ? (code - 136) / 2 : code < 128 ? (128 - code) / 2 : 0;
        for (int k = 1; k <= needed; ++k) {
            const int y = m_staff.Y(code > 136 ? 136 + 2 * k : 128 - 2 * k);
            DrawBar(m_staff.Image(), head.left - m_staff.Spacing() / 3, y - 1, head.right + m_staff.Spacing() / 3, y + 1);
        }
        return head;
    }
    // The page built, its staff table and the localizer's stave 0 set.
    void Build()
    {
        CLocStave& stave = m_staff.Build({});
        PageStaffTable* table = m_staff.Page().AllocStaffTable();
        table->Count = 1;
        table->Staves[0] = m_staff.Record();
        m_localizer.GetStave(0).m_Params = stave.m_Params;
        m_work.assign(4096, 0);
        m_recognizer = std::make_unique<CLedgerNoteRecognizer>(m_staff.Page(), *table, m_work);
        m_collector = std::make_unique<COutsideNoteCollector>(m_localizer, m_staff.Page());
    }
    // The recogniser run on the head's box widened by a quarter spacing,
    // its heads handed to the collector.
    bool Offer(const LRect& head)
    {
        const int q = m_staff.Spacing() / 4;
        int restClass = 0;
        if (!m_recognizer->RecognizeOutsideStaffNote(LRect{head.left - q, head.top - q, head.right + q, head.bottom + q},
                                                     0, restClass, m_localizer.GetStave(0).m_Params))
            return false;
        return m_collector->Add(0, *m_recognizer);
    }
    std::vector<int> Codes(const CLocStem& chord) const
    {
        std::vector<int> codes;
        for (int i = 0; i < chord.m_nNotes; ++i)
            codes.push_back(chord.GetNote(i).m_nPos);
        std::sort(codes.begin(), codes.end());
        return codes;
    }

    CDrawnChordStaff m_staff{kWholeStaffHeight};
    CLocalizer m_localizer;
    std::vector<std::int16_t> m_work;
    std::unique_ptr<CLedgerNoteRecognizer> m_recognizer;
    std::unique_ptr<COutsideNoteCollector> m_collector;
};

TEST_F(OutsideNotes, HeadsCloseInXMakeOneChordWithoutACodeTwice)
{
    const LRect high = Note(142, 300);
    const LRect low = Note(118, 302);
    const LRect apart = Note(140, 520);
    Build();
    ASSERT_TRUE(Offer(high));
    ASSERT_TRUE(Offer(low));
    ASSERT_TRUE(Offer(high)); // the same head again
    ASSERT_TRUE(Offer(apart));
    ASSERT_EQ(m_collector->ChordCount(0), 2);
    EXPECT_EQ(Codes(m_collector->Chord(0, 0)), (std::vector<int>{118, 142}));
    EXPECT_EQ(Codes(m_collector->Chord(0, 1)), (std::vector<int>{140}));
    // The ledger measure counts the lines between head and staff.
    EXPECT_GT(m_collector->Chord(0, 0).m_nLedger, 0);
}

TEST_F(OutsideNotes, FlushKeepsTheStoresRightToLeftOrder)
{
    const LRect right = Note(140, 560);
    const LRect left = Note(122, 200);
    Build();
    CLocStave& stave = m_localizer.GetStave(0);
    CLocStem& existing = stave.NewStem();
    existing.m_rcStem = LRect{400, 300, 402, 420};
    ASSERT_TRUE(Offer(right));
    ASSERT_TRUE(Offer(left));
    EXPECT_TRUE(m_collector->Flush());
    ASSERT_EQ(stave.GetStemCount(), 3);
    // Rightmost first, as the store keeps every stem.
    EXPECT_GT(stave.GetStem(0).m_rcStem.left, stave.GetStem(1).m_rcStem.left);
    EXPECT_GT(stave.GetStem(1).m_rcStem.left, stave.GetStem(2).m_rcStem.left);
    EXPECT_EQ(stave.GetStem(1).m_rcStem.left, 400);
    EXPECT_EQ(stave.GetStem(0).m_bHeadOnly, 1);
    EXPECT_EQ(stave.GetStem(2).m_bHeadOnly, 1);
}

// A whole note found where a stem already carries that head is the stem's
// head: the overlap pass after the insertion takes the whole note out.
TEST_F(OutsideNotes, AWholeNoteOnAStemsHeadGoesWhenTheOverlapsAreSettled)
{
    const LRect head = Note(140, 300);
    Build();
    CLocStave& stave = m_localizer.GetStave(0);
    CLocStem& stem = stave.NewStem();
    stem.Reset();
    stem.m_bValid = 1;
    stem.m_rcStem = LRect{head.right, head.top - 100, head.right + 2, head.bottom - 4};
    CLocNote& note = stem.GetNote(0);
    note.InitFromRect(140, head);
    note.m_bLeft = 1;
    note.m_bFilled = 1;
    stem.m_nNotes = 1;
    stem.m_nLeft = 1;
    stem.UpdateBounds(1);
    ASSERT_TRUE(Offer(head));
    EXPECT_TRUE(m_collector->Flush());
    ASSERT_EQ(stave.GetStemCount(), 1);
    EXPECT_EQ(stave.GetStem(0).m_bHeadOnly, 0);
    EXPECT_EQ(stave.GetStem(0).m_nNotes, 1);
}

TEST_F(OutsideNotes, AChordOverATimeSignatureIsNotInserted)
{
    const LRect head = Note(140, 300);
    Build();
    m_localizer.TimeSignatures().Add(1, 0, LRect{head.left + 2, head.bottom + 10, head.right - 2, head.bottom + 60}, 4, 4);
    // The system's next rectangle, continuing the item, lies over the head.
    m_localizer.TimeSignatures().Add(0, 0, LRect{head.left + 2, head.top, head.right - 2, head.bottom}, 4, 4);
    ASSERT_TRUE(Offer(head));
    EXPECT_TRUE(m_collector->Flush());
    EXPECT_EQ(m_localizer.GetStave(0).GetStemCount(), 0);
}

TEST_F(OutsideNotes, AHeadOnALineBesideOneInTheNextSpaceIsDropped)
{
    CLocStem chord;
    chord.Reset();
    chord.AddHeadOnly(140, LRect{300, 100, 330, 120});
    chord.AddHeadOnly(141, LRect{303, 90, 333, 110});
    chord.AddHeadOnly(144, LRect{300, 60, 330, 80});
    COutsideNoteCollector::RemoveDoubledHeads(chord);
    EXPECT_EQ(Codes(chord), (std::vector<int>{141, 144}));
    // Apart in x by a quarter of a head or more: both stay.
    CLocStem wide;
    wide.Reset();
    wide.AddHeadOnly(140, LRect{300, 100, 332, 120});
    wide.AddHeadOnly(141, LRect{308, 90, 340, 110});
    COutsideNoteCollector::RemoveDoubledHeads(wide);
    EXPECT_EQ(Codes(wide), (std::vector<int>{140, 141}));
}

// A whole note's hole lies inside its own rim. The white between a
// fingering's 1 (or, on a line, its 4) and a filled head right of it
// (masked but for a sliver once its stem was read) was boxed as a whole
// note: on the page as scanned its right "rim" runs on across the filled
// head.
TEST_F(OutsideNotes, AHoleOpenIntoAnotherSignIsNoHeads)
{
    struct Case {
        const char* name;
        // Draws the figure and returns the box offered as a head.
        LRect (*draw)(CDrawnChordStaff&);
        bool inside;
    };
    const Case cases[] = {
        {"a whole note",
         [](CDrawnChordStaff& staff) { return staff.Head(kGlyphNoteheadWhole, 300, 133); }, true},
        {"white between a digit's stroke and a filled head",
         [](CDrawnChordStaff& staff) {
             const int s = staff.Spacing();
             const int y = staff.Y(133);
             DrawBar(staff.Image(), 300, y - s / 2, 300 + s / 4, y + s / 2);
             const LRect filled = staff.Head(kGlyphNoteheadBlack, 300 + s, 133);
             return LRect{300, filled.top, filled.left + s / 6, filled.bottom};
         },
         false},
        {"a whole note on a line",
         [](CDrawnChordStaff& staff) { return staff.Head(kGlyphNoteheadWhole, 300, 134); }, true},
        // The middle row is the line: the white above and below it opens
        // into the filled head.
        {"white on a line between a digit's stroke and a filled head",
         [](CDrawnChordStaff& staff) {
             const int s = staff.Spacing();
             const int y = staff.Y(134);
             DrawBar(staff.Image(), 300, y - s / 2, 300 + s / 4, y + s / 2);
             const LRect filled = staff.Head(kGlyphNoteheadBlack, 300 + s, 134);
             return LRect{300, filled.top, filled.left + s / 6, filled.bottom};
         },
         false},
        {"a line across the middle with a speck of white",
         [](CDrawnChordStaff& staff) {
             const int s = staff.Spacing();
             const int y = staff.Y(133);
             DrawBar(staff.Image(), 250, y - 1, 400, y + 1);
             const LRect box{300, y - s / 2, 300 + 3 * s / 2, y + s / 2};
             const int middle = (box.left + box.right) / 2;
             for (int row = y - 1; row < y + 1; ++row)
                 staff.Image().SetBlack(middle, row, false);
             return box;
         },
         true},
    };
    for (const Case& c : cases) {
        CDrawnChordStaff staff{kWholeStaffHeight};
        std::swap(m_staff, staff);
        const LRect box = c.draw(m_staff);
        Build();
        EXPECT_EQ(m_collector->HoleInsideHead(0, box), c.inside) << c.name;
        m_localizer.Free();
    }
}

TEST_F(OutsideNotes, DotsAreCountedUpToThree)
{
    struct Case {
        int drawn;
        int counted;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{4, 3}}) {
        CDrawnChordStaff staff{kWholeStaffHeight};
        std::swap(m_staff, staff);
        const LRect head = Note(141, 300);
        const int s = m_staff.Spacing();
        for (int i = 0; i < c.drawn; ++i)
            m_staff.Glyph(kGlyphAugmentationDot, head.right + s / 2 + i * (s * 7 / 10), 141);
        Build();
        ASSERT_TRUE(Offer(head)) << c.drawn;
        EXPECT_EQ(m_collector->CountDots(0, m_collector->Chord(0, 0)), c.counted) << c.drawn << " dots";
        m_localizer.Free();
    }
}

TEST(OutsideNoteCollector, NoStavesHoldsNoListsAndFlushIsFalse)
{
    CLocalizer localizer;
    CTestPage image(100, 100);
    CBuiltPage built(image);
    COutsideNoteCollector collector(localizer, built.Page());
    EXPECT_EQ(collector.StaveCount(), 0);
    EXPECT_FALSE(collector.Flush());
}

} // namespace
