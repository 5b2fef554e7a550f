// Stave scans and the lookups of clefs, keys, time signatures and bars over
// a score part.

#include "store/records/staff_records.h"
#include "store/stave_scans.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// What a stave of the fixture holds before its stave-end record.
struct Sign {
    enum Kind { Bar, Chord, Clef, Key, Time } kind;
    // Chords leave this at 0, since writeSigns does not read it for them.
    int value = 0; // bar number, clef code, signed key, time word
};

Sign bar(int number)
{
    return {Sign::Bar, number};
}
Sign chord()
{
    return {Sign::Chord, 0};
}
Sign clef(int code)
{
    return {Sign::Clef, code};
}
// The sign of the number survives the round trip: writeSigns splits it into a kind byte and a
// count, and the lookups are expected to put it together again, so key(-3) must read back as -3.
Sign key(int accidentals)
{
    return {Sign::Key, accidentals};
}
// The low byte is the numerator and the high byte the denominator, so 0x0403 is 3/4 and 0x0806 is
// 6/8. The lookups return the same packing.
Sign time(int word)
{
    return {Sign::Time, word};
}

// Writes the signs in order into the stave the cursor has selected, so the caller must select one
// first. Each sign moves x on by 50, the first landing at 100, but only barlines and chords are
// given an x.
void writeSigns(ScoreContext* context, int cursor, const std::vector<Sign>& signs)
{
    StaveWriter writer(context, cursor);
    int x = 50;
    for (const Sign& sign : signs) {
        x += 50;
        switch (sign.kind) {
        case Sign::Bar: {
            const int offset = writer.Barline(x);
            auto* barline = reinterpret_cast<BarlineRecord*>(writer.At(offset));
            barline->m_nMeasure = static_cast<std::int16_t>(sign.value);
            // Replaces the x passed to Barline with one that follows from the bar number, so a
            // test can look a barline up by position: bar(-2) stands at 1002, whatever was written
            // before it.
            barline->m_nX = static_cast<std::int16_t>(1000 + std::abs(sign.value));
            break;
        }
        case Sign::Chord:
            writer.Chord(x, {StemPlan{}});
            break;
        case Sign::Clef:
            // The code shares its byte with a change bit, set here on every clef. clef(3) is
            // stored as 0x83, and a lookup that kept the bit would return 0x83 instead of 3.
            writer.At(writer.Record(OT_CLEF))[16] = static_cast<std::uint8_t>(sign.value | 0x80);
            break;
        case Sign::Key: {
            auto* key = reinterpret_cast<KeySignatureRecord*>(writer.At(writer.Record(OT_KYSG)));
            key->m_bKind = sign.value < 0 ? 1 : 16;
            key->m_bCount = static_cast<std::uint8_t>(std::abs(sign.value));
            break;
        }
        case Sign::Time: {
            auto* time = reinterpret_cast<TimeSignatureRecord*>(writer.At(writer.Record(OT_TMSG)));
            time->m_bNumerator = static_cast<std::uint8_t>(sign.value & 0xFF);
            time->m_bDenominator = static_cast<std::uint8_t>(sign.value >> 8);
            break;
        }
        }
    }
}

// A score part of `systems` systems on one page, two staves each (row n of
// the staff tables showing part n), stave 0 of system s holding signs[s];
// cursor 0 left at the score part.
struct PartScore {
    // Declared before the host, which is built from it; members are constructed in this order and
    // destroyed in the reverse one.
    TestScore score;
    TestScoreHost host{score};

