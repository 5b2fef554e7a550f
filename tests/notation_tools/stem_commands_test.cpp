// Flip Stem and Beam Notes over a selected stave: which stems turn and that
// a second flip gives the stave back, and how the selected eighths are cut
// into beam groups by a selected barline and by a stem of no beams; a stem
// set to a direction; the slurs a chord pass lays out again.

#include "command_stave.h"
#include "notation_tools/stem_commands.h"
#include "store/records/record_view.h"
#include "store/records/span_records.h"

#include <gtest/gtest.h>
#include <vector>

TEST(StemCommands, FlipStemTurnsStemsWithADirectionAndASecondFlipTurnsThemBack)
{
    CommandStave s;
    const int up = s.Stem(200, 4, kStemUp);
    const int down = s.Stem(300, 4, kStemDown);
    s.Stem(400, 4, 0);
    s.Stem(500, 4, kStemUp, false);
    // The stems' flag bytes and their heads' sides; the layout moves boxes.
    const auto sides = [&] {
        std::vector<int> bytes;
        for (const int stem : {up, down})
            bytes.insert(bytes.end(), {s.writer.At(stem)[18], s.writer.At(stem + 36)[10]});
        return bytes;
    };
    const std::vector<int> before = sides();
    EXPECT_EQ(FlipSelectedStems(s.score), 2);
    EXPECT_NE(sides(), before);
    EXPECT_EQ(s.writer.At(up)[18] & 0x0F, kStemDown);
    EXPECT_EQ(s.writer.At(down)[18] & 0x0F, kStemUp);
    const std::vector<const StemRecord*> stems = s.Stems();
    EXPECT_EQ(stems[2]->m_bShape & 0x0F, 0) << "no direction: left alone";
    EXPECT_EQ(stems[3]->m_bShape & 0x0F, kStemUp) << "not selected: left alone";
    EXPECT_EQ(s.midi.m_aRefreshedFrom.size(), 1u);
    EXPECT_EQ(FlipSelectedStems(s.score), 2);
    EXPECT_EQ(sides(), before);
}

