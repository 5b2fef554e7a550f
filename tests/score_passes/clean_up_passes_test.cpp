// The clean-up after recognition, each pass through the program's passes
// object on a score written for it.

#include "pass_score.h"
#include "score_passes/sign_overlap_pass.h"
#include "vovdoc/commands/recognition_cleanup.h"

namespace
{

int addCurve(StaveWriter& writer, int type, int id, std::vector<CurvePoint> points)
{
    SRect box = kEmptyUnionSRect;
    for (const CurvePoint& p : points) {
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y);
        box.bottom = std::max(box.bottom, p.y);
    }
    const int at = writer.Record(type, box);
    CurveRecord& curve = CurveView(writer.At(at));
    curve.m_wId = static_cast<std::uint16_t>(id);
    for (int n = 0; n < 4; ++n)
        curve.m_aPoints[n] = points[static_cast<std::size_t>(n)];
    return at;
}

std::vector<int> curveYs(const std::uint8_t* record)
{
    std::vector<int> ys;
    for (const CurvePoint& p : CurveView(record).m_aPoints)
        ys.push_back(p.y);
    return ys;
}

} // namespace

TEST(ChordRepairPass, LaysOutBoxlessChordsAndPutsTheStaveEndRightOfTheStaff)
{
    PassScore s;
    StaveWriter writer = s.Writer();
    const int chord = writer.Chord(300, {StemWithNotes({130})});
    const int stem = chord + static_cast<int>(sizeof(ChordRecord));
    RecordView<VovObject>(writer.At(stem)).m_rcBox = {};
    const int kept = writer.Chord(600, {StemWithNotes({132})});
    const SRect keptBox = RecordView<VovObject>(writer.At(kept)).m_rcBox;
    const int end = GetStaveHeader(s.store.context, kWriteCursor)->m_nLastObject;
    RecordView<VovObject>(writer.At(end)).m_rcBox = {40, 0, 42, 80};

    ScorePasses().RunPass(s.score, CleanUpPass::ChordRepair);

    const auto stems = s.Tagged("stem");
    ASSERT_EQ(stems.size(), 2u);
    EXPECT_FALSE(IsSRectEmpty(RecordView<VovObject>(stems[0].bytes).m_rcBox)) << "laid out again";
    EXPECT_EQ(BoxEdges(RecordView<VovObject>(s.Tagged("vrte")[1].bytes).m_rcBox), BoxEdges(keptBox))
        << "a chord with its boxes is left alone";
    // Staff 2000 wide and 80 high: the end goes to 2080.
    EXPECT_EQ(BoxEdges(RecordView<VovObject>(s.Tagged("send")[0].bytes).m_rcBox),
              (std::vector<int>{2080, 0, 2081, 80}));
}

TEST(SignOverlapPass, DeletesChordsOverSignsUpToThirtyTwo)
{
    PassScore s;
    StaveWriter writer = s.Writer();
    // A clef at the stave's start guards the staff's whole height round it;
    // a time signature later guards only its own box.
    writer.Record(OT_CLEF, {10, -5, 40, 85});
    writer.Chord(20, {StemWithNotes({150})}); // above the staff, beside the clef
    writer.Chord(300, {StemWithNotes({130})});
    writer.Record(OT_TMSG, {500, 0, 530, 80});
    for (int n = 0; n < 40; ++n)
        writer.Chord(505, {StemWithNotes({130})});
    writer.Chord(700, {StemWithNotes({130})});

    ScorePasses().RunPass(s.score, CleanUpPass::SignOverlap);

    std::vector<int> left;
    for (const auto& chord : s.Tagged("vrte"))
        left.push_back(RecordView<VovObject>(chord.bytes).m_rcBox.left);
    // The chord by the clef and the first 31 over the time signature go:
    // 32 deletions in all.
    std::vector<int> expected = {300};
    expected.insert(expected.end(), 9, 505);
    expected.push_back(700);
    EXPECT_EQ(left, expected);
    EXPECT_EQ(kMostOverlapDeletions, 32);
}

