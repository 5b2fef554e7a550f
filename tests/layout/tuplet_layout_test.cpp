// Tuplet brackets laid out from their chords or their beam: below or above
// the staff, farther out by nesting level, or from heights set by hand.

#include "beam_stave.h"
#include "geometry/glyph_painter.h"
#include "layout/beam_group_layout.h"
#include "layout/beam_lines.h"
#include "layout/symbol_placement.h"
#include "store/staff_row.h"

#include <gtest/gtest.h>

namespace
{

// Three chords at x = 100, 300, 500 joined by a tuplet (and by a beam when
// `beamed`); the tuplet's offset.
struct TupletStave : BeamStave {
    // Writes the three chords and then fills in by hand the fields that tie their records into one
    // group: a shared id, the number of members and, in the later records, the place in the group.
    // `positions` needs at least three entries, as the index is not checked.
    explicit TupletStave(std::uint8_t below, bool beamed = false,
                         std::vector<int> positions = {132, 132, 132}, int left = 100)
    {
        const std::int16_t id = 11;
        for (int n = 0; n < 3; ++n) {
            StemPlan plan;
            plan.notes = {NotePlan{positions[static_cast<std::size_t>(n)]}};
            plan.attachments = {n == 0 ? OT_TUPL : OT_TUPL_PART};
            // The beam goes before the tuplet, so its record comes directly behind the stem. The
            // offsets below depend on that order.
            if (beamed)
                plan.attachments.insert(plan.attachments.begin(), n == 0 ? OT_BEAM : OT_BEAM_PART);
            const int x = left + 200 * n;
            plan.box = {static_cast<std::int16_t>(x), 0, static_cast<std::int16_t>(x + 10), 40};
            const int chord = writer.Chord(x, {plan});
            const int stem = chord + 24;
            stems.push_back(stem);
            int at = stem + 36;
            if (beamed) {
                writer.At(stem)[18] |= 0x02;
                // The first stem has just the low four bits set, the last just the high four, and
                // the middle one both.
                writer.At(stem)[20] = n == 0 ? 0x01 : n == 1 ? 0x11 : 0x10;
                std::uint8_t* beam = writer.At(at);
                // The opening record keeps the id at byte 16 and the count at byte 18; the shorter
                // part records keep them at 8 and 10.
                std::memcpy(beam + (n == 0 ? 16 : 8), &id, 2);
                beam[n == 0 ? 18 : 10] = 3;
                if (n == 0)
                    beam[19] = 2;
                else
                    beam[11] = static_cast<std::uint8_t>(n);
                // Steps over the beam record, 24 bytes for the opening one and 12 for a part, to
                // reach the tuplet's record.
                at += n == 0 ? 24 : 12;
            }
            std::uint8_t* group = writer.At(at);
            std::memcpy(group + (n == 0 ? 16 : 8), &id, 2);
            group[n == 0 ? 18 : 10] = 3;
            if (n == 0) {
                tuplet = at;
                // Bit 0x80 of this byte puts the bracket below the staff, and the low bits hold
                // the nesting level.
                group[29] = below;
            } else {
                group[11] = static_cast<std::uint8_t>(n);
            }
        }
    }
    // Looked up anew at each call, so it shows the box as the latest layout left it.
    SRect Box() { return Object(tuplet).m_rcBox; }
    int tuplet = -1;
    // Offsets of the stem records. The chord record lies 24 bytes before its stem, and the first
    // attachment 36 bytes after it.
    std::vector<int> stems;
};

int HookHeight(BeamStave& s)
{
    // Measured with the stave's own metrics, so the expected bracket heights follow the glyph and
    // are not fixed numbers.
    const CStaffMetrics m = StaffMetricsOf(s.score.context, 0, nullptr);
    return CGlyphPainter(&m).GlyphHeight(78, false);
}

} // namespace

