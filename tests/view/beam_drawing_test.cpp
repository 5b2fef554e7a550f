// Beams found by their ink on a staff of 400 units (1:1): the levels of each
// stem from byte 20, partial levels half a head wide, levels that stop at a
// stem with fewer and start again after it, a sloped level as one band,
// grace sizes, a beam that comes from the previous system, and the partial
// level's side as Note Properties stores it.

#include "staff_drawing_fixture.h"

#include "dialogs/stem_prop_dlg.h"
#include "layout/beam_group_layout.h"
#include "layout/beam_lines.h"
#include "store/records/chord_records.h"
#include "view/notation_drawing.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// Level thickness and gap, percent of the staff height.
constexpr int kThickness = 52;
constexpr int kGap = 32;
constexpr int kGraceThickness = 28;

struct BeamedStem {
    int x;
    std::uint8_t levels; // byte 20
    int position = 132;  // the note's staff position
};

struct BeamDrawing : StaffDrawing {
    BeamDrawing()
    {
        renderer.m_pSeams = &notation;
        NewImage();
    }
    // Up stems of eighths (sixteenths when a stem has two levels) on the
    // middle line, joined in one group and laid out; the "beam" offset.
    int Group(const std::vector<BeamedStem>& stems, bool grace = false, std::uint8_t from = 0)
    {
        StaveWriter writer = Writer();
        const std::int16_t id = 9;
        for (std::size_t n = 0; n < stems.size(); ++n) {
            StemPlan plan;
            plan.value = std::max(stems[n].levels >> 4, stems[n].levels & 0x0F) > 1 ? 6 : 5;
            plan.attachments = {n == 0 ? OT_BEAM : OT_BEAM_PART};
            plan.notes = {NotePlan{stems[n].position}};
            plan.box = StaveBox(stems[n].x, -160, stems[n].x + 120, 250);
            const int stem = writer.Chord(stems[n].x, {plan}, grace) + 24;
            std::uint8_t* bytes = writer.At(stem);
            bytes[18] |= kStemBeamed;
            bytes[20] = stems[n].levels;
            if (n == 0)
                bytes[31] = from;
            std::uint8_t* record = writer.At(stem + 36);
            if (n == 0) {
                std::memcpy(record + 16, &id, 2);
                record[18] = static_cast<std::uint8_t>(stems.size());
                record[19] = 3;
                beam = stem + 36;
            } else {
                std::memcpy(record + 8, &id, 2);
                record[10] = static_cast<std::uint8_t>(stems.size());
                record[11] = static_cast<std::uint8_t>(n);
            }
        }
        EXPECT_TRUE(store.SelectStave(1, 0, 0, 0, 0));
        EXPECT_GE(LayoutBeamGroup(score, beam - 36, kBeamLayoutPlain, 1), 0);
        return beam;
    }
    // The page y of level `level`'s middle row at the page x.
    int LevelY(int level, int x, int thickness = kThickness, int gap = kGap)
    {
        const CStaffMetrics m = Metrics();
        LRect line{};
        EXPECT_GE(GetBeamLine(score, 1, beam, &line, &m, true, false), 0);
        const int y = line.right == line.left
                          ? line.top
                          : line.top + (line.bottom - line.top) * (x - kStaffLeft - line.left) /
                                           (line.right - line.left);
        return kStaffTop + y + level * (thickness + gap) + thickness / 2;
    }
    // The page x of a stem's line at stave x: right of its head.
    int StemX(int x) { return kStaffLeft + x + HeadWidth(); }
    // The black head's width as the music font's metadata gives it.
    static int HeadWidth()
    {
        const std::optional<QSizeF> head = MetadataInk(13, kStaffSpace);
        EXPECT_TRUE(head);
        return head ? static_cast<int>(std::lround(head->width())) : 0;
    }
    // The dark stretches of the page row y: (first, last) column pairs.
    std::vector<std::pair<int, int>> Stretches(int y) const
    {
        std::vector<std::pair<int, int>> found;
        for (int x : DarkColumns(y)) {
            if (!found.empty() && found.back().second + 1 == x)
                found.back().second = x;
            else
                found.push_back({x, x});
        }
        return found;
    }
    CNotationDrawing notation{score, renderer};
    int beam = -1;
};

} // namespace

TEST(BeamDrawing, AFirstStemWithTwoLevelsLeftAndOneRight)
{
    BeamDrawing d;
    d.Group({{300, 0x21}, {700, 0x10}});
    d.DrawRow();
    const int a = d.StemX(300);
    const int b = d.StemX(700);
    const int hw = d.HeadWidth();
    // Level 0 from half a head left of the first stem to the last stem's
    // right edge; level 1 from the same start to the first stem's right edge.
    const auto level0 = d.Stretches(d.LevelY(0, a));
    ASSERT_FALSE(level0.empty());
    EXPECT_NEAR(level0.front().first, a - hw, 2);
    EXPECT_NEAR(level0.back().second, b + kStaffUnit, 2);
    const auto level1 = d.Stretches(d.LevelY(1, a));
    ASSERT_GE(level1.size(), 1u);
    EXPECT_NEAR(level1.front().first, a - hw, 2);
    EXPECT_NEAR(level1.front().second, a + kStaffUnit, 2);
}

