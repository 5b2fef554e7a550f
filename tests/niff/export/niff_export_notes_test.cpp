// Stems, rests, note heads and the symbols over several stems of scores
// exported whole: each file passes the tool's check and carries the chunks
// and tags the stave's records call for.

#include "niff_export_test_support.h"

#include <gtest/gtest.h>

// A dot adds half the value: 1/4 and 1/8 make the 3/8 expected for the head. The dot also becomes
// an "augd" chunk of its own after the note.
TEST(NiffExportNotes, ADottedQuarterOnAnUpStem)
{
    CTempFolder folder;
    ExportedScore score;
    score.Append(0, 0, {Chord(300), BytesOf(Stem(300, 4, 1, kStemUp, 1)), Note(132)});
    const std::vector<NiffChunkRead> staff = StaffObjects(ReadDataChunks(score.Export(folder)));
    EXPECT_EQ(Joined(IdsOf(staff)), "tmpo tmsl stem note augd ");
    const NiffChunkRead& stem = staff[2];
    EXPECT_EQ(Values(stem.Tag(22)), (std::vector<int>{0, 1, 0}));
    // Tag 47 carries the stem's voice, which Stem leaves at 0; RestsLastTheirMeasures sets it to 2
    // and finds 2 here.
    EXPECT_EQ(stem.TagValue(47), 0);
    // Tag 27 counts flags, and the quarter has none, so the tag is missing instead of holding a
    // zero.
    EXPECT_FALSE(stem.HasTag(27));
    EXPECT_EQ(staff[3].Rational("duration"), "3/8");
    EXPECT_EQ(staff[3].fields["staff step"].toInt(), 4);
    EXPECT_EQ(staff[3].fields["shape"].toInt(), 4);
}

// Puts one flagged eighth before a beamed pair. All three last an eighth, so the slices fall at
// 0/1, 1/8 and 1/4 however the stems are drawn.
TEST(NiffExportNotes, AFlaggedEighthCountsItsFlagAndABeamedOneNone)
{
    CTempFolder folder;
    ExportedScore score;
    StemRecord flagged = Stem(300, 5, 1);
    flagged.m_bShape |= kStemFlagged;
    StemRecord first = Stem(400, 5, 1);
    StemRecord second = Stem(450, 5, 1);
    first.m_bShape |= kStemBeamed;
    second.m_bShape |= kStemBeamed;
    first.m_bBeams = 0x01;
    second.m_bBeams = 0x10;
    BeamRecord beam = Boxed<BeamRecord>("beam", 400, 10, 470, 30);
    beam.m_nId = 7;
    beam.m_bStems = 2;
    BeamPartRecord part = Part<BeamPartRecord>("bea~");
    part.m_nId = 7;
    part.m_bStems = 2;
    part.m_bPart = 1;
    score.Append(0, 0,
                 {Chord(300), BytesOf(flagged), Note(130), Chord(400), BytesOf(first), Note(130),
                  BytesOf(beam), Chord(450), BytesOf(second), Note(132), BytesOf(part)});
    const std::vector<NiffChunkRead> staff = StaffObjects(ReadDataChunks(score.Export(folder)));
    const std::vector<NiffChunkRead> stems = OfKind(staff, "stem");
    // Asserted, not just expected, because the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(stems.size(), 3u);
    EXPECT_EQ(stems[0].TagValue(27), 1);
    EXPECT_FALSE(stems[1].HasTag(27));
    EXPECT_FALSE(stems[2].HasTag(27));
    const std::vector<NiffChunkRead> beams = OfKind(staff, "beam");
    ASSERT_EQ(beams.size(), 2u);
    // The record's id of 7 is not written; the exporter numbers ids from 0 in the file, and both
    // ends of the beam share the new one. Tag 28, on the first node, gives the number of nodes.
    EXPECT_EQ(beams[0].TagValue(18), 0) << "the file's first id";
    EXPECT_EQ(beams[0].TagValue(28), 2);
    // Comes from the 0x01 in the first stem's beam byte, as the second stem's 0x10 gives the one
    // part on its left.
    EXPECT_EQ(beams[0].fields["parts right"].toInt(), 1);
    EXPECT_EQ(beams[1].TagValue(18), 0);
    EXPECT_EQ(beams[1].fields["parts left"].toInt(), 1);
    EXPECT_EQ(SliceTimes(staff, kEventSlice), (std::vector<std::string>{"0/1", "1/8", "1/4"}));
}