TEST(SignOverlapPass, ConvertsTheMeasureOfEachDeletedChordAgain)
{
    PassScore s;
    StaveWriter writer = s.Writer();
    writer.Record(OT_CLEF, {10, -5, 40, 85});
    const int byClef = writer.Chord(20, {StemWithNotes({150})});
    const int kept = writer.Chord(300, {StemWithNotes({130})});
    writer.Record(OT_TMSG, {500, 0, 530, 80});
    const int overTime = writer.Chord(505, {StemWithNotes({130})});
    writer.Chord(700, {StemWithNotes({130})});

    ScorePasses().RunPass(s.score, CleanUpPass::SignOverlap);

    // The MIDI image was made before the clean-up: left as it was, the
    // chords after a deleted one would keep onsets that counted it. Each
    // measure is converted where its chord stood when it went (the later
    // chord's place moved up by the size of the first).
    const int firstSize = kept - byClef;
    EXPECT_EQ(s.midi.m_aRefreshedMeasures,
              (std::vector<std::pair<int, int>>{{0, -byClef}, {0, -(overTime - firstSize)}}));
}

TEST(SystemEndSlurPass, ASlurIntoTheNextPageBecomesTies)
{
    constexpr int kNone = -1;
    struct Row {
        const char* szName;
        int nSlurStart;  // x of the slur's start point
        bool bPartner;   // the next page starts with notes to tie to
        int nTiedPosition; // the note the tie starts on, kNone: no tie
    };
    // The page's last system: a chord at 1700 on position 128, the slur,
    // a chord at 1800 on position 130, the slur's end.
    const Row rows[] = {
        {"starting at the last chord: that chord is tied", 1810, true, 130},
        // The slur's record comes before the last chord, but it starts on
        // the chord before it: the ties start 10 units left of the slur's
        // start, not at the chord after the slur's record.
        {"starting at the chord before it: that chord is tied", 1712, true, 128},
        // A tie that cannot be made leaves the slur as it was (removed
        // first, it would have been lost).
        {"no note to tie to: the slur stays", 1810, false, kNone}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        PassScore s(ScoreShape{1, 2, 1, 1});
        StaveWriter last = s.Writer(0, 0, 0);
        const std::int16_t x0 = static_cast<std::int16_t>(row.nSlurStart);
        const std::vector<CurvePoint> curve = {
            {x0, 20}, {static_cast<std::int16_t>(x0 + 40), 5}, {1900, 5}, {1990, 20}};
        last.Chord(1700, {StemWithNotes({128})});
        addCurve(last, OT_SLUR, 9, curve);
        last.Chord(1800, {StemWithNotes({130})});
        addCurve(last, OT_SLUR_END, 9, curve);
        StaveWriter next = s.Writer(1, 0, 0);
        if (row.bPartner)
            next.Chord(200, {StemWithNotes({128, 130})});
        else
            next.Chord(200, {StemWithNotes({})});

        ScorePasses().RunPass(s.score, CleanUpPass::SystemEndSlur);

        const bool tied = row.nTiedPosition != kNone;
        EXPECT_EQ(s.Tagged("slur").size(), tied ? 0u : 1u);
        EXPECT_EQ(s.Tagged("slu-").size(), tied ? 0u : 1u);
        EXPECT_EQ(s.Tagged("tieb").size(), tied ? 1u : 0u);
        EXPECT_EQ(s.Tagged("tie-", 1, 0, 0).size(), tied ? 1u : 0u);
        // The tie's start record follows the note it starts on.
        int tiedPosition = kNone;
        int position = kNone;
        for (const auto& record : s.Records(0, 0, 0)) {
            if (record.tag == "not~")
                position = NoteView(record.bytes).m_bPosition;
            else if (record.tag == "tieb")
                tiedPosition = position;
        }
        EXPECT_EQ(tiedPosition, row.nTiedPosition);
    }
}

