// Unifying clefs and time signatures over several systems, and whole rests
// in empty measures, on scores of systems of staves 400 wide and 40 high.

#include "editops/signature_unify.h"
#include "store/note_layout_fixture.h"
#include "store/object_stream.h"
#include "store/page_resolution.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Systems of staves at page x 100..500, stave i of a system at y 200 + 100 i,
// each stream its begin record 40 high and its end at 399; a treble clef at
// 5..25 where asked.
struct UnifyScore {
    TestScore score;
    TestScoreHost host{score};
    HostLookupScope lookup{host, score.context};
    std::int16_t savedResUnit = g_nResUnit;
    RecordingMidiLink link;

    UnifyScore(int pages, int systems, int staves, bool clefs) : score({1, pages, systems, staves})
    {
        g_nResUnit = 4;
        GiveStaffTables(score, staves);
        for (int p = 0; p < pages; ++p)
            for (int s = 0; s < systems; ++s)
                for (int t = 0; t < staves; ++t) {
                    Select(p, s, t);
                    score.context->m_aCursors[0].m_pSystem->m_StaffTable =
                        score.context->m_aCursors[0].m_pScorePart->m_Master;
                    score.context->m_aCursors[0].m_pSystem->m_rcSystem = {
                        100, 180, 500, static_cast<std::int16_t>(260 + 100 * staves)};
                    const auto top = static_cast<std::int16_t>(200 + 100 * t);
                    GetStaveHeader(score.context, 0)->m_rcStaff = {100, top, 500,
                                                                   static_cast<std::int16_t>(top + 40)};
                    object(0)->m_rcBox = {-9, 0, -8, 40};
                    object(18)->m_rcBox = {399, 0, 400, 40};
                    object(18)->m_nAnchorDx = 0;
                    if (clefs)
                        Writer().At(Writer().Record(OT_CLEF, {5, 0, 25, 40}))[16] = 1;
                }
        Select(0, 0, 0);
    }
    ~UnifyScore() { g_nResUnit = savedResUnit; }

    void Select(int page, int system, int stave)
    {
        EXPECT_TRUE(score.SelectStave(0, 0, page, system, stave));
    }
    StaveWriter Writer() { return StaveWriter(score.context, 0); }
    VovObject* object(int offset)
    {
        return reinterpret_cast<VovObject*>(GetObjectStream(score.context, 0) + offset);
    }
    // "tag:byte" of every record between the stream's edges of a stave;
    // byte 16 for clefs, numerator/denominator for time signatures.
    std::string Records(int page, int system, int stave)
    {
        ScoreCursor& c = score.context->m_aCursors[2];
        EXPECT_TRUE(score.SelectStave(2, 0, page, system, stave));
        const StaveHeader* header = StaveHeaderOf(c.m_pStave);
        const std::uint8_t* stream = StaveStreamOf(c.m_pStave);
        std::string out;
        for (int at = stream[4]; at < header->m_nLastObject; at += stream[at + 4]) {
            out += std::string(reinterpret_cast<const char*>(stream + at), 4);
            if (HasTag(stream + at, "clef"))
                out += ":" + std::to_string(stream[at + 16]);
            if (HasTag(stream + at, "kysg"))
                out += ":" + std::to_string(stream[at + 20]) + "/" + std::to_string(stream[at + 21]);
            if (HasTag(stream + at, "tmsg"))
                out += ":" + std::to_string(stream[at + 18]) + "/" + std::to_string(stream[at + 19]);
            out += " ";
        }
        return out;
    }
    int TimeSignatureAt(int x, int numerator, int denominator)
    {
        const int offset = Writer().Record(OT_TMSG, {static_cast<std::int16_t>(x), 0,
                                                     static_cast<std::int16_t>(x + 10), 40});
        Writer().At(offset)[18] = static_cast<std::uint8_t>(numerator);
        Writer().At(offset)[19] = static_cast<std::uint8_t>(denominator);
        return offset;
    }
};

TEST(SignatureUnify, StavesWithoutClefsGetTreblesInEverySystem)
{
    UnifyScore s(1, 3, 2, false);
    EXPECT_EQ(UnifyClefs(s.score.context, 1), 0);
    for (int system = 0; system < 3; ++system)
        for (int stave = 0; stave < 2; ++stave)
            EXPECT_EQ(s.Records(0, system, stave), "clef:1 ") << system << "/" << stave;
}

