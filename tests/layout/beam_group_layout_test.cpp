// Beam group layout: the beam line from the end stems' outer notes, the slope
// limit, stem lengths, collisions of groups whose stems point both ways,
// and the box the line is recovered from.

#include "beam_stave.h"
#include "editops/system_fixture.h"
#include "geometry/glyph_painter.h"
#include "geometry/integer_steps.h"
#include "layout/beam_group_layout.h"
#include "layout/beam_lines.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/staff_row.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

// On a staff 400 high: stem length 90 %, grace 45 %.
constexpr int kStemLength = 360;
constexpr int kGraceStemLength = 180;

int PositionY(BeamStave& s, int code)
{
    return StaffMetricsOf(s.score.context, 0, nullptr).PositionY(code, false);
}

std::vector<std::uint8_t> StreamBytes(ScoreContext* context, int cursor)
{
    const std::uint8_t* stream = GetObjectStream(context, cursor);
    return {stream, stream + GetStaveHeader(context, cursor)->m_nUsed};
}

} // namespace

TEST(LayoutBeamGroup, TwoEighthsOnOnePitchGetALevelBeamOneStemLengthAway)
{
    struct Row {
        const char* name;
        bool grace;
        int length;
    };
    const Row rows[] = {{"ordinary", false, kStemLength}, {"grace: half the length", true, kGraceStemLength}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BeamStave s;
        const BeamGroupWritten group = s.Group({{100, kStemUp, {132}, 0x01}, {500, kStemUp, {132}, 0x10}},
                                               2, row.grace);
        ASSERT_EQ(LayoutBeamGroup(s.host, group.stems[0], kBeamLayoutPlain, 0), group.stems[0]);
        const int top = PositionY(s, 132) - row.length;
        EXPECT_EQ(s.Object(group.stems[0]).m_rcBox.top, top);
        EXPECT_EQ(s.Object(group.stems[1]).m_rcBox.top, top);
        EXPECT_EQ(s.writer.At(group.beam)[19], 2) << "level: no slope bits";
        const CStaffMetrics metrics = StaffMetricsOf(s.score.context, 0, nullptr);
        LRect line{};
        ASSERT_EQ(GetBeamLine(s.host, 0, group.beam, &line, &metrics, false, false), kStemUp);
        EXPECT_EQ(line.top, top);
        EXPECT_EQ(line.bottom, top);
    }
}

TEST(LayoutBeamGroup, ATenthOverAShortDistanceSlopesExactlyOneHalf)
{
    BeamStave s;
    // The line runs from the first stem's x to the last stem's x plus one
    // unit: 187 + 13 = 200 wide.
    const BeamGroupWritten group =
        s.Group({{100, kStemUp, {128}, 0x01}, {287, kStemUp, {137}, 0x10}});
    ASSERT_EQ(LayoutBeamGroup(s.host, group.stems[1], kBeamLayoutPlain, 0), group.stems[1]);
    EXPECT_EQ(s.writer.At(group.beam)[19] & 0x30, 0x20) << "the left end lies lower";
    const CStaffMetrics metrics = StaffMetricsOf(s.score.context, 0, nullptr);
    LRect line{};
    ASSERT_EQ(GetBeamLine(s.host, 0, group.beam, &line, &metrics, false, false), kStemUp);
    EXPECT_EQ(line.right - line.left, 200);
    EXPECT_EQ(line.top - line.bottom, 100);
}

TEST(LayoutBeamGroup, GraceGroupsMeasureThinnerBeams)
{
    BeamStave s;
    const BeamGroupWritten group =
        s.Group({{100, kStemUp, {132}, 0x01}, {500, kStemUp, {132}, 0x10}}, 2, true);
    ASSERT_EQ(LayoutBeamGroup(s.host, group.stems[0], kBeamLayoutPlain, 0), group.stems[0]);
    const SRect box = s.Object(group.beam).m_rcBox;
    // The box holds the stored two levels of grace beams, 28 thick with a
    // gap of 16: 2 x 44 - 16.
    EXPECT_EQ(box.bottom - box.top, 72);
    EXPECT_EQ(s.Object(group.stems[0]).m_rcBox.top, box.top) << "the stems end on its outer line";
}

