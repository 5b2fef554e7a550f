// The transposition engine run over a score: the measure range with its
// keys and clefs, chord symbols, the failure flag, stems turned by their
// notes, and Cancel through the progress display.

#include "editops/clef_edits.h"
#include "layout/tie_notes.h"
#include "store/stem_walks.h"
#include "pass_score.h"
#include "platform/progress.h"
#include "score_passes/tie_check_pass.h"
#include "transposition/paste_respelling.h"
#include "transposition/transpose_job.h"

namespace
{

// Staff positions in the treble clef.
constexpr int kC4 = 126;
constexpr int kE4 = 128;
constexpr int kF4 = 129;
// Positions count staff steps, not semitones: B4 is six steps above C4, 126 + 6 = 132, and lies on
// the middle line. Sharps and flats are kept apart, in the note's accidental.
constexpr int kB4 = 132;

// A note chord at x with one head.
void note(StaveWriter& writer, int x, int position, std::uint8_t accidental = 0)
{
    const int chord = writer.Chord(x, {StemWithNotes({position})});
    // The writer returns the chord's offset, and the head comes some records later. The walk steps
    // by record size until it meets the note, so the chord must have a head or the loop has
    // nothing to stop at.
    int at = chord;
    while (!HasTag(writer.At(at), "not~"))
        at += RecordSizeOf(writer.At(at));
    NoteView(writer.At(at)).m_bAccidental = accidental;
}

// The number is that of the measure the line opens: a barline at 200 numbered 2 puts a note at 300
// in measure 2. The range tests depend on this.
void barline(StaveWriter& writer, int x, int measure)
{
    const int at = writer.Barline(x);
    BarlineView(writer.At(at)).m_nMeasure = static_cast<std::int16_t>(measure);
}

// A key is a signed count, negative for flats. The record keeps the sign in its kind and the size
// in its count: -3 is stored as kind 1, count 3, and 2 as kind 16, count 2. A count of 0 takes the
// kind of the sharps.
void key(StaveWriter& writer, int x, int count)
{
    const int at = writer.Record(OT_KYSG, {static_cast<std::int16_t>(x), 0,
                                           static_cast<std::int16_t>(x + 20), 80});
    KeySignatureRecord& record = KeySignatureView(writer.At(at));
    record.m_bKind = count < 0 ? 1 : 16;
    record.m_bCount = static_cast<std::uint8_t>(std::abs(count));
}

// Notes as (position, accidental), keys as counts, clefs as codes, in order.
struct StaveView {
    std::vector<std::pair<int, int>> notes;
    std::vector<int> keys;
    std::vector<int> clefs;
};

// Each list keeps the order of the stream, but the order between the lists is lost: a key's place
// among the notes does not show in the result. Keys come back as the signed counts that the key
// helper takes.
StaveView viewOf(PassScore& s, int system = 0, int stave = 0)
{
    StaveView view;
    for (const auto& record : s.Records(0, system, stave)) {
        if (record.tag == "not~")
            view.notes.emplace_back(NoteView(record.bytes).m_bPosition,
                                    NoteView(record.bytes).m_bAccidental);
        else if (record.tag == "kysg")
            view.keys.push_back(KeyOfSignature(KeySignatureView(record.bytes).m_bKind,
                                               KeySignatureView(record.bytes).m_bCount));
        else if (record.tag == "clef")
            view.clefs.push_back(ClefView(record.bytes).m_bClef & 0x7F);
    }
    return view;
}

// Sets the two keys as signed counts. The tests pass the difference between them to Run as well,
// so both must agree: from -1 to 1 goes with Run(2).
TransposeJobSettings byKey(int from, int to)
{
    TransposeJobSettings settings;
    settings.nType = kTransposeKey;
    settings.nCurrentKey = from;
    settings.nTargetKey = to;
    return settings;
}

// Cancels at the first moment the display lets the interface run.
struct CancellingProgress : platform::IProgressWindow {
    // Installs itself and keeps the display it replaces, which the destructor puts back. It must
    // therefore stay alive while the job runs, and leaving the scope keeps it from cancelling
    // later tests.
    CancellingProgress() : m_pPrevious(platform::SetProgressWindow(this)) {}
    ~CancellingProgress() override { platform::SetProgressWindow(m_pPrevious); }
    void Open(bool cancel) override { opened = cancel; }
    void Close() override {}
    void ShowMessage(const std::string&) override {}
    void ShowBar(int, int, int) override {}
    void Pump() override { platform::ProgressCancel(); }
    bool opened = false;
    platform::IProgressWindow* m_pPrevious;
};

} // namespace

