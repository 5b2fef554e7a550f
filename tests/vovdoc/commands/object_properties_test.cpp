// Properties applied to every object of a kind: which objects match, which
// fields each operation writes, how a start finds its end, and cursor 0
// left where it was.

#include "../../score_passes/pass_score.h"
#include "vovdoc/commands/object_properties.h"

#include <functional>

namespace
{

// A record of the type at x with the pair id `id` (0: none).
int record(StaveWriter& writer, int type, int x, int id = 0)
{
    // The box is 20 wide and 10 high: x 100 gives left 100, top 0, right 120, bottom 10.
    const int at = writer.Record(type, {static_cast<std::int16_t>(x), 0,
                                        static_cast<std::int16_t>(x + 20), 10});
    if (id != 0)
        LineView(writer.At(at)).m_wId = static_cast<std::uint16_t>(id);
    // An offset rather than a pointer, which callers turn into the record with At each time they
    // need it.
    return at;
}

// A text's "^" end part with the group id.
int textEnd(StaveWriter& writer, int type, int id)
{
    const int at = writer.Record(type);
    // End parts of texts keep their id in the ExtenderPartView layout, not in the LineView one
    // that record() fills.
    ExtenderPartView(writer.At(at)).m_wId = static_cast<std::uint16_t>(id);
    return at;
}

} // namespace