TEST(SystemEndSlurPass, ASlurOverTheFirstChordAloneGoes)
{
    PassScore s(ScoreShape{1, 2, 3, 1});
    StaveWriter first = s.Writer(1, 0, 0);
    addCurve(first, OT_SLUR, 4, {{100, 20}, {110, 5}, {130, 5}, {140, 20}});
    first.Chord(120, {StemWithNotes({130})});
    addCurve(first, OT_SLUR_END, 4, {{100, 20}, {110, 5}, {130, 5}, {140, 20}});
    first.Chord(400, {StemWithNotes({130})});
    // A middle system of a page before the last is not read at all.
    StaveWriter middle = s.Writer(0, 1, 0);
    addCurve(middle, OT_SLUR, 5, {{100, 20}, {110, 5}, {130, 5}, {140, 20}});
    middle.Chord(120, {StemWithNotes({130})});
    addCurve(middle, OT_SLUR_END, 5, {{100, 20}, {110, 5}, {130, 5}, {140, 20}});

    ScorePasses().RunPass(s.score, CleanUpPass::SystemEndSlur);

    EXPECT_TRUE(s.Tagged("slur", 1, 0, 0).empty());
    EXPECT_TRUE(s.Tagged("slu-", 1, 0, 0).empty());
    EXPECT_EQ(s.Tagged("slur", 0, 1, 0).size(), 1u);
}

TEST(SlurBeamPass, ASlurAboveIsLiftedClearOfTheBeam)
{
    struct Row {
        const char* szName;
        std::vector<CurvePoint> points;
        std::vector<int> ys; // after the pass
    };
    const Row rows[] = {
        // Above its ends (y 40): the middle points at 30 lie 10 under the
        // beam's top (20): everything moves up 10.
        {"above the notes", {{100, 40}, {130, 30}, {170, 30}, {200, 40}}, {30, 20, 20, 30}},
        // Bowing below the notes it stays.
        {"below the notes", {{100, 25}, {130, 34}, {170, 34}, {200, 25}}, {25, 34, 34, 25}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        PassScore s;
        StaveWriter writer = s.Writer();
        writer.Record(OT_BEAM, {120, 20, 180, 35});
        addCurve(writer, OT_SLUR, 3, row.points);
        addCurve(writer, OT_SLUR_END, 3, row.points);

        ScorePasses().RunPass(s.score, CleanUpPass::SlurBeam);

        const auto slur = s.Tagged("slur")[0];
        const auto end = s.Tagged("slu-")[0];
        EXPECT_EQ(curveYs(slur.bytes), row.ys);
        EXPECT_EQ(curveYs(end.bytes), row.ys);
        EXPECT_EQ(BoxEdges(RecordView<VovObject>(end.bytes).m_rcBox),
                  BoxEdges(RecordView<VovObject>(slur.bytes).m_rcBox));
    }
}

TEST(UnisonAccidentalPass, TheSecondVoicesAccidentalMovesToTheFirst)
{
    struct Row {
        const char* szName;
        std::uint8_t secondDirection;
        int nSecondPosition;
        std::uint8_t firstAccidental; // after the pass
        std::uint8_t secondAccidental;
    };
    const Row rows[] = {
        {"voices apart on one note", kStemDown, 130, 0x80 | 0x02, 0x01},
        {"both stems up", kStemUp, 130, 0x02, 0x80 | 0x01},
        {"different notes", kStemDown, 129, 0x02, 0x80 | 0x01},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        PassScore s;
        StaveWriter writer = s.Writer();
        writer.Chord(300, {StemWithNotes({130}, 0, kStemUp),
                           StemWithNotes({row.nSecondPosition}, 1, row.secondDirection)});
        auto notes = s.Tagged("not~");
        ASSERT_EQ(notes.size(), 2u);
        NoteView(notes[0].bytes).m_bAccidental = 0x02;
        NoteView(notes[1].bytes).m_bAccidental = 0x80 | 0x01;
        NoteView(notes[1].bytes).m_wKept = 77;

        ScorePasses().RunPass(s.score, CleanUpPass::UnisonAccidental);

        notes = s.Tagged("not~");
        EXPECT_EQ(NoteView(notes[0].bytes).m_bAccidental, row.firstAccidental);
        EXPECT_EQ(NoteView(notes[1].bytes).m_bAccidental, row.secondAccidental);
        const bool moved = row.firstAccidental != 0x02;
        EXPECT_EQ(NoteView(notes[0].bytes).m_wKept, moved ? 77 : 0);
        EXPECT_EQ(NoteView(notes[1].bytes).m_wKept, moved ? 0 : 77);
    }
}