TEST(TransposeRun, FromCToDUpMovesEveryNoteASecondWithTheNewKey)
{
    PassScore s;
    StaveWriter writer = s.Writer();
    writer.Record(OT_CLEF, {10, 0, 30, 80});
    ClefView(writer.At(s.Tagged("clef")[0].nOffset)).m_bClef = kTrebleClef;
    note(writer, 100, kF4);
    note(writer, 200, kE4);
    note(writer, 300, kB4);
    note(writer, 400, kF4, 0x80); // F sharp: G sharp, printed
    barline(writer, 500, 2);
    note(writer, 600, kF4); // a new measure: the sharp is over

    TransposeJob job(s.score, byKey(0, 2));
    EXPECT_EQ(job.Run(2, kUp, false), 1);
    EXPECT_FALSE(job.Failed());
    const StaveView view = viewOf(s);
    // Each head rises one step. E4 and B4 become F sharp and C sharp without a sign, because the
    // new signature supplies both. G sharp is not in D major, so it keeps its printed sharp, and
    // the G after the barline is plain.
    EXPECT_EQ(view.notes, (std::vector<std::pair<int, int>>{
                              {kF4 + 1, 0}, {kF4, 0}, {kB4 + 1, 0}, {kF4 + 1, 0x80}, {kF4 + 1, 0}}));
    EXPECT_EQ(view.keys, (std::vector<int>{2})) << "D major inserted after the clef";
}

TEST(TransposeRun, AMeasureRangeGetsItsKeyAndTheOldKeyComesBackAfterIt)
{
    PassScore s;
    StaveWriter writer = s.Writer();
    writer.Record(OT_CLEF, {10, 0, 30, 80});
    ClefView(writer.At(s.Tagged("clef")[0].nOffset)).m_bClef = kTrebleClef;
    key(writer, 40, -1); // F major
    note(writer, 100, kC4);
    barline(writer, 200, 2);
    note(writer, 300, kF4);
    barline(writer, 400, 3);
    note(writer, 500, kB4);
    barline(writer, 600, 4);
    note(writer, 700, kE4);

    TransposeJobSettings settings = byKey(-1, 1);
    // Both ends belong to the range, so 2 to 2 means one whole measure.
    settings.nFirstMeasure = 2;
    settings.nLastMeasure = 2;
    TransposeJob job(s.score, settings);
    job.Run(2, kUp, false);
    const StaveView view = viewOf(s);
    // F major to G major: only measure 2's F moves, to G.
    EXPECT_EQ(view.notes, (std::vector<std::pair<int, int>>{
                              {kC4, 0}, {kF4 + 1, 0}, {kB4, 0}, {kE4, 0}}));
    // The original signature stays, G major is added for measure 2, and F major is restored for
    // the measures after it.
    EXPECT_EQ(view.keys, (std::vector<int>{-1, 1, -1}));
}

TEST(TransposeRun, AClefRangeGetsItsClefAndTheOldOneBack)
{
    PassScore s;
    StaveWriter writer = s.Writer();
    writer.Record(OT_CLEF, {10, 0, 30, 80});
    ClefView(writer.At(s.Tagged("clef")[0].nOffset)).m_bClef = kTrebleClef;
    note(writer, 100, kB4);
    barline(writer, 200, 2);
    note(writer, 300, kB4);
    barline(writer, 400, 3);
    note(writer, 500, kB4);

    TransposeJobSettings settings;
    settings.nType = kTransposeClef;
    settings.nCurrentClef = kTrebleClef;
    settings.nFirstMeasure = 2;
    settings.nLastMeasure = 2;
    TransposeJob job(s.score, settings);
    // For a clef change the first argument is the target clef's code rather than a difference
    // between keys.
    job.Run(kBassClef, 0, false);
    const StaveView view = viewOf(s);
    // The same sound in the bass clef stands 12 steps higher.
    EXPECT_EQ(view.notes, (std::vector<std::pair<int, int>>{{kB4, 0}, {kB4 + 12, 0}, {kB4, 0}}));
    EXPECT_EQ(view.clefs, (std::vector<int>{kTrebleClef, kBassClef, kTrebleClef}));
}