    // The systems are dealt out evenly, so their number must be a multiple of `pages`. With four
    // systems on two pages, system 3 goes to page 3 / 2 = 1 as its system 3 % 2 = 1.
    explicit PartScore(const std::vector<std::vector<Sign>>& systems, int pages = 1)
        : score({1, pages, static_cast<int>(systems.size()) / pages, 2})
    {
        GiveStaffTables(score, 2);
        const int perPage = static_cast<int>(systems.size()) / pages;
        for (std::size_t s = 0; s < systems.size(); ++s) {
            // A fatal assertion cannot be used in a constructor, so a failed selection is only
            // reported and the writing goes on.
            EXPECT_TRUE(score.SelectStave(0, 0, static_cast<int>(s) / perPage,
                                          static_cast<int>(s) % perPage, 0));
            writeSigns(score.context, 0, systems[s]);
        }
        ResetCursor(score.context, 0);
        SelectScorePart(score.context, 0, 0);
    }
};

} // namespace

TEST(StaveScans, LookupsOverAScorePart)
{
    struct Row {
        const char* name;
        std::vector<std::vector<Sign>> systems;
        int (*lookup)(IScoreHost*);
        int expected;
    };
    // Barline n opens bar n, so what is in force at bar n is the last sign before barline n + 1.
    // With barlines 1 to 6 and a new key after barline 5, bar 4 still has key 1, bar 5 has -2, and
    // so does bar 9, which lies past the last barline.
    const Row rows[] = {
        {"3/4 before the first barline",
         {{clef(1), time(0x0403), chord(), bar(1)}},
         [](IScoreHost* s) { return GetFirstTimeSig(s, 0); },
         0x0403},
        {"no time signature is common time",
         {{clef(1), chord(), bar(1)}},
         [](IScoreHost* s) { return GetFirstTimeSig(s, 0); },
         0x0400},
        {"a time signature after the first stem is not found",
         {{chord(), time(0x0403), bar(1)}},
         [](IScoreHost* s) { return GetFirstTimeSig(s, 0); },
         0x0400},
        {"one after barline 1 is found",
         {{bar(1), time(0x0806), chord()}},
         [](IScoreHost* s) { return GetFirstTimeSig(s, 0); },
         0x0806},
        {"one after barline 2 is not",
         {{bar(2), time(0x0806), chord()}},
         [](IScoreHost* s) { return GetFirstTimeSig(s, 0); },
         0x0400},
        {"key at bar 1 is the one before barline 2",
         {{key(2), chord(), bar(1), chord(), key(-3), bar(2)}},
         [](IScoreHost* s) { return GetKeySigAtBar(s, 0, 1, 0); },
         -3},
        {"bar 0 counts as bar 1",
         {{key(2), chord(), bar(2), key(-3), chord(), bar(3)}},
         [](IScoreHost* s) { return GetKeySigAtBar(s, 0, 0, 0); },
         2},
        {"before a change at bar 5",
         {{key(1), bar(1), chord(), bar(2), chord(), bar(3)},
          {chord(), bar(4), chord(), bar(5), key(-2), chord(), bar(6)}},
         [](IScoreHost* s) { return GetKeySigAtBar(s, 0, 4, 0); },
         1},
        {"the change at bar 5",
         {{key(1), bar(1), chord(), bar(2), chord(), bar(3)},
          {chord(), bar(4), chord(), bar(5), key(-2), chord(), bar(6)}},
         [](IScoreHost* s) { return GetKeySigAtBar(s, 0, 5, 0); },
         -2},
        {"and after it",
         {{key(1), bar(1), chord(), bar(2), chord(), bar(3)},
          {chord(), bar(4), chord(), bar(5), key(-2), chord(), bar(6)}},
         [](IScoreHost* s) { return GetKeySigAtBar(s, 0, 9, 0); },
         -2},
        {"a part without a clef has clef 1",
         {{key(1), bar(1)}},
         [](IScoreHost* s) { return GetClefAtBar(s, 0, 3, 0); },
         1},
        {"the clef in force, its change bit dropped",
         {{clef(2), chord(), bar(1)}, {clef(3), chord(), bar(2)}},
         [](IScoreHost* s) { return GetClefAtBar(s, 0, 1, 0); },
         3},
        {"the part's first clef", {{chord()}, {clef(4), bar(2)}}, [](IScoreHost* s) {
             // The first system holds no clef, so the search has to go on into the second.
             return GetFirstClef(s, 0, 0);
         },
         4},
        {"the part's first key", {{chord()}, {key(-5), bar(2)}}, [](IScoreHost* s) {
             return GetFirstKeySig(s, 0, -1);
         },
         -5},
        {"a part no stave shows", {{key(3)}}, [](IScoreHost* s) {
             // The staff tables have rows for parts 0 and 1 only, so part 7 must give 0 and not
             // the key 3 of the stave that is there.
             return GetFirstKeySig(s, 0, 7);
         },
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PartScore part(row.systems);
        // Both marks start out zeroed because they are compared byte by byte: a field SaveCursor
        // left unset would otherwise differ by chance.
        CursorMark before{};
        SaveCursor(part.score.context, 0, before);
        EXPECT_EQ(row.lookup(&part.host), row.expected);
        CursorMark after{};
        SaveCursor(part.score.context, 0, after);
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the cursor is put back";
    }
}

TEST(StaveScans, CountsAndPagesOfScoreParts)
{
    // Two score parts of ten pages each, with two systems a page and three staves a system.
    TestScore score{{2, 10, 2, 3}};
    // The second score part shows only its first 5 pages (the other five
    // are named again before the score is freed).
    ResetCursor(score.context, 0);
    // Cursor 0 stays on the second score part for the rest of the test; the count asked for with
    // -1 below depends on that.
    SelectScorePart(score.context, 0, 1);
    ScorePart* second = score.context->m_aCursors[0].m_pScorePart;
    second->m_nPageCount = 5;
    EXPECT_EQ(CountScorePages(score.context), 15);
    // Pages are numbered through the whole score, and the result packs the score part above bit 16
    // and the page within it below. Page 12 is 12 - 10 = 2 in score part 1; page 9 is still in
    // part 0; page 15 is one past the last.
    EXPECT_EQ(GetScorePartOfPage(score.context, 12), (1 << 16) | 2);
    EXPECT_EQ(GetScorePartOfPage(score.context, 9), 9);
    EXPECT_EQ(GetScorePartOfPage(score.context, 15), -1);
    EXPECT_EQ(CountPartStaves(score.context, 0, 0), 10 * 2 * 3);
    EXPECT_EQ(CountPartStaves(score.context, 0, -1), 5 * 2 * 3) << "the cursor's score part";
    EXPECT_EQ(CountPartStaves(score.context, 0, 2), -1);
    EXPECT_EQ(CountScoreStaves(score.context, 0), 15 * 2 * 3);
    // The checks above do not end the test when they fail, so the full count is always put back
    // before the score is destroyed.
    second->m_nPageCount = 10;
}

TEST(StaveScans, ObjScanWalksAndRemembers)
{
    PartScore part({{clef(1), key(2), chord(), bar(1), chord(), key(-1), bar(-2), chord()}});
    ASSERT_TRUE(part.score.SelectStave(0, 0, 0, 0, 0));
    ObjScan scan(&part.host, 0);
    // This walk passes the first chord on its way to the barline, and the scan's members note what
    // it passed. They are checked at once, because later searches on the same scan move them.
    const int firstBar = scan.FindNext(0, "barl");
    ASSERT_GT(firstBar, 0);
    EXPECT_GT(scan.m_nChord, 0);
    EXPECT_GT(scan.m_nStem, scan.m_nChord);
    EXPECT_GT(scan.m_nNote, scan.m_nStem);
    EXPECT_EQ(scan.m_nBar, 1);
    EXPECT_EQ(scan.FindBarByNumber(2), scan.FindNext(firstBar, "barl")) << "by absolute value";
    EXPECT_EQ(scan.m_nBar, 2);
    // FindBar goes by the barline's x, not its number: writeSigns put bar -2 at 1002, and no
    // barline stands at 999.
    EXPECT_EQ(scan.FindBar(1002), scan.FindBarByNumber(2));
    EXPECT_EQ(scan.FindBar(999), -1);
    EXPECT_EQ(scan.GetStaveClef(), 1);
    // The stave's key is the first one written, although a key of -1 follows later;
    // GetKeySigBefore is the one that depends on the place asked about.
    EXPECT_EQ(scan.GetStaveKeySig(), 2);
    EXPECT_EQ(scan.GetKeySigBefore(scan.FindBarByNumber(2)), -1);
    EXPECT_EQ(scan.GetKeySigBefore(firstBar), 2);
    EXPECT_EQ(scan.FindChordBefore(firstBar), scan.FindNext(0, "vrte"));
    EXPECT_EQ(scan.FindNext(0, nullptr), scan.FindNext(0, "clef")) << "any tag";
    EXPECT_EQ(scan.FindNext(firstBar, "tmsg"), -1);
    EXPECT_EQ(scan.FindNext3(0, "bar?"), firstBar) << "three letters: the fourth is not read";
    EXPECT_EQ(scan.FindNext(0, "bar?"), -1);

    const int stem = scan.FindNext(0, "stem");
    // The box is copied out of the stream and is relative to the stave's rectangle, so the points
    // tried below add that rectangle's left and top.
    const SRect box = reinterpret_cast<const VovObject*>(GetObjectStream(part.score.context, 0) +
                                                         stem)
                          ->m_rcBox;
    const SRect* origin = GetStaveRect(part.score.context, 0);
    EXPECT_EQ(scan.FindStemAt(origin->left + box.right, origin->top + box.bottom), stem)
        << "edges included";
    EXPECT_EQ(scan.FindStemAt(origin->left + box.right + 1, origin->top + box.bottom), -1);
}

TEST(StaveScans, BarPositions)
{
    // Four systems on two pages: bars 1 to 3 and then -3, 4 on page 0; bars 5, 6 and then -7, 8 on
    // page 1.
    PartScore part({{bar(1), chord(), bar(2), chord(), bar(3)},
                    {bar(-3), chord(), bar(4)},
                    {chord(), bar(5), chord(), bar(6)},
                    {chord(), bar(-7), bar(8)}},
                   2);
    // BarPos takes its starting bar from where the cursor stands, here the second system of page
    // 0.
    ASSERT_TRUE(part.score.SelectStave(0, 0, 0, 1, 0));
    BarPos pos(&part.host, 0);
    EXPECT_EQ(pos.m_nBar, 3) << "the first barline of system 1, by its absolute value";
    EXPECT_EQ(pos.GetLastBar(-1, -1, 0), 3);
    EXPECT_EQ(pos.GetPageLastBar(0, 1), 8);
    EXPECT_EQ(pos.SetScorePart(-4), 8);

    // The result is the number of the bar found, which may be higher than the one asked for. From
    // system 1 on, 3 exists only as -3, so 4 is the first that fits; likewise 7 gives 8, and 9
    // lies past the end and gives -1.
    EXPECT_EQ(pos.FindBar(3, 0, 0, 1), 4) << "negative numbers are skipped";
    EXPECT_EQ(pos.m_nPage, 0);
    EXPECT_EQ(pos.m_nSystem, 1);
    EXPECT_EQ(pos.FindBar(7, 0, 0, 0), 8);
    EXPECT_EQ(pos.m_nPage, 1);
    EXPECT_EQ(pos.m_nSystem, 1);
    EXPECT_EQ(pos.FindBar(9, 0, 0, 0), -1);

    // A negative page must still select page 0, while the system is taken as set and the stave
    // becomes 0.
    pos.m_nPage = -2;
    pos.m_nSystem = 1;
    pos.Select();
    EXPECT_EQ(GetPageIndex(part.score.context, 0), 0);
    EXPECT_EQ(GetSystemIndex(part.score.context, 0), 1);
    EXPECT_EQ(GetStaveIndex(part.score.context, 0), 0);
}