// Up, down (high note), up: no tilt clears the middle stem.
BeamGroupWritten CollidingGroup(BeamStave& s)
{
    return s.Group({{100, kStemUp, {130}, 0x01},
                    {300, kStemDown, {138}, 0x11},
                    {500, kStemUp, {130}, 0x10}});
}

TEST(LayoutBeamGroup, ModeThreeTurnsTheDownStemUpAndLaysTheGroupOutAgain)
{
    BeamStave s;
    const BeamGroupWritten group = CollidingGroup(s);
    const int note = group.stems[1] + 36 + 12;
    ASSERT_EQ(LayoutBeamGroup(s.host, group.stems[0], kBeamLayoutFlipDown, 0), group.stems[0]);
    const std::uint8_t* middle = s.writer.At(group.stems[1]);
    EXPECT_EQ(middle[18] & 0x0C, kStemUp);
    EXPECT_EQ(middle[29], 0x08) << "beam side toggled";
    EXPECT_EQ(s.writer.At(note)[10], 0xC0) << "head sides toggled";
    const int top = s.Object(group.stems[1]).m_rcBox.top;
    EXPECT_EQ(top, PositionY(s, 138) - kStemLength) << "the tightest stem gets its length";
    EXPECT_EQ(s.Object(group.stems[0]).m_rcBox.top, top);
    EXPECT_EQ(s.Object(group.stems[2]).m_rcBox.top, top);
}

TEST(LayoutBeamGroup, ModeOneKeepsTheCollisionAndCentresTheLine)
{
    BeamStave s;
    const BeamGroupWritten group = CollidingGroup(s);
    ASSERT_EQ(LayoutBeamGroup(s.host, group.stems[0], kBeamLayoutPlain, 0), group.stems[0]);
    EXPECT_EQ(s.writer.At(group.stems[1])[18] & 0x0C, kStemDown);
    // Centred: the middle stem and the outer stems fall short by the same.
    const int down = s.Object(group.stems[1]).m_rcBox.bottom - PositionY(s, 138);
    const int up = PositionY(s, 130) - s.Object(group.stems[0]).m_rcBox.top;
    EXPECT_LE(std::abs(down - up), 1);
    EXPECT_LT(down, kStemLength);
}

TEST(LayoutBeamGroup, AGroupWithoutLinesIsRefusedUnchanged)
{
    BeamStave s;
    const BeamGroupWritten group = s.Group({{100}, {500}}, 1);
    const std::vector<std::uint8_t> before = StreamBytes(s.score.context, 0);
    EXPECT_EQ(LayoutBeamGroup(s.host, group.stems[0], kBeamLayoutFlipDown, 0), -1);
    EXPECT_EQ(StreamBytes(s.score.context, 0), before);
    EXPECT_EQ(LayoutBeamGroup(s.host, -1, kBeamLayoutPlain, 0), -1);
}

TEST(LayoutBeamGroup, AFlipOnAnotherRowIsLaidOutAgainOnThatRow)
{
    TestScore score(ScoreShape{1, 1, 1, 2});
    TestScoreHost host(score);
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, 1));
    GetStaveHeader(score.context, 0)->m_rcStaff = {100, 200, 2380, 600};
    GetStaveHeader(score.context, 1)->m_rcStaff = {100, 1000, 2380, 1400};
    StaveWriter own(score.context, 0);
    own.Chord(100, {StemPlan{}});
    const std::vector<std::uint8_t> before = StreamBytes(score.context, 0);

    // The colliding group in the second stave, laid out through cursor 1.
    StaveWriter writer(score.context, 1);
    std::vector<int> stems;
    const std::uint8_t directions[3] = {kStemUp, kStemDown, kStemUp};
    const int positions[3] = {130, 138, 130};
    for (int n = 0; n < 3; ++n) {
        StemPlan plan;
        plan.direction = directions[n];
        plan.notes = {NotePlan{positions[n]}};
        plan.attachments = {n == 0 ? OT_BEAM : OT_BEAM_PART};
        plan.box = {static_cast<std::int16_t>(100 + 200 * n), 0,
                    static_cast<std::int16_t>(110 + 200 * n), 40};
        const int stem = writer.Chord(100 + 200 * n, {plan}) + 24;
        writer.At(stem)[18] |= 0x02;
        writer.At(stem)[20] = n == 0 ? 0x01 : n == 1 ? 0x11 : 0x10;
        std::uint8_t* group = writer.At(stem + 36);
        const std::int16_t id = 3;
        if (n == 0) {
            std::memcpy(group + 16, &id, 2);
            group[18] = 3;
            group[19] = 2;
        } else {
            std::memcpy(group + 8, &id, 2);
            group[10] = 3;
            group[11] = static_cast<std::uint8_t>(n);
        }
        stems.push_back(stem);
    }
    ASSERT_EQ(LayoutBeamGroup(host, stems[0], kBeamLayoutFlipDown, 1), stems[0]);
    EXPECT_EQ(StreamBytes(score.context, 0), before) << "cursor 0's stave is not written";
    EXPECT_EQ(writer.At(stems[1])[18] & 0x0C, kStemUp);
    const auto top = [&](int stem) {
        return reinterpret_cast<VovObject*>(writer.At(stem))->m_rcBox.top;
    };
    EXPECT_EQ(top(stems[0]), top(stems[1]));
    EXPECT_EQ(top(stems[2]), top(stems[1]));
}