TEST(StemCommands, BeamNotesCutsGroupsAtASelectedBarlineAndAtAQuarter)
{
    struct Row {
        const char* szName;
        bool bQuarterInside;
        int nGroups;
        std::vector<int> across; // byte 31 of each stem
    };
    const Row rows[] = {
        {"across a selected barline", false, 2, {0, 0x0F, 0xF0, 0}},
        {"a quarter among them", true, 2, {0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        CommandStave s;
        s.Stem(200, 5);
        s.Stem(260, 5);
        if (row.bQuarterInside) {
            s.Stem(320, 4);
        } else {
            const int barline = s.writer.Barline(320);
            s.writer.At(barline)[5] |= kObjSelected;
        }
        s.Stem(380, 5);
        s.Stem(440, 5);
        EXPECT_EQ(BeamSelectedNotes(s.score), row.nGroups);
        EXPECT_EQ(s.Count("beam"), 2);
        EXPECT_EQ(s.Count("bea~"), 2);
        std::vector<int> across;
        std::vector<int> beamed;
        for (const StemRecord* stem : s.Stems()) {
            across.push_back(stem->m_bBeamAcrossBarline);
            beamed.push_back((stem->m_bShape & kStemBeamed) != 0 ? 1 : 0);
        }
        EXPECT_EQ(across, row.across);
        // An eighth's one beam line joins to the right, both sides, or the
        // left, as its place in the group asks.
        std::vector<int> lines;
        for (const StemRecord* stem : s.Stems())
            lines.push_back(stem->m_bBeams);
        EXPECT_EQ(lines, row.bQuarterInside ? (std::vector<int>{0x01, 0x10, 0, 0x01, 0x10})
                                            : (std::vector<int>{0x01, 0x10, 0x01, 0x10}));
        EXPECT_EQ(beamed, row.bQuarterInside ? (std::vector<int>{1, 1, 0, 1, 1})
                                             : (std::vector<int>{1, 1, 1, 1}));
        // Beaming the same notes again replaces the groups.
        EXPECT_EQ(BeamSelectedNotes(s.score), row.nGroups);
        EXPECT_EQ(s.Count("beam"), 2);
        EXPECT_EQ(s.Count("bea~"), 2);
    }
}

TEST(StemCommands, NothingSelectedDoesNothing)
{
    CommandStave s;
    s.Stem(200, 5, kStemUp, false);
    s.Stem(260, 5, kStemUp, false);
    const std::vector<std::uint8_t> before = s.StaveBytes();
    EXPECT_EQ(FlipSelectedStems(s.score), 0);
    EXPECT_EQ(BeamSelectedNotes(s.score), 0);
    EXPECT_EQ(s.StaveBytes(), before);
}

TEST(StemCommands, BeamNotesMakesOneGroupOfFourMarkedChords)
{
    CommandStave s;
    for (const int x : {200, 260, 320, 380}) {
        const int stem = s.Stem(x, 5);
        s.writer.At(stem - static_cast<int>(sizeof(ChordRecord)))[5] |= kObjSelected;
    }
    EXPECT_EQ(BeamSelectedNotes(s.score), 1);
    EXPECT_EQ(s.Count("beam"), 1);
    EXPECT_EQ(s.Count("bea~"), 3);
    std::vector<int> lines;
    for (const StemRecord* stem : s.Stems())
        lines.push_back(stem->m_bBeams);
    EXPECT_EQ(lines, (std::vector<int>{0x01, 0x11, 0x11, 0x10}));
    // The continuations belong to the group the "beam" opened.
    std::vector<int> ids;
    for (const StemRecord* stem : s.Stems())
        ids.push_back(GetObjectGroupId(reinterpret_cast<const std::uint8_t*>(stem) + 36));
    EXPECT_NE(ids[0], 0);
    EXPECT_EQ(ids, (std::vector<int>(4, ids[0])));
}

TEST(StemCommands, FlipStemTurnsABeamedGroupAndItsBeam)
{
    CommandStave s;
    for (const int x : {200, 260, 320})
        s.Stem(x, 5);
    ASSERT_EQ(BeamSelectedNotes(s.score), 1);
    const int side = s.Stems()[0]->m_bBeamSide & 0x08;
    EXPECT_EQ(FlipSelectedStems(s.score), 3);
    for (const StemRecord* stem : s.Stems()) {
        EXPECT_EQ(stem->m_bShape & (kStemUp | kStemDown), kStemDown);
        EXPECT_NE(stem->m_bBeamSide & 0x08, side);
    }
    EXPECT_EQ(s.Count("beam"), 1);
    EXPECT_EQ(s.Count("bea~"), 2);
}

TEST(StemCommands, SetStemDirectionTurnsOnlyAStemPointingTheOtherWay)
{
    struct Row {
        const char* szName;
        std::uint8_t direction;
        bool bUp;
        std::uint8_t after; // 0: the stave unchanged
    };
    const Row rows[] = {
        {"up turned down", kStemUp, false, kStemDown},
        {"down turned up", kStemDown, true, kStemUp},
        {"up asked up", kStemUp, true, 0},
        {"down asked down", kStemDown, false, 0},
        {"no direction", 0, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        CommandStave s;
        const int stem = s.Stem(200, 4, row.direction, false);
        s.writer.At(stem + 36)[10] = row.direction == kStemUp ? 0x40 : 0x80;
        const std::vector<std::uint8_t> before = s.StaveBytes();
        EXPECT_EQ(SetStemDirection(s.score, 0, stem, row.bUp), 1);
        if (row.after == 0) {
            EXPECT_EQ(s.StaveBytes(), before);
            continue;
        }
        EXPECT_EQ(s.writer.At(stem)[18] & 0x0F, row.after);
        EXPECT_EQ(s.writer.At(stem)[18] >> 4, 1) << "the head count stays";
        // The head moves to the side its new stem asks.
        EXPECT_NE(s.writer.At(stem + 36)[10] & 0xC0,
                  before[static_cast<std::size_t>(stem + 36 + 10)] & 0xC0);
    }
    CommandStave s;
    const int barline = s.writer.Barline(300);
    const std::vector<std::uint8_t> before = s.StaveBytes();
    EXPECT_EQ(SetStemDirection(s.score, 0, barline, true), 1);
    EXPECT_EQ(s.StaveBytes(), before);
}

namespace
{

// A slur record of the id before its chords and its end after them, each
// point at (1, 1) so that a layout shows; the slur's offset.
int slurOver(CommandStave& s, int id, int x, bool marked)
{
    const int slur = s.writer.Record(
        OT_SLUR, {static_cast<std::int16_t>(x), -20, static_cast<std::int16_t>(x + 80), -10});
    CurveView(s.writer.At(slur)).m_wId = static_cast<std::uint16_t>(id);
    for (CurvePoint& point : CurveView(s.writer.At(slur)).m_aPoints)
        point = {1, 1};
    for (const int at : {x, x + 60}) {
        const int stem = s.Stem(at, 4, kStemUp, false);
        if (marked)
            s.writer.At(stem - static_cast<int>(sizeof(ChordRecord)))[5] |= kObjSelected;
    }
    const int end = s.writer.Record(OT_SLUR_END);
    CurveView(s.writer.At(end)).m_wId = static_cast<std::uint16_t>(id);
    return slur;
}

bool laidOut(CommandStave& s, int slur)
{
    const CurveRecord& curve = CurveView(s.writer.At(slur));
    return curve.m_aPoints[0].x != 1 || curve.m_aPoints[3].x != 1;
}

} // namespace

TEST(StemCommands, CheckVoiceDurationsLaysOutTheSlursOverMarkedChords)
{
    CommandStave s;
    const int over = slurOver(s, 1, 200, true);
    const int beside = slurOver(s, 2, 400, false);
    EXPECT_EQ(CheckVoiceDurations(s.score, false, 1), 2);
    EXPECT_TRUE(laidOut(s, over));
    EXPECT_FALSE(laidOut(s, beside));
    // The slur bowed nowhere: it goes above its chords, from the first
    // chord's left to the last's right.
    const CurveRecord& curve = CurveView(s.writer.At(over));
    EXPECT_GE(curve.m_aPoints[0].x, 190);
    EXPECT_GT(curve.m_aPoints[3].x, curve.m_aPoints[0].x + 60);
    EXPECT_LT(curve.m_aPoints[0].y, 0);
    EXPECT_LT(curve.m_aPoints[1].y, curve.m_aPoints[0].y) << "bowing upward";
}

TEST(StemCommands, CheckVoiceDurationsLaysOutTheFirstFortyNineSlursOfAStave)
{
    CommandStave s;
    std::vector<int> slurs;
    for (int n = 0; n < 60; ++n)
        slurs.push_back(slurOver(s, n + 1, 200 + 100 * n, false));
    EXPECT_EQ(CheckVoiceDurations(s.score, true, 1), 120);
    int laid = 0;
    for (std::size_t n = 0; n < slurs.size(); ++n) {
        EXPECT_EQ(laidOut(s, slurs[n]), n < 49) << n;
        laid += laidOut(s, slurs[n]) ? 1 : 0;
    }
    EXPECT_EQ(laid, 49);
}

TEST(StemCommands, FlipStemLaysOutTheSlursOverTheTurnedStems)
{
    CommandStave s;
    const int over = slurOver(s, 1, 200, false);
    const int beside = slurOver(s, 2, 400, false);
    // The first slur's stems are selected.
    int stems = 0;
    for (const StemRecord* stem : s.Stems()) {
        if (stems++ < 2)
            const_cast<StemRecord*>(stem)->m_Header.m_bFlags |= kObjSelected;
    }
    EXPECT_EQ(FlipSelectedStems(s.score), 2);
    EXPECT_TRUE(laidOut(s, over));
    EXPECT_FALSE(laidOut(s, beside));
}
