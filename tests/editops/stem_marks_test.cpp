// Stem marks: the twelve kinds under the three operations, as a table of
// bytes of the stem record before and after.

#include "editops/stem_marks.h"
#include "store/midi_link.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{

enum class Op { Add, Replace, Remove };

// One call to apply(). The operations take no argument for the placement, so below only picks the
// point passed in, and the operation works out the side from where that point falls on the stem.
struct MarkStep {
    Op op;
    int kind;
    // For the dots this is how many to add, for the tremolo the low bits of its byte, and for the
    // turn 1 sets 0x40 beside the 0x80; rows of the other kinds pass 0.
    int value;
    bool below;
};

// Stem bytes: 17 dots, 21 articulations, 22 mordent, 23 inverted mordent,
// 24 turn, 25 fermata and bowing, 26 tremolo, 32..35 playback amounts.
struct MarkRow {
    std::string name;
    // Keys are byte offsets from the start of the stem record. A byte named neither here nor in
    // after must keep what the chord writer gave it.
    std::map<int, int> before;
    std::vector<MarkStep> steps;
    std::map<int, int> after; // bytes not named stay as before
};

// Tenuto sets 0x20 in byte 21 and staccato below sets 0xC0, so both give 0xE0. A tremolo keeps
// just the top two bits of byte 26, so 3 over 0xF2 gives 0xC3. A double dot gives 2 on none or one
// and 4 on two, and a dot on six changes nothing. Replace clears the other marks, but with dots it
// adds and leaves them: 1 on one dot gives 2 and the tenuto stays. The GetDefault calls run once,
// when the table is initialised, so the rows expect the amounts in force then.
const std::vector<MarkRow> kMarkRows = {
    {"TenutoAbove", {}, {{Op::Add, SMK_TENUTO, 0, false}}, {{21, 0x20}, {33, GetDefaultTenuto()}}},
    {"StaccatoBelowAfterTenutoKeepsBoth",
     {},
     {{Op::Add, SMK_TENUTO, 0, false}, {Op::Add, SMK_STACCATO, 0, true}},
     {{21, 0xE0}, {32, GetDefaultStaccato()}, {33, GetDefaultTenuto()}}},
    {"ReplaceLeavesOnlyTheStaccato",
     {{21, 0x20}, {22, 0x80}, {25, 0x82}, {26, 0xC3}},
     {{Op::Replace, SMK_STACCATO, 0, true}},
     {{21, 0xC0}, {22, 0}, {25, 0}, {26, 0xC0}}},
    {"AccentBelow",
     {{21, 0x01}},
     {{Op::Add, SMK_ACCENT, 0, true}},
     {{21, 0x0D}, {35, GetDefaultAccent()}}},
    {"SoftAccentReplacesItsOwnPlacement",
     {{21, 0x03}},
     {{Op::Add, SMK_SOFT_ACCENT, 0, false}},
     {{21, 0x02}, {35, GetDefaultAccent()}}},
    {"MordentAndInvertedMordent",
     {},
     {{Op::Add, SMK_MORDENT, 0, false}, {Op::Add, SMK_INVERTED_MORDENT, 0, true}},
     {{22, 0x80}, {23, 0xC0}}},
    {"TremoloKeepsTheHighBits", {{26, 0xF2}}, {{Op::Add, SMK_TREMOLO, 3, false}}, {{26, 0xC3}}},
    {"TremoloReplaceKeepsTheHighBits",
     {{26, 0xC1}, {21, 0x20}},
     {{Op::Replace, SMK_TREMOLO, 4, false}},
     {{26, 0xC4}, {21, 0}}},
    {"TremoloRemoveKeepsTheHighBits",
     {{26, 0xC4}},
     {{Op::Remove, SMK_TREMOLO, 0, false}},
     {{26, 0xC0}}},
    {"DotTwiceGivesTwo",
     {},
     {{Op::Add, SMK_DOTS, 1, false}, {Op::Add, SMK_DOTS, 1, false}},
     {{17, 2}}},
    {"DoubleDotOnNone", {}, {{Op::Add, SMK_DOTS, 2, false}}, {{17, 2}}},
    {"DoubleDotOnOne", {{17, 1}}, {{Op::Add, SMK_DOTS, 2, false}}, {{17, 2}}},
    {"DoubleDotOnTwo", {{17, 2}}, {{Op::Add, SMK_DOTS, 2, false}}, {{17, 4}}},
    {"NoDotPastSix", {{17, 6}}, {{Op::Add, SMK_DOTS, 1, false}}, {{17, 6}}},
    {"ReplaceDotsKeepsTheOtherMarks",
     {{17, 1}, {21, 0x20}},
     {{Op::Replace, SMK_DOTS, 1, false}},
     {{17, 2}, {21, 0x20}}},
    {"RemoveDotsClearsTheCount", {{17, 3}}, {{Op::Remove, SMK_DOTS, 0, false}}, {{17, 0}}},
    {"FermataBelow",
     {{25, 0x80}},
     {{Op::Add, SMK_FERMATA, 0, true}},
     {{25, 0x83}, {34, GetDefaultFermata()}}},
    {"TurnAbove", {}, {{Op::Add, SMK_TURN, 0, false}}, {{24, 0x80}}},
    {"TurnWithValue", {}, {{Op::Add, SMK_TURN, 1, false}}, {{24, 0xC0}}},
    {"RemoveTurnClearsTheByte", {{24, 0xC5}}, {{Op::Remove, SMK_TURN, 0, false}}, {{24, 0}}},
    {"UpBowClearsDownBow", {{25, 0x82}}, {{Op::Add, SMK_UP_BOW, 0, false}}, {{25, 0x42}}},
    {"DownBowClearsUpBow", {{25, 0x40}}, {{Op::Add, SMK_DOWN_BOW, 0, true}}, {{25, 0x80}}},
    {"RemoveTenutoKeepsStaccato", {{21, 0xF0}}, {{Op::Remove, SMK_TENUTO, 0, false}}, {{21, 0xC0}}},
    {"RemoveUpBowKeepsFermata", {{25, 0x42}}, {{Op::Remove, SMK_UP_BOW, 0, false}}, {{25, 0x02}}},
    {"ReplaceStoresNoPlaybackAmount",
     {},
     {{Op::Replace, SMK_FERMATA, 0, false}},
     {{25, 0x02}, {34, 0}}},
    {"RemoveMordentAndFermata",
     {{22, 0xC0}, {23, 0x80}, {25, 0x03}},
     {{Op::Remove, SMK_MORDENT, 0, false},
      {Op::Remove, SMK_INVERTED_MORDENT, 0, false},
      {Op::Remove, SMK_FERMATA, 0, false}},
     {{22, 0}, {23, 0}, {25, 0}}},
    {"RemoveAccentsAndStaccato",
     {{21, 0xCF}},
     {{Op::Remove, SMK_ACCENT, 0, false},
      {Op::Remove, SMK_SOFT_ACCENT, 0, false},
      {Op::Remove, SMK_STACCATO, 0, false}},
     {{21, 0}}},
    {"RemoveDownBow", {{25, 0x80}}, {{Op::Remove, SMK_DOWN_BOW, 0, false}}, {{25, 0}}},
    {"ReplaceEachOrnamentAlone",
     {{21, 0x08}},
     {{Op::Replace, SMK_MORDENT, 0, false},
      {Op::Replace, SMK_INVERTED_MORDENT, 0, false},
      {Op::Replace, SMK_TURN, 0, true},
      {Op::Replace, SMK_UP_BOW, 0, false},
      {Op::Replace, SMK_DOWN_BOW, 0, false},
      {Op::Replace, SMK_ACCENT, 0, false},
      {Op::Replace, SMK_SOFT_ACCENT, 0, true},
      {Op::Replace, SMK_TENUTO, 0, false}},
     {{21, 0x20}, {22, 0}, {23, 0}, {24, 0}, {25, 0}}},
};