TEST(SignatureUnify, ClefsFromTheCurrentSystemLeaveEarlierSystemsAlone)
{
    struct Row {
        const char* name;
        int fromStart;
        std::vector<std::string> expected; // stave 0 of systems 0..2
    };
    const std::vector<Row> rows = {
        {"FromTheStartChangesStay",
         1,
         {"clef:2 clef:129 ", "clef:1 clef:130 ", "clef:2 "}},
        {"FromSystemOneChangesGo", 0, {"clef:2 clef:129 ", "clef:1 ", "clef:1 "}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UnifyScore s(1, 3, 1, true);
        // System 0 opens with a bass clef and changes to treble; system 1
        // opens with treble and changes to bass; system 2 opens with treble.
        s.Select(0, 0, 0);
        GetObjectStream(s.score.context, 0)[18 + 16] = 2;
        s.Writer().At(s.Writer().Record(OT_CLEF, {200, 0, 220, 40}))[16] = 0x81;
        s.Select(0, 1, 0);
        s.Writer().At(s.Writer().Record(OT_CLEF, {200, 0, 220, 40}))[16] = 0x82;
        s.Select(0, 1, 0);
        EXPECT_EQ(UnifyClefs(s.score.context, row.fromStart), 0);
        for (int system = 0; system < 3; ++system)
            EXPECT_EQ(s.Records(0, system, 0), row.expected[static_cast<std::size_t>(system)])
                << "system " << system;
        EXPECT_EQ(GetSystemIndex(s.score.context, 0), 1) << "cursor 0 is put back";
    }
}

TEST(SignatureUnify, AStaffOfAPartPastTheTableIsPassedOver)
{
    UnifyScore s(1, 1, 2, false);
    s.Select(0, 0, 0);
    GetStaffTable(s.score.context, 0)->m_aEntries[1].m_bPart = 77;
    EXPECT_EQ(UnifyClefs(s.score.context, 1), 0);
    EXPECT_EQ(s.Records(0, 0, 0), "clef:1 ");
    EXPECT_EQ(s.Records(0, 0, 1), "");
}

TEST(SignatureUnify, RefusedWithoutAScorePartOrSystem)
{
    UnifyScore s(1, 1, 1, true);
    ResetCursor(s.score.context, 0);
    EXPECT_EQ(UnifyClefs(s.score.context, 1), -1);
    EXPECT_EQ(UnifyTimeSignatures(s.score.context, 0), -1);
    SelectScorePart(s.score.context, 0, 0);
    EXPECT_EQ(UnifyClefs(s.score.context, 0), -1);
    EXPECT_EQ(InsertEmptyRests(s.score.context, 0, [](ScoreContext*, SPoint) { return 0; }), -1);
}

TEST(SignatureUnify, WithoutATimeSignatureCommonTimeOpensTheFirstSystemOnly)
{
    UnifyScore s(1, 2, 2, true);
    EXPECT_EQ(UnifyTimeSignatures(s.score.context, 0), 0);
    EXPECT_EQ(s.Records(0, 0, 0), "clef:1 tmsg:0/4 ");
    EXPECT_EQ(s.Records(0, 0, 1), "clef:1 tmsg:0/4 ");
    EXPECT_EQ(s.Records(0, 1, 0), "clef:1 ");
}

TEST(SignatureUnify, ACourtesyTimeSignatureMovesToTheNextSystem)
{
    UnifyScore s(1, 2, 2, true);
    for (int t = 0; t < 2; ++t) {
        s.Select(0, 0, t);
        s.TimeSignatureAt(40, 4, 4);
        s.Writer().Barline(200);
        s.Writer().Barline(370);
        s.TimeSignatureAt(380, 3, 4);
    }
    EXPECT_EQ(UnifyTimeSignatures(s.score.context, 0), 0);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(s.Records(0, 0, t), "clef:1 tmsg:4/4 barl barl ") << t;
        EXPECT_EQ(s.Records(0, 1, t), "clef:1 tmsg:3/4 ") << t;
    }
}

// A time change in every measure of the first stave, none in the second,
// and a courtesy signature at the end: each change reaches every stave once
// and the pass ends.
TEST(SignatureUnify, ChangesInEveryMeasureReachEveryStaveAndThePassEnds)
{
    UnifyScore s(1, 2, 2, true);
    s.Select(0, 0, 0);
    s.TimeSignatureAt(40, 4, 4);
    for (int m = 1; m <= 4; ++m) {
        s.Writer().Barline(130 + 50 * m);
        s.TimeSignatureAt(140 + 50 * m, m + 1, 4);
    }
    s.Writer().Barline(370);
    s.TimeSignatureAt(380, 6, 8);
    s.Select(0, 0, 1);
    s.TimeSignatureAt(40, 4, 4);
    for (int m = 1; m <= 4; ++m)
        s.Writer().Barline(130 + 50 * m);
    s.Writer().Barline(370);
    EXPECT_EQ(UnifyTimeSignatures(s.score.context, 0), 0);
    const std::string first = "clef:1 tmsg:4/4 barl tmsg:2/4 barl tmsg:3/4 barl tmsg:4/4 barl "
                              "tmsg:5/4 barl ";
    EXPECT_EQ(s.Records(0, 0, 0), first);
    EXPECT_EQ(s.Records(0, 0, 1), first);
    EXPECT_EQ(s.Records(0, 1, 1), "clef:1 tmsg:6/8 ");
}

TEST(SignatureUnify, TheFirstSystemsKeysOpenEveryLaterSystem)
{
    UnifyScore s(1, 2, 2, true);
    for (int t = 0; t < 2; ++t) {
        s.Select(0, 0, t);
        const int key = s.Writer().Record(OT_KYSG, {30, 0, 50, 40});
        s.Writer().At(key)[20] = 16;
        s.Writer().At(key)[21] = static_cast<std::uint8_t>(2 + t);
    }
    EXPECT_EQ(UnifyKeySignatures(s.score.context, 1), 0);
    EXPECT_EQ(s.Records(0, 1, 0), "clef:1 kysg:16/2 ");
    EXPECT_EQ(s.Records(0, 1, 1), "clef:1 kysg:16/3 ") << "each part its own key";
}

