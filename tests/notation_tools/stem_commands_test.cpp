// Flip Stem and Beam Notes over a selected stave: which stems turn and that
// a second flip gives the stave back, and how the selected eighths are cut
// into beam groups by a selected barline and by a stem of no beams.

#include "notation_tools/stem_commands.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// One stave of a system, written record by record, its stave selected.
struct CommandStave {
    CommandStave() : score(store.header, store.context), writer(store.context, 0)
    {
        GiveStaffTables(store, 1);
        EXPECT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
        GetStaveHeader(store.context, 0)->m_rcStaff = {100, 600, 2100, 680};
        GetScoreCursor(store.context, 0)->m_pStave[0] |= kNodeSelected;
    }
    // A one-stem chord at x of the value, its stem selected; the stem's
    // offset.
    int Stem(int x, std::uint8_t value, std::uint8_t direction = kStemUp, bool selected = true)
    {
        StemPlan plan = StemWithNotes({130}, 0, direction);
        plan.value = value;
        const int chord = writer.Chord(x, {plan});
        const int stem = chord + static_cast<int>(sizeof(ChordRecord));
        if (selected)
            writer.At(stem)[5] |= kObjSelected;
        return stem;
    }
    std::vector<std::uint8_t> StaveBytes()
    {
        std::uint8_t* block = GetScoreCursor(store.context, 0)->m_pStave;
        return {StaveStreamOf(block), StaveStreamOf(block) + StaveHeaderOf(block)->m_nUsed};
    }
    // The stems of the stave in stream order, and the count of a tag.
    std::vector<const StemRecord*> Stems()
    {
        std::vector<const StemRecord*> stems;
        forEach([&](const std::uint8_t* record) {
            if (HasTag(record, "stem"))
                stems.push_back(reinterpret_cast<const StemRecord*>(record));
        });
        return stems;
    }
    int Count(const char* tag)
    {
        int count = 0;
        forEach([&](const std::uint8_t* record) { count += HasTag(record, tag) ? 1 : 0; });
        return count;
    }

    TestScore store;
    CScore score;
    StaveWriter writer;
    RecordingMidiLink midi;

private:
    template <typename Visit> void forEach(Visit&& visit)
    {
        const std::vector<std::uint8_t> bytes = StaveBytes();
        for (std::size_t at = 0; at + 8 <= bytes.size();) {
            const std::uint8_t* record = GetObjectStream(store.context, 0) + at;
            visit(record);
            if (GetObjectSize(record) <= 0)
                break;
            at += static_cast<std::size_t>(GetObjectSize(record));
        }
    }
};

} // namespace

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