// A chord at 100 whose up stem's box is 100..110 wide and 0..30 high, on the
// stave placed at (100, 200).
struct MarkedStem : PlacedStave {
    // The stem record starts 24 bytes after the offset Chord returns. It is kept as an offset, and
    // bytes() turns it into a pointer at each call.
    MarkedStem() { stem = writer.Chord(100, {StemPlan{}}) + 24; }
    std::uint8_t* bytes() { return writer.At(stem); }
    // Page x 205 is 105 on the stave, the middle of the stem's box. Page y 205 and 225 are 5 and
    // 25 down a box 30 high, one in each half.
    SPoint point(bool below) { return {205, below ? 225 : 205}; }
    int stem = 0;
};

// Hands back the operation's own result: 1 when the mark was handled, 0 for an unknown kind, -1
// when there is no stem that can take it.
int apply(MarkedStem& s, const MarkStep& step)
{
    const SPoint at = s.point(step.below);
    switch (step.op) {
    case Op::Add:
        return AddStemMark(s.score.context, at, step.kind, step.value);
    case Op::Replace:
        return ReplaceStemMark(s.score.context, at, step.kind, step.value);
    case Op::Remove:
        return RemoveStemMark(s.score.context, at, step.kind, step.value);
    }
    // Reached only with a value outside the enum; the 0 then fails the caller's check for 1.
    return 0;
}

} // namespace