TEST(ObjectProperties, HairpinsMatchByTheirFlagAndAStartWithoutItsEndIsLeft)
{
    // Stave 0: a hairpin with the flag, one whose end went to the next
    // system, a third with the flag, one without. Stave 1 holds the lost
    // end's id, which does not count.
    PassScore s(ScoreShape{1, 1, 1, 2});
    // Ids 1, 3 and 4 each have a start and an end in this stave, while id 2 has only its start
    // here.
    StaveWriter writer = s.Writer(0, 0, 0);
    const int first = record(writer, OT_DYNA, 100, 1);
    const int firstEnd = record(writer, OT_DYNA_END, 150, 1);
    const int lost = record(writer, OT_DYNA, 200, 2);
    const int third = record(writer, OT_DYNA, 300, 3);
    const int thirdEnd = record(writer, OT_DYNA_END, 350, 3);
    const int unflagged = record(writer, OT_DYNA, 400, 4);
    const int unflaggedEnd = record(writer, OT_DYNA_END, 450, 4);
    // The value 1 is what the last argument of SetAllHairpins below asks for. The start with id 2
    // gets it as well, so only its missing end can be the reason it is left.
    for (const int at : {first, lost, third})
        LineView(writer.At(at)).m_bValue = 1;
    StaveWriter other = s.Writer(0, 0, 1);
    const int otherEnd = record(other, OT_DYNA_END, 50, 2);
    ResetCursor(s.store.context, 0);
    // Cursor 0 stands at page level, one level above the systems and staves the setter has to
    // visit, so both its index and its level are checked afterwards.
    EXPECT_TRUE(SelectScorePart(s.store.context, 0, 0) != 0 && SelectPage(s.store.context, 0, 0) != 0);

    EXPECT_EQ(SetAllHairpins(s.score, 70, 90, 1), 0);
    EXPECT_EQ(GetIndexAtDepth(s.store.context, 0, CD_PAGE), 0) << "cursor 0 put back";
    EXPECT_EQ(GetCursorLevel(s.store.context, 0), SL_PAGE);
    // The returned writer is dropped; the offsets are read through the one made earlier.
    s.Writer(0, 0, 0);
    struct Row {
        const char* name;
        int offset;
        int playback;
    };
    // Starts take the first value, 70, and ends the second, 90. A 0 means the record was not
    // written: the start with id 2 stays at 0 although its flag matches, and the pair with id 4
    // stays at 0 because its flag does not.
    const Row rows[] = {{"first start", first, 70},     {"first end", firstEnd, 90},
                        {"the lost end's start", lost, 0}, {"third start", third, 70},
                        {"third end", thirdEnd, 90},    {"unflagged", unflagged, 0},
                        {"unflagged end", unflaggedEnd, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(LineView(writer.At(row.offset)).m_bPlayback, row.playback) << row.name;
    s.Writer(0, 0, 1);
    EXPECT_EQ(LineView(other.At(otherEnd)).m_bPlayback, 0) << "an end in another stave";
}

TEST(ObjectProperties, OnePartKindsWriteTheirFieldWhereTheKindMatches)
{
    // Each row makes two records of one type, with variant 3 and then variant 4, runs the setter
    // once and reads both back. The trill and arpeggio setters take no kind, so their rows ignore
    // the variant and expect the same value twice.
    struct Row {
        const char* name;
        int type;
        std::function<void(std::uint8_t*, int variant)> make;
        std::function<void(CScore&)> set;
        std::function<int(const std::uint8_t*)> read;
        int matching;
        int other;
    };
    const Row rows[] = {
        {"tempo words of kind 3", OT_TEMP,
         [](std::uint8_t* r, int v) {
             // The word is the kind the setter compares: 3 matches and 4 does not. The speed
             // starts with bits set above the low 16, and the matching record must read exactly
             // 132, so the whole value is replaced; the other keeps 0x00050000 | 60.
             TempoWordView(r).m_bWord = static_cast<std::uint8_t>(v);
             TempoWordView(r).m_nBpm = 0x00050000 | 60;
         },
         [](CScore& score) { SetAllTempoTexts(score, 132, 3); },
         [](const std::uint8_t* r) { return TempoWordView(r).m_nBpm; }, 132, 0x00050000 | 60},
        {"dynamics of mark 5", OT_DYNS,
         [](std::uint8_t* r, int v) {
             // Variant 3 becomes mark 5, which the setter asks for, and variant 4 becomes mark 6.
             // Both start at velocity 40, so an untouched record can be told from one set to 100.
             DynamicView(r).m_bMark = static_cast<std::uint8_t>(v == 3 ? 5 : 6);
             DynamicView(r).m_bVelocity = 40;
         },
         [](CScore& score) { SetAllDynamics(score, 100, 5); },
         [](const std::uint8_t* r) { return int{DynamicView(r).m_bVelocity}; }, 100, 40},
        {"trills, all", OT_TRIL, [](std::uint8_t*, int) {},
         [](CScore& score) { SetAllTrills(score, 9); },
         [](const std::uint8_t* r) { return int{LineView(r).m_bPlayback}; }, 9, 9},
        {"arpeggios, all", OT_ARPG, [](std::uint8_t*, int) {},
         [](CScore& score) { SetAllArpeggios(score, 33); },
         [](const std::uint8_t* r) { return int{ArpeggioView(r).m_bDefault}; }, 33, 33},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new score for each row, so that records of an earlier row cannot be matched.
        PassScore s;
        StaveWriter writer = s.Writer();
        const int matching = record(writer, row.type, 100);
        row.make(writer.At(matching), 3);
        const int other = record(writer, row.type, 200);
        row.make(writer.At(other), 4);
        row.set(s.score);
        s.Writer();
        EXPECT_EQ(row.read(writer.At(matching)), row.matching);
        EXPECT_EQ(row.read(writer.At(other)), row.other);
    }
}

TEST(ObjectProperties, TextsAndSlursWriteBothParts)
{
    PassScore s;
    StaveWriter writer = s.Writer();
    // The three pairs have different ids, 5, 6 and 7, so a start can only be joined to its own
    // end.
    const int cres = record(writer, OT_CRES, 100, 5);
    // Matches the last argument of SetAllCrescTexts below; the accelerando's variant is not set
    // here.
    ExtenderLineView(writer.At(cres)).m_wVariant = 1;
    const int cresEnd = textEnd(writer, OT_CRES_PART, 5);
    const int accel = record(writer, OT_ACCT, 200, 6);
    const int accelEnd = textEnd(writer, OT_ACCT_PART, 6);
    const int slur = record(writer, OT_SLUR, 300, 7);
    const int slurEnd = record(writer, OT_SLUR_END, 350, 7);

    // Both values are wider than a byte: 0x1234 is stored as 0x34 in the start and 0x0456 as 0x56
    // in the end part.
    SetAllCrescTexts(s.score, 0x1234, 0x0456, 1);
    SetAllAccelTexts(s.score, 11, 12, 1); // the accelerando has no bit 3
    SetAllSlurs(s.score, 5, false);
    s.Writer();
    EXPECT_EQ(ExtenderLineView(writer.At(cres)).m_nTableValue, 0x34) << "cut to 8 bits";
    EXPECT_EQ(ExtenderPartView(writer.At(cresEnd)).m_nTableValue, 0x56);
    // Start and end part both stay at 0, so a text that does not match gets neither 11 nor 12.
    EXPECT_EQ(ExtenderLineView(writer.At(accel)).m_nTableValue, 0);
    EXPECT_EQ(ExtenderPartView(writer.At(accelEnd)).m_nTableValue, 0);
    // With false the value is stored with the top bit set: 0x80 | 5 is 0x85, in the start and the
    // end alike.
    EXPECT_EQ(CurveView(writer.At(slur)).m_bPlayback, 0x85) << "\"None\" is not plain";
    EXPECT_EQ(CurveView(writer.At(slurEnd)).m_bPlayback, 0x85);
    // With true the same 5 is stored without the top bit. The slur still holds 0x85 at this point,
    // so the check also shows that the old bit is cleared and not kept.
    SetAllSlurs(s.score, 5, true);
    // The stave holds no ritardando text, so this call has nothing to match, and the slur must
    // still read 5 after it.
    SetAllRitTexts(s.score, 1, 2);
    s.Writer();
    EXPECT_EQ(CurveView(writer.At(slur)).m_bPlayback, 5);
}
