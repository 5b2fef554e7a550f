// Vertical Alignment and Split Voices over a selected stave: which chords
// join and which stay apart, a chord split at its stems, a two-head stem
// split in two, and the chords that would grow past four stems left alone.

#include "command_stave.h"
#include "notation_tools/chord_voice_commands.h"
#include "platform/vov_document_block.h"
#include "store/chord_group.h"

#include <climits>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{

constexpr int kChordSize = static_cast<int>(sizeof(ChordRecord));

// The chords of the stave: offset, tag and stem count.
struct ChordSeen {
    int nOffset;
    bool bGrace;
    int nStems;
    int nLeft;
};

std::vector<ChordSeen> chordsOf(CommandStave& s)
{
    std::vector<ChordSeen> chords;
    const std::vector<std::uint8_t> bytes = s.StaveBytes();
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        const std::uint8_t* record = GetObjectStream(s.store.context, 0) + at;
        if (HasTag(record, "vrte") || HasTag(record, "grcn")) {
            const auto& chord = *reinterpret_cast<const ChordRecord*>(record);
            chords.push_back({static_cast<int>(at), HasTag(record, "grcn"), chord.m_bStems & 0x0F,
                              chord.m_Header.m_rcBox.left});
        }
        if (GetObjectSize(record) <= 0)
            break;
        at += static_cast<std::size_t>(GetObjectSize(record));
    }
    return chords;
}

// A chord at x of one-head stems, one per position; `marked` stems (by
// index) are selected.
int chordOf(CommandStave& s, int x, const std::vector<int>& positions,
            const std::vector<int>& marked, bool grace = false)
{
    std::vector<StemPlan> plans;
    for (std::size_t n = 0; n < positions.size(); ++n)
        plans.push_back(
            StemWithNotes({positions[n]}, static_cast<int>(n), n % 2 == 0 ? kStemUp : kStemDown));
    const int chord = s.writer.Chord(x, plans, grace);
    std::vector<int> stems;
    for (int at = chord + kChordSize; stems.size() < positions.size();) {
        if (HasTag(s.writer.At(at), "stem"))
            stems.push_back(at);
        at += GetObjectSize(s.writer.At(at));
    }
    for (const int n : marked)
        s.writer.At(stems[static_cast<std::size_t>(n)])[5] |= kObjSelected;
    return chord;
}

} // namespace