// A whole rest fills its measure, whatever the time signature: in 3/4 it lasts 3/4 and not 1/1.
// The two-measure rest in 4/4 lasts twice 4/4, which reduces to 2/1, and carries its count as a
// numeral. The quarter rest keeps its own value.
TEST(NiffExportNotes, RestsLastTheirMeasures)
{
    struct Case {
        const char* name;
        int code;
        int numerator;
        const char* duration;
        int shape;
        int numeral; // -999: none
    };
    const Case cases[] = {
        {"a whole rest in 3/4", 2, 3, "3/4", 2, -999},
        {"a two-measure rest in 4/4", 0x82, 4, "2/1", 12, 2},
        {"a quarter rest", 4, 4, "1/4", 4, -999},
    };
    // Each row gets a fresh folder and score, so no record or file of one case reaches the next.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CTempFolder folder;
        ExportedScore score;
        StemRecord rest = Stem(300, row.code, 0);
        rest.m_bVoice = 2;
        score.Append(0, 0, {TimeSignature(100, row.numerator, 4), Chord(300), BytesOf(rest)});
        const std::vector<NiffChunkRead> rests =
            OfKind(StaffObjects(ReadDataChunks(score.Export(folder))), "rest");
        ASSERT_EQ(rests.size(), 1u);
        EXPECT_EQ(rests[0].Rational("duration"), row.duration);
        EXPECT_EQ(rests[0].fields["shape"].toInt(), row.shape);
        // TagValue gives -999 for a missing tag, so one comparison covers the rows with a numeral
        // and those without.
        EXPECT_EQ(rests[0].TagValue(35), row.numeral);
        EXPECT_EQ(rests[0].TagValue(47), 2);
    }
}

// The start lies in the first system and the end in the second, which the file holds as staves 0
// and 1. The break adds a node on each side of it, so the two records become four nodes, and they
// all keep one id.
TEST(NiffExportNotes, ATieAcrossASystemBreakIsFourNodesOfOneId)
{
    CTempFolder folder;
    ExportedScore score(1, 2);
    CurveRecord start = Boxed<CurveRecord>("tieb", 320, 80, 900, 100);
    start.m_wId = 3;
    start.m_bValue = 1;
    // The outer two points are the ends and the inner two the control points. The file stores a
    // control point relative to its end: 400 - 320 and 100 - 90 give the {80, 10} of the first
    // node, 800 - 900 and 100 - 90 the {-100, 10} of the last.
    start.m_aPoints[0] = {320, 90};
    start.m_aPoints[1] = {400, 100};
    start.m_aPoints[2] = {800, 100};
    start.m_aPoints[3] = {900, 90};
    CurveRecord end = start;
    std::memcpy(end.m_Header.m_szTag, "tie-", 4);
    score.Append(0, 0, {Chord(300), BytesOf(Stem(300, 4, 1)), Note(130), BytesOf(start)});
    score.Append(1, 0, {Chord(300), BytesOf(Stem(300, 4, 1)), Note(130), BytesOf(end)});
    const std::vector<NiffChunkRead> chunks = ReadDataChunks(score.Export(folder));
    std::vector<NiffChunkRead> ties = OfKind(StaffObjects(chunks, 0), "tie ");
    for (const NiffChunkRead& tie : OfKind(StaffObjects(chunks, 1), "tie "))
        ties.push_back(tie);
    ASSERT_EQ(ties.size(), 4u);
    for (const NiffChunkRead& tie : ties)
        EXPECT_EQ(tie.TagValue(18), 0);
    EXPECT_EQ(ties[0].TagValue(28), 4);
    EXPECT_EQ(ties[0].TagValue(44), 2) << "the start lies above its first control point";
    // The two middle nodes are the ones the break adds; tag 25 marks the one before it and tag 26
    // the one after.
    EXPECT_TRUE(ties[1].HasTag(25));
    EXPECT_TRUE(ties[2].HasTag(26));
    EXPECT_EQ(Values(ties[0].Tag(6)), (std::vector<int>{80, 10}));
    EXPECT_EQ(Values(ties[3].Tag(5)), (std::vector<int>{-100, 10}));
}