TEST(BeamDrawing, AMiddleStemWithFewerLevelsStopsAndRestartsThem)
{
    BeamDrawing d;
    d.Group({{300, 0x02}, {700, 0x11}, {1100, 0x20}});
    d.DrawRow();
    const int a = d.StemX(300);
    const int b = d.StemX(700);
    const int c = d.StemX(1100);
    const int hw = d.HeadWidth();
    EXPECT_TRUE(d.DarkAt(b - 60, d.LevelY(0, b - 60))) << "level 0 runs through";
    EXPECT_FALSE(d.DarkAt(b - 60, d.LevelY(1, b - 60))) << "level 1 stops before the middle";
    const auto level1 = d.Stretches(d.LevelY(1, a));
    ASSERT_GE(level1.size(), 3u) << "before, the middle stem's bar, after";
    EXPECT_NEAR(level1.front().second, a + hw + kStaffUnit, 2);
    EXPECT_NEAR(level1.back().first, c - hw, 2);
    EXPECT_NEAR(level1.back().second, c + kStaffUnit, 2);
}

TEST(BeamDrawing, ASlopedLevelIsOneBandOfItsThicknessAtEveryColumn)
{
    BeamDrawing d;
    d.Group({{300, 0x01, 128}, {700, 0x10, 134}});
    d.DrawRow();
    const int a = d.StemX(300);
    const int b = d.StemX(700);
    ASSERT_NE(d.LevelY(0, a), d.LevelY(0, b)) << "the notes slope the beam";
    // Between the stems' bars every column crosses the level once, as many
    // rows deep as a level is thick: no column left out, none doubled.
    for (int x = a + kStaffUnit + 2; x < b - 2; x += 7) {
        SCOPED_TRACE(x);
        const int middle = d.LevelY(0, x);
        ASSERT_TRUE(d.DarkAt(x, middle));
        int top = middle;
        while (d.DarkAt(x, top - 1))
            --top;
        int bottom = middle;
        while (d.DarkAt(x, bottom + 1))
            ++bottom;
        EXPECT_NEAR(bottom - top + 1, kThickness, 1);
    }
}

TEST(BeamDrawing, LevelsAreThickerThanGraceLevels)
{
    for (bool grace : {false, true}) {
        SCOPED_TRACE(grace ? "grace" : "ordinary");
        BeamDrawing d;
        d.Group({{300, 0x01}, {700, 0x10}}, grace);
        d.DrawRow();
        const int x = kStaffLeft + 500;
        const std::optional<QRect> level = d.Ink(IsDark, QRect(x, kStaffTop - 600, 1, 1000));
        ASSERT_TRUE(level);
        EXPECT_NEAR(level->height(), grace ? kGraceThickness : kThickness, 2);
    }
}

TEST(BeamDrawing, ABeamFromThePreviousSystemReachesFurtherLeft)
{
    for (std::uint8_t from : {std::uint8_t{0}, std::uint8_t{0xF0}}) {
        SCOPED_TRACE(from);
        BeamDrawing d;
        d.Group({{300, 0x01}, {700, 0x10}}, false, from);
        d.DrawRow();
        const int a = d.StemX(300);
        const auto level0 = d.Stretches(d.LevelY(0, a));
        ASSERT_FALSE(level0.empty());
        EXPECT_NEAR(level0.front().first, a - (from != 0 ? 20 : 0), 2);
        EXPECT_NEAR(level0.back().second, d.StemX(700) + kStaffUnit, 1) << "the end stays";
    }
}

// Note Properties on a stem with two levels on its left and one on its
// right: left as it came, the second level is a stub left of the stem; the
// dialog's Right side stores the counts the other way round and the stub is
// drawn right of the stem.
TEST(BeamDrawing, TheNotePropertiesBeamSideMovesThePartialLevel)
{
    StemRecord stem{};
    stem.m_bBeams = 0x21;
    CStemPropDlgModel dialog;
    dialog.LoadFromStem(stem);
    ASSERT_EQ(dialog.BeamSide(), 0);
    dialog.SetBeamSide(1);
    dialog.Accept();
    dialog.StoreToStem(stem);

    struct Row {
        const char* name;
        std::uint8_t levels;
        bool stubRight;
    };
    for (const Row& row : {Row{"as it came", 0x21, false}, Row{"after Right", stem.m_bBeams, true}}) {
        SCOPED_TRACE(row.name);
        BeamDrawing d;
        d.Group({{300, row.levels}, {700, 0x10}});
        d.DrawRow();
        const int a = d.StemX(300);
        const int hw = d.HeadWidth();
        // Half a head wide, from the stem line's far edge to the side it
        // points to.
        const int first = row.stubRight ? a : a - hw;
        const int last = row.stubRight ? a + hw + kStaffUnit : a + kStaffUnit;
        const auto level1 = d.Stretches(d.LevelY(1, a));
        ASSERT_FALSE(level1.empty());
        EXPECT_NEAR(level1.front().first, first, 2);
        EXPECT_NEAR(level1.front().second, last, 2);
    }
}