TEST(ChordVoiceCommands, VerticalAlignmentJoinsOnlyCloseSelectedChordsOfOneKind)
{
    struct Row {
        const char* szName;
        int nFirstStems;
        int nSecondStems;
        int nSecondX;
        bool bSecondGrace;
        int nResult;
        std::vector<int> stems; // per chord after the command
    };
    // The stems are 10 wide: the second chord joins while it starts less
    // than 10 / 4 + 2 x 10 = 22 right of the first's stems' right edge.
    const Row rows[] = {
        {"overlapping chords join", 1, 1, 204, false, 1, {2}},
        {"within the widened extent", 1, 1, 231, false, 1, {2}},
        {"just beyond it", 1, 1, 232, false, 0, {1, 1}},
        {"a grace chord never joins an ordinary one", 1, 1, 204, true, 0, {1, 1}},
        {"exactly four stems", 2, 2, 204, false, 1, {4}},
        // Three stems and two would make five: the join is skipped.
        {"past four stems", 3, 2, 204, false, 0, {3, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        CommandStave s;
        const std::vector<int> high = {136, 134, 132};
        const std::vector<int> low = {126, 124};
        chordOf(s, 200, std::vector<int>(high.begin(), high.begin() + row.nFirstStems), {0});
        chordOf(s, row.nSecondX, std::vector<int>(low.begin(), low.begin() + row.nSecondStems), {0},
                row.bSecondGrace);
        EXPECT_EQ(AlignSelectedChords(s.score), row.nResult);
        std::vector<int> stems;
        for (const ChordSeen& chord : chordsOf(s))
            stems.push_back(chord.nStems);
        EXPECT_EQ(stems, row.stems);
        EXPECT_EQ(s.Count("stem"), row.nFirstStems + row.nSecondStems);
        // Every stem of a chord that held a marked one is marked now.
        for (const StemRecord* stem : s.Stems())
            EXPECT_NE(stem->m_Header.m_bFlags & kObjSelected, 0);
    }
}

TEST(ChordVoiceCommands, JoinMovesTheRecordsBetweenInFrontAndJoinsTheBoxesOrAlignsTheStems)
{
    const std::uint32_t options = g_VovDocBlock.OptionWord2();
    for (const bool align : {false, true}) {
        SCOPED_TRACE(align ? "Align Joined Voices" : "boxes joined");
        g_VovDocBlock.SetOptionWord2(align ? options | kDocOpt2AlignJoinedVoices
                                           : options & ~kDocOpt2AlignJoinedVoices);
        CommandStave s;
        // The lower voice first: aligned, the stems stand from the top down.
        const int first = chordOf(s, 200, {126}, {0});
        s.writer.Record(OT_TEXT, {205, -40, 260, -20});
        chordOf(s, 215, {134}, {0});
        ASSERT_EQ(CountSelectedChords(s.score), 2);
        ASSERT_EQ(JoinSelectedChords(s.score, 0), 1);
        // The text stands where the first chord stood; the chord follows it,
        // with both stems under one record.
        EXPECT_TRUE(HasTag(s.writer.At(first), "text"));
        const std::vector<ChordSeen> chords = chordsOf(s);
        ASSERT_EQ(chords.size(), 1u);
        EXPECT_EQ(chords[0].nStems, 2);
        EXPECT_EQ(GetChordSize(s.writer.At(chords[0].nOffset), 4096), kChordSize + 2 * (36 + 18));
        const std::vector<const StemRecord*> stems = s.Stems();
        ASSERT_EQ(stems.size(), 2u);
        const int upper = reinterpret_cast<const std::uint8_t*>(stems[0])[36 + 9];
        EXPECT_EQ(upper, align ? 134 : 126);
        if (!align) {
            const auto& box =
                reinterpret_cast<const VovObject*>(s.writer.At(chords[0].nOffset))->m_rcBox;
            EXPECT_EQ(box.left, 200);
            EXPECT_EQ(box.right, 227) << "the union of both chords' boxes";
        }
        EXPECT_EQ(s.midi.m_aRefreshedFrom.size(), 1u);
    }
    g_VovDocBlock.SetOptionWord2(options);
}

TEST(ChordVoiceCommands, EachJoinFindsTheLaterChordsWhereTheJoinsBeforeItMovedThem)
{
    const std::uint32_t options = g_VovDocBlock.OptionWord2();
    for (const bool align : {false, true}) {
        SCOPED_TRACE(align ? "Align Joined Voices" : "boxes joined");
        g_VovDocBlock.SetOptionWord2(align ? options | kDocOpt2AlignJoinedVoices
                                           : options & ~kDocOpt2AlignJoinedVoices);
        CommandStave s;
        // Three pairs; each join moves the records between its chords in
        // front and takes one chord record out, so every later chord moves.
        for (const int x : {200, 400, 600}) {
            chordOf(s, x, {126}, {0});
            for (int text = 0; text < x / 200; ++text)
                s.writer.Record(OT_TEXT, {static_cast<std::int16_t>(x + 5), -40,
                                          static_cast<std::int16_t>(x + 60), -20});
            chordOf(s, x + 15, {134}, {0});
        }
        ASSERT_EQ(JoinSelectedChords(s.score, 0), 3);
        const std::vector<ChordSeen> chords = chordsOf(s);
        ASSERT_EQ(chords.size(), 3u);
        for (std::size_t n = 0; n < chords.size(); ++n) {
            EXPECT_EQ(chords[n].nStems, 2);
            EXPECT_EQ(GetChordSize(s.writer.At(chords[n].nOffset), 4096), kChordSize + 2 * (36 + 18));
            // The pair's texts stand in front of its chord.
            EXPECT_TRUE(HasTag(s.writer.At(chords[n].nOffset - 20), "text"));
        }
        EXPECT_EQ(s.Count("text"), 6);
        EXPECT_EQ(s.Count("stem"), 6);
    }
    g_VovDocBlock.SetOptionWord2(options);
}

TEST(ChordVoiceCommands, JoinVoicesToleranceMeasuresTheGapBetweenChords)
{
    for (const auto& [gap, joined] : {std::pair{8, 1}, std::pair{10, 1}, std::pair{11, 0}}) {
        SCOPED_TRACE(gap);
        CommandStave s;
        chordOf(s, 200, {134}, {0});
        chordOf(s, 210 + gap, {126}, {0});
        EXPECT_EQ(JoinSelectedChords(s.score, 10), joined);
    }
}

// Join Voices' one walk over the selection against counting first and then
// joining: the same joins, the same marks, the same bytes.
TEST(ChordVoiceCommands, JoiningHeldChordsInOneWalkDoesWhatCountingThenJoiningDoes)
{
    struct Placed {
        int nX;
        std::vector<int> positions;
        std::vector<int> marked;
    };
    struct Row {
        const char* szName;
        std::vector<Placed> chords;
        int nTolerance;
        bool bSystemSelected;
    };
    const Row rows[] = {
        {"two partly marked chords close by",
         {{200, {136, 132}, {1}}, {214, {126, 122}, {0}}},
         8,
         false},
        {"three chords, the last too far",
         {{200, {136}, {0}}, {214, {126}, {0}}, {260, {120}, {0}}},
         8,
         false},
        {"one held chord", {{200, {136, 132}, {0}}, {214, {126}, {}}}, 8, false},
        {"overlapping stems", {{200, {136}, {0}}, {204, {126, 122}, {1}}}, 0, false},
        {"past four stems", {{200, {136, 132, 130}, {2}}, {210, {126, 122}, {0}}}, 8, false},
        {"the system selected, nothing marked", {{200, {136}, {}}, {214, {126}, {}}}, 8, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // Each way on a stave of its own, one after the other: the joins'
        // count and the stave's bytes.
        const auto run = [&row](bool oneWalk) {
            CommandStave s;
            if (row.bSystemSelected)
                GetScoreCursor(s.store.context, 0)->m_pSystem->m_abKept[0] |= kNodeSelected;
            for (const Placed& chord : row.chords)
                chordOf(s, chord.nX, chord.positions, chord.marked);
            int joined = 0;
            if (oneWalk)
                joined = JoinHeldChords(s.score, row.nTolerance);
            else if (CountSelectedChords(s.score) >= 2)
                joined = JoinSelectedChords(s.score, row.nTolerance);
            return std::pair{joined, s.StaveBytes()};
        };
        const auto [countedJoins, countedBytes] = run(false);
        const auto [walkedJoins, walkedBytes] = run(true);
        EXPECT_EQ(walkedJoins, countedJoins);
        EXPECT_EQ(walkedBytes, countedBytes);
    }
}

TEST(ChordVoiceCommands, VerticalAlignmentSplitsOneChordIntoChordsOfOneStem)
{
    CommandStave s;
    chordOf(s, 200, {136, 132, 126}, {1});
    s.Stem(600, 4, kStemUp, false);
    EXPECT_EQ(AlignSelectedChords(s.score), 2);
    const std::vector<ChordSeen> chords = chordsOf(s);
    ASSERT_EQ(chords.size(), 4u);
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(chords[n].nStems, 1);
        EXPECT_FALSE(chords[n].bGrace);
    }
    // Each new chord stands right of the one before it.
    EXPECT_LT(chords[0].nLeft, chords[1].nLeft);
    EXPECT_LT(chords[1].nLeft, chords[2].nLeft);
    EXPECT_EQ(s.Count("stem"), 4);
    EXPECT_EQ(s.Count("not~"), 4);
}

TEST(ChordVoiceCommands, VerticalAlignmentOverASelectedSystemJoinsEveryChordAndSplitsNone)
{
    CommandStave s;
    GetScoreCursor(s.store.context, 0)->m_pSystem->m_abKept[0] |= kNodeSelected;
    chordOf(s, 200, {134}, {});
    chordOf(s, 204, {126}, {});
    EXPECT_EQ(CountSelectedChords(s.score), INT_MAX);
    EXPECT_EQ(AlignSelectedChords(s.score), 1);
    EXPECT_EQ(SplitSelectedChord(s.score), -1);
}

TEST(ChordVoiceCommands, SplitVoicesGivesEachHeadOfATwoHeadStemAStem)
{
    struct Row {
        const char* szName;
        std::vector<int> heads;
        int nOtherStems; // stems already in the chord beside the split one
        int nResult;
    };
    const Row rows[] = {
        {"one head", {132}, 0, 0},
        {"two heads", {134, 128}, 0, 1},
        {"three heads", {134, 130, 126}, 0, 0},
        {"two heads beside two stems", {134, 128}, 2, 1},
        // The chord holds four stems already: a fifth is not made.
        {"two heads beside three stems", {134, 128}, 3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        CommandStave s;
        std::vector<StemPlan> plans = {StemWithNotes(row.heads, 1 | 0x40, kStemUp)};
        for (int n = 0; n < row.nOtherStems; ++n)
            plans.push_back(StemWithNotes({120 - 2 * n}, 2, kStemDown));
        const int chord = s.writer.Chord(200, plans);
        const int stem = chord + kChordSize;
        s.writer.At(stem)[5] |= kObjSelected;
        const std::vector<std::uint8_t> before = s.StaveBytes();
        const int voiceStems = GetStaveHeader(s.store.context, 0)->m_anVoiceStems[1];
        EXPECT_EQ(SplitSelectedVoices(s.score), row.nResult);
        if (row.nResult == 0) {
            EXPECT_EQ(s.StaveBytes(), before);
            continue;
        }
        EXPECT_EQ(s.writer.At(chord)[16] & 0x0F, 2 + row.nOtherStems);
        const std::vector<const StemRecord*> stems = s.Stems();
        ASSERT_EQ(stems.size(), static_cast<std::size_t>(2 + row.nOtherStems));
        EXPECT_EQ(stems[0]->m_bShape, 0x18);
        EXPECT_EQ(stems[1]->m_bShape, 0x14);
        EXPECT_EQ(stems[0]->m_bVoice, 1) << "the percussion bit goes";
        EXPECT_EQ(stems[1]->m_bVoice, 1);
        EXPECT_EQ(GetStaveHeader(s.store.context, 0)->m_anVoiceStems[1], voiceStems + 1);
        // The first head stays with the up stem left of it, the second
        // follows the new down stem on its right.
        const auto* first = reinterpret_cast<const std::uint8_t*>(stems[0]) + 36;
        const auto* second = reinterpret_cast<const std::uint8_t*>(stems[1]) + 36;
        EXPECT_EQ(first[9], row.heads[0]);
        EXPECT_EQ(first[10] & 0xC0, 0x40);
        EXPECT_EQ(second[9], row.heads[1]);
        EXPECT_EQ(second[10] & 0xC0, 0x80);
    }
}

TEST(ChordVoiceCommands, SplitVoicesCopiesABeamedStemsBeamRecord)
{
    CommandStave s;
    StemPlan plan = StemWithNotes({134, 128}, 0, kStemUp);
    plan.value = 5;
    plan.attachments = {OT_TUPL_PART, OT_BEAM_PART};
    const int chord = s.writer.Chord(200, {plan});
    const int stem = chord + kChordSize;
    s.writer.At(stem)[18] = static_cast<std::uint8_t>(0x20 | kStemUp | kStemBeamed);
    s.writer.At(stem)[5] |= kObjSelected;
    ASSERT_EQ(SplitSelectedVoices(s.score), 1);
    EXPECT_EQ(s.Count("bea~"), 2);
    const std::vector<const StemRecord*> stems = s.Stems();
    ASSERT_EQ(stems.size(), 2u);
    EXPECT_EQ(stems[1]->m_bShape, 0x14 | kStemBeamed);
    EXPECT_TRUE(HasTag(reinterpret_cast<const std::uint8_t*>(stems[1]) + 36, "bea~"));
}

TEST(ChordVoiceCommands, ChordBoxUnionTakesOnlyChordRecords)
{
    CommandStave s;
    const int chord = chordOf(s, 200, {132}, {});
    const int barline = s.writer.Barline(400);
    EXPECT_EQ(SetChordBoxToUnion(s.writer.At(chord), {190, -30, 205, 20}), 1);
    const SRect& box = reinterpret_cast<const VovObject*>(s.writer.At(chord))->m_rcBox;
    EXPECT_EQ(box.left, 190);
    EXPECT_EQ(box.top, -30);
    EXPECT_EQ(box.right, 212);
    EXPECT_EQ(box.bottom, 40);
    const std::vector<std::uint8_t> before = s.StaveBytes();
    EXPECT_EQ(SetChordBoxToUnion(s.writer.At(barline), {0, 0, 900, 900}), 0);
    EXPECT_EQ(SetChordBoxToUnion(nullptr, {0, 0, 900, 900}), 0);
    EXPECT_EQ(s.StaveBytes(), before);
}