// At a ratio of 3 to 2 an eighth takes 2/3 of 1/8, which is 1/12, so the members start at 0/1,
// 1/12 and 1/6. The quarter at x 500 is there to show the time after the triplet: 3/12, or 1/4.
TEST(NiffExportNotes, ThreeEighthsUnderATripletAdvanceAQuarter)
{
    CTempFolder folder;
    ExportedScore score;
    TupletRecord tuplet = Boxed<TupletRecord>("tupl", 300, 0, 420, 10);
    tuplet.m_nId = 5;
    tuplet.m_bMembers = 3;
    tuplet.m_abRatio[0] = 3;
    tuplet.m_abRatio[1] = 2;
    tuplet.m_bLevel = 0x80;
    std::vector<RecordBytes> records{Chord(300), BytesOf(Stem(300, 5, 1)), Note(130),
                                     BytesOf(tuplet)};
    // Adds members 1 and 2 at x 360 and 420; the first was put in above with the "tupl" record,
    // which counts as member 0.
    for (int i = 1; i < 3; ++i) {
        TupletPartRecord part = Part<TupletPartRecord>("tup~");
        part.m_nId = 5;
        part.m_bMembers = 3;
        part.m_bPart = std::uint8_t(i);
        part.m_abRatio[0] = 3;
        part.m_abRatio[1] = 2;
        for (const RecordBytes& record :
             {Chord(300 + 60 * i), BytesOf(Stem(300 + 60 * i, 5, 1)), Note(130), BytesOf(part)})
            records.push_back(record);
    }
    records.push_back(Chord(500));
    records.push_back(BytesOf(Stem(500, 4, 1)));
    records.push_back(Note(130));
    score.Append(0, 0, records);
    const std::vector<NiffChunkRead> staff = StaffObjects(ReadDataChunks(score.Export(folder)));
    EXPECT_EQ(SliceTimes(staff, kEventSlice),
              (std::vector<std::string>{"0/1", "1/12", "1/6", "1/4"}));
    const std::vector<NiffChunkRead> tuplets = OfKind(staff, "tupl");
    ASSERT_EQ(tuplets.size(), 3u);
    const QJsonArray description = tuplets[0].Tag(45);
    ASSERT_EQ(description.size(), 4);
    // The ratio is written as two rationals, so 3 and 2 come back as 3/1 and 2/1.
    EXPECT_EQ(ReducedRational(description[0]), "3/1");
    EXPECT_EQ(ReducedRational(description[1]), "2/1");
    EXPECT_EQ(Values(tuplets[0].Tag(22)), (std::vector<int>{0, 2, 0}));
    EXPECT_EQ(tuplets[0].TagValue(28), 3);
    for (const NiffChunkRead& chunk : tuplets)
        EXPECT_EQ(chunk.TagValue(18), 0);
    // Heads keep their written value: the triplet's are 1/8, not 1/12. The ratio shows in the
    // slice times alone.
    for (const NiffChunkRead& note : OfKind(staff, "note"))
        EXPECT_TRUE(note.Rational("duration") == "1/8" || note.Rational("duration") == "1/4");
}

// Grace chords take no time from the measure, so the three stems share the one slice at 0/1. Each
// grace eighth is given 1/32, and tag 14 places it among the graces: the first at 0/1, the second
// at 1/32, where the first ends.
TEST(NiffExportNotes, TwoGraceEighthsBeforeAQuarterShareItsSlice)
{
    CTempFolder folder;
    ExportedScore score;
    score.Append(0, 0,
                 {BytesOf(Boxed<ChordRecord>("grcn", 200, 0, 220, 100)), BytesOf(Stem(200, 5, 1)),
                  Note(130), BytesOf(Boxed<ChordRecord>("grcn", 240, 0, 260, 100)),
                  BytesOf(Stem(240, 5, 1)), Note(131), Chord(300), BytesOf(Stem(300, 4, 1)),
                  Note(132)});
    const std::vector<NiffChunkRead> staff = StaffObjects(ReadDataChunks(score.Export(folder)));
    EXPECT_EQ(SliceTimes(staff, kEventSlice), (std::vector<std::string>{"0/1"}));
    const std::vector<NiffChunkRead> stems = OfKind(staff, "stem");
    ASSERT_EQ(stems.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(stems[i].HasTag(37));
        EXPECT_TRUE(stems[i].HasTag(38));
    }
    EXPECT_EQ(ReducedRational(stems[0].Tag(14)[0]), "0/1");
    EXPECT_EQ(ReducedRational(stems[1].Tag(14)[0]), "1/32");
    // The main stem has no offset of its own and its head keeps the full 1/4.
    EXPECT_FALSE(stems[2].HasTag(14));
    const std::vector<NiffChunkRead> notes = OfKind(staff, "note");
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].Rational("duration"), "1/32");
    EXPECT_EQ(notes[1].Rational("duration"), "1/32");
    EXPECT_EQ(notes[2].Rational("duration"), "1/4");
}