TEST(LayoutBeamGroup, AOneStemGroupOnAStaffWithoutAUnitIsLevel)
{
    // 12 high: the unit (12 + 16) / 32 is 0, so the line has no width.
    BeamStave s(12);
    const BeamGroupWritten group = s.Group({{100, kStemUp, {132}, 0x00}});
    ASSERT_EQ(LayoutBeamGroup(s.host, group.stems[0], kBeamLayoutPlain, 0), group.stems[0]);
    EXPECT_EQ(s.writer.At(group.beam)[19] & 0x30, 0);
}

TEST(LayoutBeamGroup, EveryStemEndsOnTheLineRecoveredFromTheBox)
{
    std::mt19937 random(27);
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        BeamStave s;
        const int count = 2 + static_cast<int>(random() % 5);
        const int lines = 1 + static_cast<int>(random() % 3);
        const std::uint8_t direction = random() % 2 == 0 ? kStemUp : kStemDown;
        std::vector<GroupStemPlan> plans;
        int x = 100;
        for (int n = 0; n < count; ++n) {
            GroupStemPlan plan;
            plan.x = x;
            plan.direction = direction;
            plan.positions = {120 + static_cast<int>(random() % 25)};
            if (random() % 3 == 0)
                plan.positions.push_back(plan.positions[0] + 2 + static_cast<int>(random() % 6));
            const int before = n == 0 ? 0 : lines;
            const int after = n + 1 == count ? 0 : lines;
            plan.beams = static_cast<std::uint8_t>(before << 4 | after);
            plans.push_back(plan);
            x += 150 + static_cast<int>(random() % 250);
        }
        const BeamGroupWritten group = s.Group(plans, lines + 1);
        ASSERT_EQ(LayoutBeamGroup(s.host, group.stems[0], kBeamLayoutPlain, 0), group.stems[0]);

        const CStaffMetrics metrics = StaffMetricsOf(s.score.context, 0, nullptr);
        LRect line{};
        ASSERT_EQ(GetBeamLine(s.host, 0, group.beam, &line, &metrics, false, false), direction);
        EXPECT_LE(2 * std::abs(line.bottom - line.top), line.right - line.left) << "slope limit";
        const int w = CGlyphPainter(&metrics).GlyphWidth(13, false);
        for (std::size_t n = 0; n < group.stems.size(); ++n) {
            const VovObject& stem = s.Object(group.stems[n]);
            const int end = direction == kStemUp ? stem.m_rcBox.top : stem.m_rcBox.bottom;
            const int expected =
                InterpolateLinear(line.left, line.top, line.right, line.bottom, stem.GetX(w, nullptr));
            // The stems follow the line over its x range narrowed by one unit
            // at an end: at a slope of at most one half they differ by less
            // than a unit.
            EXPECT_LE(std::abs(end - expected), metrics.m_nUnit) << "stem " << n;
            // And no stem is shorter than its length from its notes.
            for (int position : plans[n].positions) {
                const int note = metrics.PositionY(position, false);
                if (direction == kStemUp)
                    EXPECT_LE(end, note - kStemLength + 1);
                else
                    EXPECT_GE(end, note + kStemLength - 1);
            }
        }
    }
}

