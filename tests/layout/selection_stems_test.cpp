// The stem operations over a selection and within a chord: swapping the
// stems of two-stem chords (with and without overlapping heights), the
// voices of selected stems, counting marked stems, and ordering a chord's
// stems from the top with their notes.

#include "layout/chord_stem_order.h"
#include "layout/selected_staves.h"
#include "layout/selection_stems.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

StemPlan stemAt(SRect box, int voice = 0, std::vector<int> positions = {132})
{
    StemPlan plan = StemWithNotes(positions, voice);
    plan.box = box;
    return plan;
}

SRect& boxAt(StaveWriter& writer, int offset)
{
    return reinterpret_cast<VovObject*>(writer.At(offset))->m_rcBox;
}

// The offsets of the stems after the chord, in stream order.
std::vector<int> stemsOf(StaveWriter& writer, int chord)
{
    std::vector<int> stems;
    for (int at = chord + 24; HasTag(writer.At(at), "stem") || HasTag(writer.At(at), "not~");
         at += writer.At(at)[4])
        if (HasTag(writer.At(at), "stem"))
            stems.push_back(at);
    return stems;
}

struct SelectionStave : PlacedStave {
    void SelectStave() { GetScoreCursor(score.context, 0)->m_pStave[0] |= kNodeSelected; }
    void SelectSystem() { GetScoreCursor(score.context, 0)->m_pSystem->m_abKept[0] |= kNodeSelected; }
    void Mark(int offset) { writer.At(offset)[5] |= kObjSelected; }
    RecordingMidiLink midi;
};

} // namespace

TEST(SwapStems, TheTwoStemsOfASelectedChordChangePlaces)
{
    struct Row {
        const char* name;
        SRect left;
        SRect right;
        std::vector<int> leftAfter;
        std::vector<int> rightAfter;
    };
    const Row rows[] = {
        // Heights apart: each takes the other's left edge, keeping its width.
        {"apart", {100, 0, 112, 30}, {120, 60, 130, 100}, {120, 0, 132, 30}, {100, 60, 110, 100}},
        // The left one's bottom reaches into the right one's height: it goes
        // right after the right one's new place.
        {"overlapping", {100, 0, 112, 50}, {112, 20, 124, 80}, {112, 0, 124, 50}, {100, 20, 112, 80}},
        // Reaching no more than 4 into it is no overlap.
        {"touching", {100, 0, 112, 24}, {130, 20, 142, 80}, {130, 0, 142, 24}, {100, 20, 112, 80}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SelectionStave s;
        // Stored right one first: the left one is found by its box.
        const int chord = s.writer.Chord(100, {stemAt(row.right), stemAt(row.left, 1)});
        s.SelectSystem();
        EXPECT_EQ(SwapStemsInSelection(s.host), 1);
        const std::vector<int> stems = stemsOf(s.writer, chord);
        EXPECT_EQ(BoxEdges(boxAt(s.writer, stems[1])), row.leftAfter);
        EXPECT_EQ(BoxEdges(boxAt(s.writer, stems[0])), row.rightAfter);
        EXPECT_EQ(s.midi.m_aRefreshedFrom.size(), 1U) << "the stave's MIDI once";
    }
}

TEST(SwapStems, OnlyMarkedTwoStemChordsOfASelectedStaveChange)
{
    SelectionStave s;
    const int marked = s.writer.Chord(100, {stemAt({100, 0, 112, 30}), stemAt({120, 60, 130, 90})});
    const int unmarked = s.writer.Chord(300, {stemAt({300, 0, 312, 30}), stemAt({320, 60, 330, 90})});
    const int three = s.writer.Chord(500, {stemAt({500, 0, 512, 30}), stemAt({520, 60, 530, 90}),
                                           stemAt({540, 60, 550, 90})});
    s.Mark(marked);
    s.Mark(three);
    EXPECT_EQ(SwapStemsInSelection(s.host), 0) << "the stave itself is not selected";
    s.SelectStave();
    EXPECT_EQ(SwapStemsInSelection(s.host), 1);
    EXPECT_EQ(boxAt(s.writer, stemsOf(s.writer, marked)[0]).left, 120);
    EXPECT_EQ(boxAt(s.writer, stemsOf(s.writer, unmarked)[0]).left, 300);
    EXPECT_EQ(boxAt(s.writer, stemsOf(s.writer, three)[0]).left, 500);
}

TEST(SelectionVoices, SetAndResetTheUsersVoice)
{
    SelectionStave s;
    const int a = s.writer.Chord(100, {stemAt({100, 0, 112, 30})});
    s.writer.Barline(200);
    const int b = s.writer.Chord(300, {stemAt({300, 0, 312, 30})});
    const int c = s.writer.Chord(400, {stemAt({400, 0, 412, 30})});
    const int stemA = stemsOf(s.writer, a)[0];
    const int stemB = stemsOf(s.writer, b)[0];
    const int stemC = stemsOf(s.writer, c)[0];
    s.SelectStave();
    for (int stem : {stemA, stemB, stemC})
        s.Mark(stem);
    EXPECT_EQ(CountMarkedStems(s.host, 0), 3);
    EXPECT_EQ(SetVoiceInSelection(s.host, 2), 3);
    for (int stem : {stemA, stemB, stemC})
        EXPECT_EQ(s.writer.At(stem)[19], 0x42) << "voice 2, the user's";
    EXPECT_EQ(SetVoiceInSelection(s.host, 2), 0) << "nothing left to change";
    EXPECT_EQ(ResetVoicesInSelection(s.host), 2) << "two measures held such stems";
    for (int stem : {stemA, stemB, stemC})
        EXPECT_EQ(s.writer.At(stem)[19], 0x02) << "the voice stays, no more the user's";
    EXPECT_EQ(s.midi.m_aRefreshedMeasures.size(), 2U);
    EXPECT_EQ(ResetVoicesInSelection(s.host), 0);
}

TEST(SortChordStems, StemsGoFromTheTopDownWithTheirNotes)
{
    PlacedStave s;
    const int chord = s.writer.Chord(100, {stemAt({100, 40, 112, 80}, 2, {120}),
                                           stemAt({100, 0, 112, 30}, 0, {136, 134}),
                                           stemAt({100, 20, 112, 50}, 1, {128})});
    EXPECT_EQ(SortChordStems(s.host, chord), 3);
    const std::vector<int> stems = stemsOf(s.writer, chord);
    ASSERT_EQ(stems.size(), 3U);
    std::vector<int> voices;
    std::vector<int> firstNotes;
    for (int stem : stems) {
        voices.push_back(s.writer.At(stem)[19]);
        firstNotes.push_back(s.writer.At(stem + 36)[9]);
    }
    EXPECT_EQ(voices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(firstNotes, (std::vector<int>{136, 128, 120}));
    EXPECT_EQ(s.writer.At(stems[0] + 36 + 18)[9], 134) << "the second note came along";
    // The chord, its three stems and their four notes.
    const std::vector<std::uint8_t> sorted(s.writer.At(chord), s.writer.At(stems.back() + 36 + 18));
    EXPECT_EQ(SortChordStems(s.host, chord), 3) << "already in order";
    EXPECT_EQ(std::vector<std::uint8_t>(s.writer.At(chord), s.writer.At(chord) + sorted.size()),
              sorted);
    EXPECT_EQ(SortChordStems(s.host, chord + 24), -1) << "no chord there";
}