// One stem carries a fermata, articulations, a mordent with its own accidental and a tremolo, and
// each becomes a chunk between the stem and its first head. The expected list fixes their order,
// and the numbered checks below count along it: 3 to 5 are the articulations, 6 the mordent and 7
// its sharp.
TEST(NiffExportNotes, MarksAccidentalsAndASlurFollowTheirStems)
{
    CTempFolder folder;
    ExportedScore score;
    StemRecord marked = Stem(300, 4, 1);
    marked.m_bFermataBowing = 0x02; // fermata above
    marked.m_bArticulations = 0x84; // staccato above, accent below... as pairs
    marked.m_bMordent = 0x82;       // above, with a sharp
    marked.m_bTremolo = 0x03;
    CurveRecord slur = Boxed<CurveRecord>("slur", 300, 0, 400, 20);
    slur.m_wId = 9;
    slur.m_aPoints[0] = {310, 10};
    slur.m_aPoints[1] = {330, 0};
    slur.m_aPoints[2] = {380, 0};
    slur.m_aPoints[3] = {400, 10};
    CurveRecord slurEnd = slur;
    std::memcpy(slurEnd.m_Header.m_szTag, "slu-", 4);
    // The slur's record stands before the chord here, while its end follows the last head; the
    // export has to hold the start back until there is a stem to attach it to.
    score.Append(0, 0,
                 {BytesOf(slur), Chord(300), BytesOf(marked), Note(130, 0x24), Chord(400),
                  BytesOf(Stem(400, 4, 1)), Note(132), BytesOf(slurEnd)});
    const std::vector<NiffChunkRead> staff = StaffObjects(ReadDataChunks(score.Export(folder)));
    // The slur waits for the stem and goes before its heads.
    EXPECT_EQ(Joined(IdsOf(staff)),
              "tmpo tmsl stem artc artc artc ornm acdl tmlo slur note acdl pren "
              "tmsl stem note slur ");
    EXPECT_EQ(staff[3].fields["shape"].toInt(), 8);
    EXPECT_EQ(Values(staff[3].Tag(22)), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(staff[4].fields["shape"].toInt(), 2); // the accent's pair comes first
    EXPECT_EQ(staff[5].fields["shape"].toInt(), 4);
    EXPECT_EQ(staff[7].fields["shape"].toInt(), 4) << "the mordent's sharp";
    EXPECT_TRUE(staff[7].HasTag(38));
    // The head's one accidental byte yields two chunks, the flat here and the "pren" after it.
    EXPECT_EQ(staff[11].fields["shape"].toInt(), 2) << "a flat";
    EXPECT_EQ(staff[12].fields["shape"].toInt(), 7);
    const std::vector<NiffChunkRead> slurs = OfKind(staff, "slur");
    ASSERT_EQ(slurs.size(), 2u);
    EXPECT_EQ(slurs[0].TagValue(18), slurs[1].TagValue(18));
    EXPECT_EQ(slurs[0].TagValue(28), 2);
}

// The chord has two stems of two heads each, so both stems lie in one time slice. The arpeggio
// runs over both and gives two nodes, while the glissando belongs to the upper stem and ends at
// the single head at x 400.
TEST(NiffExportNotes, AnArpeggioSpansItsChordAndAGlissandoItsNotes)
{
    CTempFolder folder;
    ExportedScore score;
    ArpeggioRecord arpeggio = Boxed<ArpeggioRecord>("arpg", 280, 20, 290, 90);
    arpeggio.m_wId = 6;
    StemRecord upper = Stem(300, 4, 2);
    StemRecord lower = Stem(300, 4, 2, kStemDown);
    upper.m_bArpeggio = 0x80;
    lower.m_bArpeggio = 0x80;
    upper.m_bGlissando = 0x80;
    // The dot matters to the order: it puts an "augd" chunk between the last note and the end of
    // the glissando.
    StemRecord target = Stem(400, 4, 1, kStemUp, 1);
    target.m_bGlissando = 0xc0;
    score.Append(0, 0,
                 {Chord(300, 2), BytesOf(arpeggio), BytesOf(upper), Note(134), Note(136, 0x80),
                  BytesOf(lower), Note(126), Note(128), Chord(400), BytesOf(target), Note(138)});
    const std::vector<NiffChunkRead> staff = StaffObjects(ReadDataChunks(score.Export(folder)));
    // The glissando starts at both heads of its stem; the arpeggio's start
    // hangs from the glissando, its end from the last head of the chord.
    EXPECT_EQ(Joined(IdsOf(staff)),
              "tmpo tmsl stem note glis arpg note acdl glis stem note note arpg "
              "tmsl stem note augd glis ");
    const std::vector<NiffChunkRead> arpeggios = OfKind(staff, "arpg");
    ASSERT_EQ(arpeggios.size(), 2u);
    EXPECT_EQ(arpeggios[0].TagValue(18), arpeggios[1].TagValue(18));
    EXPECT_EQ(arpeggios[0].Tag(3).size(), 1);
    EXPECT_FALSE(arpeggios[1].HasTag(3));
    const std::vector<NiffChunkRead> glissandos = OfKind(staff, "glis");
    // Two starts, one for each head of the upper stem, and one end.
    ASSERT_EQ(glissandos.size(), 3u);
    EXPECT_EQ(glissandos[2].TagValue(18), glissandos[1].TagValue(18))
        << "the last start is the one open";
    EXPECT_TRUE(glissandos[2].HasTag(3)) << "it hangs from the dot";
}