// Topmost mode: the first stave changes key in every measure and announces
// the next system's key at its end; every change reaches every stave once
// and the pass ends.
TEST(SignatureUnify, KeyChangesOfTheTopStaffReachEveryStaveAndThePassEnds)
{
    UnifyScore s(1, 2, 2, true);
    for (int t = 0; t < 2; ++t) {
        s.Select(0, 0, t);
        for (int m = 1; m <= 4; ++m) {
            s.Writer().Barline(70 * m);
            if (t == 0) {
                const int key = s.Writer().Record(
                    OT_KYSG, {static_cast<std::int16_t>(70 * m + 8), 0,
                              static_cast<std::int16_t>(70 * m + 28), 40});
                s.Writer().At(key)[20] = 16;
                s.Writer().At(key)[21] = static_cast<std::uint8_t>(m);
            }
        }
        s.Writer().Barline(370);
        if (t == 0) {
            const int courtesy = s.Writer().Record(OT_KYSG, {375, 0, 395, 40});
            s.Writer().At(courtesy)[20] = 1;
            s.Writer().At(courtesy)[21] = 3;
        }
    }
    EXPECT_EQ(UnifyKeySignatures(s.score.context, 0), 0);
    const std::string keys = "clef:1 barl kysg:16/1 barl kysg:16/2 barl kysg:16/3 barl "
                             "kysg:16/4 barl kysg:1/3 ";
    EXPECT_EQ(s.Records(0, 0, 0), keys);
    EXPECT_EQ(s.Records(0, 0, 1), keys);
    EXPECT_EQ(s.Records(0, 1, 0), "clef:1 kysg:1/3 ");
    EXPECT_EQ(s.Records(0, 1, 1), "clef:1 kysg:1/3 ");
}

TEST(SignatureUnify, EmptyMeasuresWiderThanTheStaveGetOneWholeRest)
{
    UnifyScore s(1, 2, 1, true);
    for (int system = 0; system < 2; ++system) {
        s.Select(0, system, 0);
        s.Writer().Barline(60);  // after the clef: too close to the clef
        s.Writer().Barline(160); // an empty measure 98 wide
        s.Writer().Chord(200, {StemPlan{}});
        s.Writer().Barline(260); // a measure with a chord
        s.Writer().Barline(290); // 28 wide: narrower than the stave
    }
    s.Select(0, 1, 0);
    std::vector<SPoint> points;
    EXPECT_EQ(InsertEmptyRests(s.score.context, 0,
                               [&points](ScoreContext*, SPoint page) {
                                   points.push_back(page);
                                   return 0;
                               }),
              0);
    // Between the barlines' edges 62 and 160: (160 + 62) / 2 - 98 / 8 + 100.
    ASSERT_EQ(points.size(), 1u) << "the second system only";
    EXPECT_EQ(points[0].x, 111 - 12 + 100);
    EXPECT_EQ(points[0].y, 220);
    points.clear();
    EXPECT_EQ(InsertEmptyRests(s.score.context, 1,
                               [&points](ScoreContext*, SPoint page) {
                                   points.push_back(page);
                                   return points.size() == 1 ? -2 : 0;
                               }),
              0);
    EXPECT_EQ(points.size(), 2u) << "one a system; a full chord ends its stave";
}

// A measure whose notes are drawn on it by the chords of the stave above
// (heads drawn below their own stave) or below (drawn above) holds notes:
// it gets no whole rest. A measure of the upper stave holding only the
// chord itself holds it all the same.
TEST(SignatureUnify, AMeasureHoldingHeadsOfANeighboursChordGetsNoWholeRest)
{
    struct Row {
        const char* name;
        int chordStave;
        std::uint8_t placement;
        std::vector<int> restStaves; // staves that get a rest in the measure
    };
    const Row rows[] = {
        {"heads drawn on the stave below", 0, 0x10, {2}},
        {"heads drawn on the stave above", 2, 0x20, {0}},
        {"heads on their own stave", 0, 0, {1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UnifyScore s(1, 1, 3, true);
        for (int t = 0; t < 3; ++t) {
            s.Select(0, 0, t);
            s.Writer().Barline(60);
            if (t == row.chordStave) {
                StemPlan stem;
                stem.notes = {NotePlan{132, row.placement}};
                s.Writer().Chord(110, {stem});
            }
            s.Writer().Barline(160);
        }
        s.Select(0, 0, 0);
        std::vector<int> staves;
        EXPECT_EQ(InsertEmptyRests(s.score.context, 0,
                                   [&staves](ScoreContext* context, SPoint) {
                                       staves.push_back(GetStaveIndex(context, 0));
                                       return 0;
                                   }),
                  0);
        EXPECT_EQ(staves, row.restStaves);
    }
}

} // namespace