TEST(StemMarks, EachKindUnderEachOperation)
{
    for (const MarkRow& row : kMarkRows) {
        SCOPED_TRACE(row.name);
        MarkedStem s;
        RecordingMidiLink link;
        for (const auto& [at, value] : row.before)
            s.bytes()[at] = static_cast<std::uint8_t>(value);
        // Taken once the row's own bytes are in, as the base for the expected record. 36 bytes
        // reach just past the last playback amount at 35.
        const std::vector<std::uint8_t> before(s.bytes(), s.bytes() + 36);
        for (const MarkStep& step : row.steps)
            ASSERT_EQ(apply(s, step), 1);
        std::vector<std::uint8_t> expected = before;
        for (const auto& [at, value] : row.after)
            expected[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value);
        // Comparing the whole record also catches a step that writes to a byte the row does not
        // name.
        EXPECT_EQ(std::vector<std::uint8_t>(s.bytes(), s.bytes() + 36), expected);
        // Each step refreshes one measure. This has to be an ASSERT, since back() below needs a
        // list that is not empty.
        ASSERT_EQ(link.m_aRefreshedMeasures.size(), row.steps.size());
        EXPECT_EQ(link.m_aRefreshedMeasures.back().second, s.stem);
    }
}

TEST(StemMarks, RefusedOffAStemOnAMultiMeasureRestAndForAnUnknownKind)
{
    MarkedStem s;
    RecordingMidiLink link;
    s.bytes()[16] = 0x84; // a rest of 4 measures
    const std::vector<std::uint8_t> before(s.bytes(), s.bytes() + 36);
    // Relies on the kinds being numbered without gaps from SMK_TENUTO to SMK_UP_BOW.
    for (int kind = SMK_TENUTO; kind <= SMK_UP_BOW; ++kind) {
        EXPECT_EQ(AddStemMark(s.score.context, s.point(false), kind, 1), -1) << kind;
        EXPECT_EQ(ReplaceStemMark(s.score.context, s.point(false), kind, 1), -1) << kind;
        EXPECT_EQ(RemoveStemMark(s.score.context, s.point(false), kind, 1), -1) << kind;
    }
    EXPECT_EQ(std::vector<std::uint8_t>(s.bytes(), s.bytes() + 36), before);
    // Without the high bit the stem is no longer a multi-measure rest, so the next refusal can
    // only come from the kind.
    s.bytes()[16] = 4;
    // The stem is found but the kind is not known, which gives 0 and not the -1 of a point without
    // a usable stem.
    EXPECT_EQ(AddStemMark(s.score.context, s.point(false), 13, 0), 0);
    EXPECT_EQ(AddStemMark(s.score.context, {600, 205}, SMK_TENUTO, 0), -1);
    EXPECT_TRUE(link.m_aRefreshedMeasures.empty());
}