TEST(TransposeRun, KeysPastSevenFlatsFailAndPastSevenSharpsTurnToFlats)
{
    struct Row {
        int nFrom;
        int nA;
        int nWritten;
        bool bFailed;
    };
    // The sums are -9, 8 and 9 signs. Past seven sharps the key is respelled twelve signs lower: 8
    // - 12 = -4 and 9 - 12 = -3. The sum of -9 is reported as a failure and the signature is
    // written at the limit of seven flats.
    const Row rows[] = {{-6, -3, -7, true}, {7, 1, -4, false}, {7, 2, -3, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nFrom + row.nA);
        PassScore s;
        StaveWriter writer = s.Writer();
        writer.Record(OT_CLEF, {10, 0, 30, 80});
        ClefView(writer.At(s.Tagged("clef")[0].nOffset)).m_bClef = kTrebleClef;
        key(writer, 40, row.nFrom);
        note(writer, 200, kC4);
        TransposeJob job(s.score, byKey(row.nFrom, row.nFrom + row.nA));
        job.Run(row.nA, kUp, false);
        EXPECT_EQ(job.Failed(), row.bFailed);
        // A single entry, since the signature already in the stave is changed where it stands. In
        // a stave without one, as in the first test, the job inserts it.
        EXPECT_EQ(viewOf(s).keys, (std::vector<int>{row.nWritten}));
    }
}

TEST(TransposeRun, ChordSymbolsTakeTheNewRootAndBass)
{
    PassScore s;
    StaveWriter writer = s.Writer();
    const int at = writer.Record(OT_GUCH, {100, -60, 140, -20});
    GuitarChord& chord = RecordView<ChordDiagramRecord>(writer.At(at)).m_Chord;
    // Letters are numbered from C as 1, so D is 2, G is 5 and B is 7; the flat is a separate bit,
    // 0x80. From C to three flats is a minor third up, which takes G to B flat and B to D.
    chord.m_bRoot = 5; // G
    chord.m_bBass = 7; // B
    TransposeJobSettings settings = byKey(0, -3);
    settings.bTransposeSymbols = true;
    TransposeJob job(s.score, settings);
    job.Run(-3, kUp, false);
    const GuitarChord& after = RecordView<ChordDiagramRecord>(s.Tagged("guch")[0].bytes).m_Chord;
    EXPECT_EQ(after.m_bRoot, 7 | 0x80) << "B flat";
    EXPECT_EQ(after.m_bBass, 2) << "D";
}

TEST(TransposeRun, StemsPointByTheAveragePositionOfTheirNotes)
{
    PassScore s;
    StaveWriter writer = s.Writer();
    writer.Chord(100, {StemWithNotes({kE4}, 0, kStemUp)});
    writer.Chord(200, {StemWithNotes({kB4 - 1}, 0, kStemUp)});
    TransposeJobSettings settings;
    settings.nType = kTransposePitch;
    settings.bAdjustStems = true;
    TransposeJob job(s.score, settings);
    // For a pitch change the first argument counts semitones, and 5 of them move a head three
    // steps. The first goes from 128 to 131, still under the middle line at 132, so its stem stays
    // up. The second goes from 131 to 134, above the line, so its stem turns down.
    job.Run(5, kUp, false); // a fourth up: A4 and E5
    std::vector<int> shapes;
    for (const auto& stem : s.Tagged("stem"))
        shapes.push_back(StemView(stem.bytes).m_bShape & (kStemUp | kStemDown));
    EXPECT_EQ(shapes, (std::vector<int>{kStemUp, kStemDown}));
}

TEST(TransposeRun, ACancelAfterTheFirstStaveLeavesTheRestAsItWas)
{
    // One system with two staves, so that the cancel can fall between them.
    PassScore s(ScoreShape{1, 1, 1, 2});
    for (int stave = 0; stave < 2; ++stave) {
        StaveWriter writer = s.Writer(0, 0, stave);
        note(writer, 100, kC4);
    }
    CancellingProgress progress;
    TransposeJob job(s.score, byKey(0, 2));
    job.Run(2, kUp, false);
    EXPECT_TRUE(progress.opened) << "the display offers Cancel";
    EXPECT_TRUE(job.Cancelled());
    // The stave in progress when the cancel arrives is still finished: C4 has become D4.
    EXPECT_EQ(viewOf(s, 0, 0).notes[0].first, kC4 + 1);
    EXPECT_EQ(viewOf(s, 0, 1).notes[0].first, kC4) << "the second stave was never reached";
}