TEST(LayoutTuplet, BelowTheStaffAndFartherOutByLevel)
{
    // On a staff 400 high with notes inside it, a bracket below starts half a
    // space under the bottom line; each level adds three spaces.
    struct Row {
        const char* name;
        int level;
        int top;
    };
    // The bottom line is at 400 and a space is 100: 400 + 50 = 450, and level 2 adds 2 * 300 to
    // give 1050.
    const Row rows[] = {{"level 0", 0, 450}, {"level 1", 1, 750}, {"level 2", 2, 1050}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TupletStave s(static_cast<std::uint8_t>(0x80 | row.level));
        ASSERT_EQ(LayoutTuplet(s.host, s.tuplet), s.tuplet);
        EXPECT_EQ(s.Box().top, row.top);
        EXPECT_EQ(s.Box().bottom - s.Box().top, 100 + 50 + HookHeight(s));
        EXPECT_EQ(s.Box().left, 100) << "from the first chord's box left";
        EXPECT_EQ(s.writer.At(s.tuplet)[19] & 0xF0, 0) << "level notes, no slope";
    }
}

TEST(LayoutTuplet, AboveTheStaffAndFromHeightsSetByHand)
{
    TupletStave above(0x00);
    ASSERT_EQ(LayoutTuplet(above.host, above.tuplet), above.tuplet);
    // Half of 400 above the top line is -200, and one space down from there is -100. The whole box
    // is as high as one below the staff, 150 plus the hook.
    EXPECT_EQ(above.Box().bottom, -100) << "half the staff up, grown a space down";
    EXPECT_EQ(above.Box().top, -200 - 50 - HookHeight(above));

    TupletStave held(0x80);
    // The two heights are words at bytes 20 and 22. The top comes from 100 - 100 = 0 and the
    // bottom from 200 + 400 = 600.
    held.SetWord(held.tuplet, 20, 100);
    held.SetWord(held.tuplet, 22, 200);
    ASSERT_EQ(LayoutTuplet(held.host, held.tuplet), held.tuplet);
    EXPECT_EQ(held.Box().top, 0) << "the smaller height less a space";
    EXPECT_EQ(held.Box().bottom, 600) << "the larger height plus the staff height";
}

TEST(LayoutTuplet, ASlopedRowOfChordsSetsTheSlope)
{
    TupletStave s(0x80);
    // The other two chords keep their boxes, so the row is no longer level when the bracket is
    // laid out.
    s.Object(s.stems[0] - 24).m_rcBox.bottom = 300; // the first chord reaches lower
    ASSERT_EQ(LayoutTuplet(s.host, s.tuplet), s.tuplet);
    EXPECT_EQ(s.writer.At(s.tuplet)[19] & 0xF0, 0x20) << "the left end lies lower";
}

TEST(LayoutTuplet, ABeamedTupletFollowsItsBeam)
{
    TupletStave s(0x00, true, {128, 131, 134});
    // The beam has to be laid out first, because the tuplet takes its slope from the beam's
    // record.
    ASSERT_EQ(LayoutBeamGroup(s.host, s.stems[0], kBeamLayoutPlain, 0), s.stems[0]);
    const int beamSlope = s.writer.At(s.stems[0] + 36)[19] & 0x30;
    // A level beam would let the last check pass for a tuplet that ignored its beam.
    ASSERT_NE(beamSlope, 0);
    ASSERT_EQ(LayoutTuplet(s.host, s.tuplet), s.tuplet);
    EXPECT_EQ(s.writer.At(s.tuplet)[19] & 0xF0, beamSlope);
}

TEST(LayoutTuplet, WithoutChordsNothingIsLaidOut)
{
    BeamStave s;
    // The box is an arbitrary mark: a failed layout must return -1 and leave it as it was.
    const int lone = s.writer.Record(OT_TUPL, {1, 2, 3, 4});
    EXPECT_EQ(LayoutTuplet(s.host, lone), -1);
    EXPECT_EQ(BoxEdges(s.Object(lone).m_rcBox), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(LayoutTuplet(s.host, -1), -1);
}

TEST(RelayoutTuplets, OnlyOverlappingTupletsAreLaidOutAgain)
{
    TupletStave s(0x80);
    // The mark replaces whatever box there was, so that any layout of this tuplet would show.
    s.Object(s.tuplet).m_rcBox = {1, 2, 3, 4};
    EXPECT_EQ(RelayoutTuplets(s.host, 0), 0);
    EXPECT_EQ(BoxEdges(s.Box()), (std::vector<int>{1, 2, 3, 4})) << "a lone tuplet is not laid out";
}