TEST(LayoutBeamGroup, ModeFourKeepsTheLineSetByHandAndFitsTheStems)
{
    BeamStave s;
    const BeamGroupWritten group =
        s.Group({{100, kStemUp, {132}, 0x01}, {500, kStemUp, {132}, 0x10}});
    s.Object(group.beam).m_rcBox = {100, -300, 513, 0};
    s.SetWord(group.beam, 20, -100);
    s.SetWord(group.beam, 22, -200);
    ASSERT_EQ(LayoutBeamGroup(s.host, group.stems[1], kBeamLayoutKeepLine, 0), group.stems[1]);
    EXPECT_EQ(s.Word(group.beam, 20), -100) << "the heights stay";
    EXPECT_EQ(s.Word(group.beam, 22), -200);
    EXPECT_EQ(s.writer.At(group.beam)[19] & 0x30, 0x20) << "the left end lies lower";
    const int unit = StaffMetricsOf(s.score.context, 0, nullptr).m_nUnit;
    EXPECT_LE(std::abs(s.Object(group.stems[0]).m_rcBox.top + 100), unit);
    EXPECT_LE(std::abs(s.Object(group.stems[1]).m_rcBox.top + 200), unit);
}

TEST(LayoutBeamGroup, MixedGroupsHangTheirStemsOnBothEdgesOfTheBeam)
{
    // One line of beams, 400 high: the beam is f - t = 52 thick from the
    // line the first stem's side reaches to its outer edge.
    constexpr int kBeamDepth = 52;
    std::mt19937 random(5);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        BeamStave s;
        const int count = 2 + static_cast<int>(random() % 4);
        std::vector<GroupStemPlan> plans;
        for (int n = 0; n < count; ++n) {
            GroupStemPlan plan;
            plan.x = 100 + 250 * n;
            plan.direction = random() % 2 == 0 ? kStemUp : kStemDown;
            plan.positions = {124 + static_cast<int>(random() % 17)};
            plan.beams = static_cast<std::uint8_t>((n == 0 ? 0 : 0x10) | (n + 1 == count ? 0 : 0x01));
            plans.push_back(plan);
        }
        const BeamGroupWritten group = s.Group(plans);
        ASSERT_EQ(LayoutBeamGroup(s.host, group.stems[0], kBeamLayoutPlain, 0), group.stems[0]);
        const CStaffMetrics metrics = StaffMetricsOf(s.score.context, 0, nullptr);
        const std::uint8_t first = s.writer.At(group.stems[0])[18] & 0x0C;
        LRect line{};
        ASSERT_EQ(GetBeamLine(s.host, 0, group.beam, &line, &metrics, false, false), first);
        const int w = CGlyphPainter(&metrics).GlyphWidth(13, false);
        for (std::size_t n = 0; n < group.stems.size(); ++n) {
            const VovObject& stem = s.Object(group.stems[n]);
            const bool down = (reinterpret_cast<const std::uint8_t*>(&stem)[18] & kStemDown) != 0;
            const int end = down ? stem.m_rcBox.bottom : stem.m_rcBox.top;
            int expected =
                InterpolateLinear(line.left, line.top, line.right, line.bottom, stem.GetX(w, nullptr));
            // Stems of the first stem's direction reach the outer edge; the
            // others end on the inner edge, the beam's depth nearer.
            if (down != (first == kStemDown))
                expected += first == kStemDown ? -kBeamDepth : kBeamDepth;
            // The stems follow the line over the box's x range narrowed by
            // a unit at each end: as far off as the line rises over two
            // units, which a steep mixed group makes more than one.
            const int rise = std::abs(line.bottom - line.top);
            const int run = std::max(line.right - line.left, 1);
            const int tolerance = metrics.m_nUnit + 2 * metrics.m_nUnit * rise / run + 1;
            EXPECT_LE(std::abs(end - expected), tolerance) << "stem " << n;
        }
    }
}