// A tie from the last note of a system to the first of the next is two
// records, one in each stave: each moves with its note, so both halves
// follow the transposition.
TEST(TransposeRun, BothHalvesOfATieAcrossASystemBreakMove)
{
    PassScore s(ScoreShape{1, 1, 2, 1});
    for (int system = 0; system < 2; ++system) {
        StaveWriter writer = s.Writer(0, system, 0);
        writer.Record(OT_CLEF, {10, 0, 30, 80});
        ClefView(writer.At(s.Tagged("clef", 0, system)[0].nOffset)).m_bClef = kTrebleClef;
        note(writer, system == 0 ? 1800 : 200, kE4);
    }
    // Selects the first system on cursor 0. The lookups of records below go through the write
    // cursor and leave this selection alone.
    ASSERT_TRUE(s.store.SelectStave(0, 0, 0, 0, 0));
    StemWalk first;
    ASSERT_NE(first.Init(&s.score, 0, s.Tagged("vrte", 0, 0)[0].nOffset), 0);
    StemWalk second;
    second.Init(&s.score, 0, 0);
    second.Reset();
    ASSERT_NE(TieNotes(s.score, first, second, -1, nullptr, false), 0);
    // Puts cursor 0 back to the state the fixture's constructor left it in before the job starts.
    ResetCursor(s.store.context, 0);
    // Copies the heights out of the stream instead of keeping a pointer, so the values taken
    // before the job can still be compared once it has changed the records.
    const auto curveOf = [&](const char* tag, int system) {
        const auto records = s.Tagged(tag, 0, system);
        EXPECT_EQ(records.size(), 1u) << tag;
        return records.empty() ? std::vector<int>{} : [&] {
            std::vector<int> ys;
            for (const CurvePoint& p : CurveView(records[0].bytes).m_aPoints)
                ys.push_back(p.y);
            return ys;
        }();
    };
    const std::vector<int> startBefore = curveOf("tieb", 0);
    const std::vector<int> endBefore = curveOf("tie-", 1);

    TransposeJob job(s.score, byKey(0, 2));
    EXPECT_EQ(job.Run(2, kUp, false), 1);

    EXPECT_EQ(viewOf(s, 0, 0).notes[0].first, kF4);
    EXPECT_EQ(viewOf(s, 1, 0).notes[0].first, kF4);
    EXPECT_NE(curveOf("tieb", 0), startBefore) << "the half in the first system moved";
    EXPECT_NE(curveOf("tie-", 1), endBefore) << "the half in the next system moved";
    // Both halves moved up by the same half space (a curve below the note
    // turned stays below: the notes lie under the middle line).
    const std::vector<int> startAfter = curveOf("tieb", 0);
    const std::vector<int> endAfter = curveOf("tie-", 1);
    // Compares the outer ends of the tie: the first point of the starting half and the last point
    // of the ending half. Both notes go from E4 to F4 on staffs of the same size, so the two
    // shifts must be equal.
    EXPECT_EQ(startAfter[0] - startBefore[0], endAfter[3] - endBefore[3]);
}

TEST(PasteRespelling, PastedNotesKeepTheirSoundInTheNewClefAndKey)
{
    PassScore s;
    StaveWriter writer = s.Writer();
    writer.Record(OT_CLEF, {10, 0, 30, 80});
    ClefView(writer.At(s.Tagged("clef")[0].nOffset)).m_bClef = kBassClef;
    key(writer, 40, -3);
    note(writer, 100, kB4, 0x80); // B sharp written in the treble clef in C
    note(writer, 200, kE4);
    // The respelling finds its notes by the selection, which is set here on the stems and not on
    // the note records.
    for (const auto& stem : s.Tagged("stem"))
        RecordHeaderOf(stem.bytes).m_bFlags |= kObjSelected;
    s.store.SelectStave(0, 0, 0, 0, 0);
    PasteRespelling paste;
    paste.nSourceClef = kTrebleClef;
    paste.nSourceKey = 0;
    paste.bKeepSourceKey = true;
    EXPECT_EQ(RespellPastedNotes(s.score, paste), 2);
    // In the bass clef with three flats: B sharp sounds as C5, written C
    // (no sign); E4 stands 12 steps higher and takes its natural.
    EXPECT_EQ(viewOf(s).notes, (std::vector<std::pair<int, int>>{{kB4 + 13, 0}, {kE4 + 12, 0x08}}));
}