TEST(LayoutBeamGroup, AGroupLaidOutFromItsChordEqualsOneLaidOutFromTheStaveStart)
{
    // The chord a caller hands over saves looking for it: every stem of
    // every kind of group, in every mode, writes the same bytes either way.
    struct Case {
        const char* name;
        std::vector<GroupStemPlan> plans;
        bool grace;
    };
    const std::vector<Case> cases = {
        {"level", {{100, kStemUp, {132}, 0x01}, {500, kStemUp, {132}, 0x10}}, false},
        {"grace", {{100, kStemUp, {128}, 0x01}, {400, kStemUp, {134, 137}, 0x10}}, true},
        {"colliding",
         {{100, kStemUp, {130}, 0x01}, {300, kStemDown, {138}, 0x11}, {500, kStemUp, {130}, 0x10}},
         false},
        {"sloped down",
         {{100, kStemDown, {121}, 0x02}, {250, kStemDown, {126}, 0x22}, {400, kStemDown, {140}, 0x20}},
         false},
    };
    const int modes[] = {kBeamLayoutUnbounded, kBeamLayoutPlain, kBeamLayoutFlipUp,
                         kBeamLayoutFlipDown, kBeamLayoutKeepLine};
    for (const Case& c : cases) {
        for (int mode : modes) {
            for (std::size_t n = 0; n < c.plans.size(); ++n) {
                SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode << ", stem " << n);
                // A group before the one laid out, so that its chord lies
                // well into the stave.
                BeamStave general;
                BeamStave given;
                general.Group({{60, kStemUp, {132}, 0x01}, {80, kStemUp, {130}, 0x10}}, 2, false, 4);
                given.Group({{60, kStemUp, {132}, 0x01}, {80, kStemUp, {130}, 0x10}}, 2, false, 4);
                const BeamGroupWritten group = general.Group(c.plans, 2, c.grace);
                given.Group(c.plans, 2, c.grace);
                ASSERT_EQ(StreamBytes(given.score.context, 0), StreamBytes(general.score.context, 0));
                const int stem = group.stems[n];
                EXPECT_EQ(LayoutBeamGroupOfChord(given.host, group.chords[n], stem, mode, 0),
                          LayoutBeamGroup(general.host, stem, mode, 0));
                EXPECT_EQ(StreamBytes(given.score.context, 0), StreamBytes(general.score.context, 0));
            }
        }
    }
}

// A head drawn on the stave below keeps that stave's position code: the
// group's line is laid from where that head stands (it was taken 64 codes
// higher, some 30 spaces over its own stave, and the beam flew off the
// page with the stems).
TEST(LayoutBeamGroup, AHeadOnTheStaveBelowIsMeasuredOnThatStave)
{
    SystemOfStaves system(2);
    StaveWriter writer = system.Writer();
    std::vector<int> stems;
    for (const auto& [x, placement] : {std::pair{100, std::uint8_t{0}}, std::pair{200, std::uint8_t{0x10}}}) {
        StemPlan stem;
        stem.direction = kStemUp;
        stem.value = 5;
        stem.notes = {NotePlan{132, placement}};
        stem.attachments = {stems.empty() ? OT_BEAM : OT_BEAM_PART};
        const int stemAt = writer.Chord(x, {stem}) + 24;
        writer.At(stemAt)[18] |= 0x02;
        writer.At(stemAt)[20] = stems.empty() ? 0x01 : 0x10;
        stems.push_back(stemAt);
    }
    std::uint8_t* beam = writer.At(stems[0] + 36);
    beam[18] = 2;
    beam[19] = 2;
    ASSERT_EQ(LayoutBeamGroup(system.host, stems[0], kBeamLayoutPlain, 0), stems[0]);
    const CStaffMetrics metrics = StaffMetricsOf(system.context(), 0, nullptr);
    LRect line{};
    ASSERT_EQ(GetBeamLine(system.host, 0, stems[0] + 36, &line, &metrics, false, false), kStemUp);
    // The own stave's head is the higher one: the line lies a stem's
    // length (90 % of the stave's 40) over it, within the system.
    EXPECT_EQ(std::min(line.top, line.bottom), metrics.PositionY(132, false) - 36);
}
