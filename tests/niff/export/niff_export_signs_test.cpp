// The symbols that are no notes, exported whole: clefs, signatures, tempo
// marks, dynamics, lines, repeat marks, texts, chord symbols and lyrics.
// Each file passes the tool's check, whose node counts catch a multi-node
// symbol left open or closed twice.

#include "niff_export_test_support.h"
#include "store/chord_cursor.h"
#include "store/text_cursor.h"

#include <gtest/gtest.h>

namespace
{

// Bit 0x80 of the code marks a clef change and the lower bits select the clef, so 0x87 is clef 7
// as a change.
RecordBytes Clef(int x, int code)
{
    ClefRecord clef = Boxed<ClefRecord>("clef", x, 0, x + 40, 100);
    clef.m_bClef = std::uint8_t(code);
    return BytesOf(clef);
}

// Kind 1 with a count of 3 makes three flats; a count of 0 gives a signature without accidentals.
RecordBytes Key(int x, int kind, int count)
{
    KeySignatureRecord key = Boxed<KeySignatureRecord>("kysg", x, 0, x + 40, 100);
    key.m_bKind = std::uint8_t(kind);
    key.m_bCount = std::uint8_t(count);
    return BytesOf(key);
}

// Three records a note. The lyric test at the end depends on that number when it picks chord i
// from the offsets as index 3 * i.
std::vector<RecordBytes> QuarterNote(int x, int position = 130)
{
    return {Chord(x), BytesOf(Stem(x, 4, 1)), Note(position)};
}

// The result has neither the stave header nor the strings, so a test that needs the stave's height
// or a text keeps the path and reads the file again.
std::vector<NiffChunkRead> ExportStaff(ExportedScore& score, const CTempFolder& folder,
                                       char variant = 'C')
{
    return StaffObjects(ReadDataChunks(score.Export(folder, variant)));
}

} // namespace

TEST(NiffExportSigns, TheClefTableWhole)
{
    struct Case {
        int code;
        std::vector<int> clef; // shape, staff step, octave
        int y;                 // box 0..100 on a stave of 100
    };
    // Codes 1, 6 and 7 share shape 1 on step 2, the second line from below, and differ in the
    // octave; 2, 8 and 9 do the same with shape 2 on step 6. Codes 3, 4 and 5 move shape 3 from
    // step 2 to 4 to 6. The last row must equal code 7 except for its size.
    const Case cases[] = {
        {1, {1, 2, 0}, 61}, {2, {2, 6, 0}, 31},  {3, {3, 2, 0}, 50},    {4, {3, 4, 0}, 50},
        {5, {3, 6, 0}, 50}, {6, {1, 2, 1}, 61},  {7, {1, 2, 2}, 61},    {8, {2, 6, 1}, 31},
        {9, {2, 6, 2}, 31}, {10, {4, 4, 0}, 50}, {0x87, {1, 2, 2}, 61},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.code);
        CTempFolder folder;
        ExportedScore score;
        // The empty key signature after the clef keeps the exporter from adding a key cancel of
        // its own.
        score.Append(0, 0, {Clef(100, row.code), Key(150, 16, 0)});
        const std::vector<NiffChunkRead> chunks = ReadDataChunks(score.Export(folder));
        const std::vector<NiffChunkRead> clefs = OfKind(chunks, "clef");
        ASSERT_EQ(clefs.size(), 1u);
        const int height = OfKind(chunks, "sthd")[0].TagValue(17); // the y reference
        EXPECT_EQ(Values(QJsonArray{clefs[0].fields["shape"], clefs[0].fields["staff step"],
                                    clefs[0].fields["octave"]}),
                  row.clef);
        // x is the middle of the box, 100 + 40 / 2 = 120. y is counted from the foot of the stave,
        // so a point above it is negative: at a height of 100 the first clef gives 61 - 100 = -39.
        EXPECT_EQ(Values(clefs[0].Tag(1)), (std::vector<int>{120, row.y - height}));
        EXPECT_EQ(clefs[0].HasTag(38), row.code > 0x80) << "a clef change is drawn small";
    }
}

TEST(NiffExportSigns, AKeyCancelFollowsAClefOnlyWithoutAKey)
{
    struct Case {
        const char* name;
        std::vector<RecordBytes> records;
        const char* chunks;
    };
    // One keys chunk must come out of each row. A key right after the clef is written as it is and
    // nothing is added; when a note follows, or nothing, the exporter adds the cancel. The leading
    // tmpo has no record behind it here: it opens the staff's objects.
    const Case cases[] = {
        {"clef then key", {Clef(100, 1), Key(150, 1, 3)}, "tmpo clef keys "},
        {"clef then note", Concat({{Clef(100, 1)}, QuarterNote(300)}),
         "tmpo clef keys tmsl stem note "},
        {"clef last", {Clef(100, 1)}, "tmpo clef keys "},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CTempFolder folder;
        ExportedScore score;
        score.Append(0, 0, row.records);
        const std::vector<NiffChunkRead> staff = ExportStaff(score, folder);
        EXPECT_EQ(Joined(IdsOf(staff)), row.chunks);
        const std::vector<NiffChunkRead> keys = OfKind(staff, "keys");
        ASSERT_EQ(keys.size(), 1u);
        // Two records, clef and key, occur in the first row alone; the others have 1 + 3 = 4 and
        // 1. The size therefore picks code 10 for the row with a key and code 0, the cancel, for
        // the other two.
        EXPECT_EQ(keys[0].fields["key code"].toInt(), row.records.size() == 2 ? 10 : 0)
            << "three flats";
    }
}

// After a clef change the key in force is restated, not cancelled: a
// "keys" of code 0 read back made the music after the clef C major, with a
// natural for every accidental of the key.
TEST(NiffExportSigns, AClefChangeRestatesTheKeyInForce)
{
    CTempFolder folder;
    ExportedScore score;
    // 0x82 is clef 2 with the change bit. No key record follows it, so the second keys chunk comes
    // from the exporter, which has to remember the three flats from the start of the stave.
    score.Append(0, 0,
                 Concat({{Key(60, 1, 3)}, QuarterNote(200), {Clef(300, 0x82)}, QuarterNote(400)}));
    const std::vector<NiffChunkRead> keys = OfKind(ExportStaff(score, folder), "keys");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].fields["key code"].toInt(), 10) << "three flats";
    EXPECT_EQ(keys[1].fields["key code"].toInt(), 10) << "three flats still";
}

TEST(NiffExportSigns, TimeSignaturesSetTheMeasureLength)
{
    struct Case {
        const char* name;
        int numerator;
        int denominator;
        std::vector<int> time;
        const char* wholeRest;
    };
    // A numerator of 0 selects a sign instead of figures: common time over 4 is written as top -1,
    // cut time over 2 as top -2, and both have a bottom of 255 and a measure of 1/1. The length of
    // 6/8 is expected in lowest terms, 3/4.
    const Case cases[] = {
        {"common time", 0, 4, {-1, 255}, "1/1"},
        {"cut time", 0, 2, {-2, 255}, "1/1"},
        {"3/4", 3, 4, {3, 4}, "3/4"},
        {"6/8", 6, 8, {6, 8}, "3/4"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CTempFolder folder;
        ExportedScore score;
        // A whole rest (code 2, no notes) lasts as long as the measure, so its duration shows the
        // length the exporter took from the signature before it. In 3/4 it is 3/4, not 1/1.
        score.Append(0, 0,
                     {TimeSignature(100, row.numerator, row.denominator), Chord(300),
                      BytesOf(Stem(300, 2, 0))});
        const std::vector<NiffChunkRead> staff = ExportStaff(score, folder);
        const std::vector<NiffChunkRead> times = OfKind(staff, "time");
        ASSERT_EQ(times.size(), 1u);
        EXPECT_EQ(Values(QJsonArray{times[0].fields["top"], times[0].fields["bottom"]}), row.time);
        ASSERT_EQ(OfKind(staff, "rest").size(), 1u);
        EXPECT_EQ(OfKind(staff, "rest")[0].Rational("duration"), row.wholeRest);
    }
}

TEST(NiffExportSigns, TheDynamicsTableWholeAndItsWords)
{
    // Indexed by the record's mark, with the file's code as the value: mark 1 gives 17, mark 2
    // gives 19, mark 15 gives 20.
    const int codes[] = {0, 17, 19, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 1, 10, 20};
    CTempFolder folder;
    ExportedScore score;
    std::vector<RecordBytes> records;
    for (int mark = 0; mark < 16; ++mark) {
        DynamicRecord dynamic = Boxed<DynamicRecord>("dyns", 100 + mark, 110, 120 + mark, 130);
        dynamic.m_bMark = std::uint8_t(mark);
        records.push_back(BytesOf(dynamic));
    }
    // Crescendo and diminuendo words; a kind of no word is left out.
    for (int kind : {1, 2, 3}) {
        ExtenderLineRecord word = Boxed<ExtenderLineRecord>("cres", 200, 110, 260, 130);
        word.m_wVariant = std::uint16_t(kind);
        records.push_back(BytesOf(word));
    }
    for (int kind : {1, 2}) {
        ExtenderLineRecord sforzando = Boxed<ExtenderLineRecord>("sfzd", 200, 110, 220, 130);
        sforzando.m_wVariant = std::uint16_t(kind);
        records.push_back(BytesOf(sforzando));
    }
    score.Append(0, 0, records);
    std::vector<int> written;
    for (const NiffChunkRead& chunk : OfKind(ExportStaff(score, folder), "dynm"))
        written.push_back(chunk.fields["code"].toInt());
    std::vector<int> expected(std::begin(codes), std::end(codes));
    // The words follow the marks in record order. Crescendo kinds 1 and 2 give 17 and 19, kind 3
    // gives nothing, and the two sforzando kinds give 12 and 13, so 16 + 4 = 20 chunks are
    // expected. Their codes are those of marks 1, 2, 11 and 12.
    for (int code : {17, 19, 12, 13})
        expected.push_back(code);
    EXPECT_EQ(written, expected);
}

TEST(NiffExportSigns, TheRepeatTableWhole)
{
    // Indexed by mark. Marks 0 and 11 both map to 0 and still write a chunk, so twelve records
    // must give twelve codes in the same order.
    const int codes[] = {0, 20, 21, 12, 13, 17, 1, 16, 2, 19, 7, 0};
    CTempFolder folder;
    ExportedScore score;
    std::vector<RecordBytes> records;
    for (int mark = 0; mark < 12; ++mark) {
        SmallMarkRecord repeat = Boxed<SmallMarkRecord>("repe", 100, 0, 120, 20);
        repeat.m_bValue = std::uint8_t(mark);
        records.push_back(BytesOf(repeat));
    }
    score.Append(0, 0, records);
    std::vector<int> written;
    for (const NiffChunkRead& chunk : OfKind(ExportStaff(score, folder), "rept")) {
        written.push_back(chunk.fields["code"].toInt());
        // The second code stays 6 whatever the mark is.
        EXPECT_EQ(chunk.fields["second code"].toInt(), 6);
    }
    EXPECT_EQ(written, std::vector<int>(std::begin(codes), std::end(codes)));
}

TEST(NiffExportSigns, AnAccelerandoNearTheNextChordWaitsForItsSlice)
{
    struct Case {
        const char* name;
        int x;
        const char* chunks;
    };
    // The chords stand at 300 and 500. At 480 the accelerando is 20 units short of the second
    // chord, so it must come after that chord's tmsl and take its time. At 320 it is 20 units past
    // the first chord and 180 from the next, so it is written before the second slice.
    const Case cases[] = {
        {"just before the second chord", 480, "tmpo tmsl stem note tmsl tmpo stem note "},
        {"right after the first chord", 320, "tmpo tmsl stem note tmpo tmsl stem note "},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CTempFolder folder;
        ExportedScore score;
        ExtenderLineRecord accelerando =
            Boxed<ExtenderLineRecord>("acct", row.x, 110, row.x + 60, 130);
        accelerando.m_wVariant = 4;
        score.Append(0, 0, Concat({QuarterNote(300), {BytesOf(accelerando)}, QuarterNote(500)}));
        const std::string path = score.Export(folder);
        const std::vector<NiffChunkRead> staff = StaffObjects(ReadDataChunks(path));
        EXPECT_EQ(Joined(IdsOf(staff)), row.chunks);
        const std::vector<NiffChunkRead> tempos = OfKind(staff, "tmpo");
        // The first tmpo is the one that opens the staff, so the accelerando's is at index 1.
        ASSERT_EQ(tempos.size(), 2u);
        EXPECT_EQ(StringAt(path, tempos[1].fields["text"].toInt()), "accel.");
    }
}

TEST(NiffExportSigns, ATrillBeyondTheNextChordIsALineClosedByItsEnd)
{
    CTempFolder folder;
    ExportedScore score;
    // The box runs from 300 to 560, past the next chord at 450, so the trill is written as a line
    // with two nodes.
    LineRecord start = Boxed<LineRecord>("tril", 300, 0, 560, 15);
    start.m_wId = 4;
    start.m_bValue = 1;
    // The end is a copy with the same m_wId, which pairs it with the start, and differs in its tag
    // alone. Copying four bytes replaces the tag without writing the literal's terminating zero.
    LineRecord end = start;
    std::memcpy(end.m_Header.m_szTag, "tri-", 4);
    score.Append(0, 0,
                 Concat({QuarterNote(300),
                         {BytesOf(start)},
                         QuarterNote(450),
                         QuarterNote(600),
                         {BytesOf(end)}}));
    const std::vector<NiffChunkRead> ornaments = OfKind(ExportStaff(score, folder), "ornm");
    ASSERT_EQ(ornaments.size(), 2u);
    EXPECT_EQ(ornaments[0].fields["shape"].toInt(), 10);
    // Tag 28 holds the node count, start and end making 2, and tag 48 the width, 560 - 300 = 260.
    // Tag 18 is the symbol's id and has to be equal on both nodes, or they could not be joined on
    // reading.
    EXPECT_EQ(ornaments[0].TagValue(28), 2);
    EXPECT_EQ(ornaments[0].TagValue(48), 260);
    EXPECT_EQ(ornaments[1].fields["shape"].toInt(), 10);
    EXPECT_EQ(ornaments[1].TagValue(18), ornaments[0].TagValue(18));
}

// A hairpin, an octave line and a pedal line start at the same x and are open together. The
// exporter has to tell them apart by their ids 2, 3 and 5, so that each end or part closes or
// continues its own symbol.
TEST(NiffExportSigns, LinesKeepTheirNodeCounts)
{
    CTempFolder folder;
    ExportedScore score;
    LineRecord hairpin = Boxed<LineRecord>("dyna", 300, 110, 500, 130);
    hairpin.m_wId = 2;
    hairpin.m_bValue = 1;
    LineRecord hairpinEnd = hairpin;
    std::memcpy(hairpinEnd.m_Header.m_szTag, "dyn-", 4);
    ExtenderLineRecord octave = Boxed<ExtenderLineRecord>("all8", 300, -30, 500, -10);
    octave.m_wId = 3;
    octave.m_wVariant = 0x1000;
    ExtenderPartRecord octaveEnd = Part<ExtenderPartRecord>("all^");
    octaveEnd.m_wId = 3;
    PedalLineRecord pedal = Boxed<PedalLineRecord>("pedd", 300, 120, 500, 140);
    pedal.m_wId = 5;
    // The pedal record itself and the two parts added below: 1 + 2 = 3.
    pedal.m_wRecords = 3;
    pedal.m_bStyle = 16;
    std::vector<RecordBytes> records =
        Concat({QuarterNote(300), {BytesOf(hairpin), BytesOf(octave), BytesOf(pedal)}});
    // Parts count from 1 because the pedal record is the first node; their m_nDx values come to
    // 100 and 200.
    for (int part = 1; part <= 2; ++part) {
        PedalPartRecord node = Part<PedalPartRecord>("ped^");
        node.m_wId = 5;
        node.m_wPart = std::uint16_t(part);
        node.m_nDx = std::int16_t(100 * part);
        node.m_bStyle = 16;
        records.push_back(BytesOf(node));
    }
    // The two ends come after the pedal's parts, so the hairpin and the octave line are still open
    // while the whole pedal is written.
    records.push_back(BytesOf(hairpinEnd));
    records.push_back(BytesOf(octaveEnd));
    score.Append(0, 0, records);
    const std::string path = score.Export(folder);
    const std::vector<NiffChunkRead> staff = StaffObjects(ReadDataChunks(path));
    const std::vector<NiffChunkRead> pins = OfKind(staff, "hrpn");
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].fields["direction"].toInt(), 2);
    // The end node carries direction 0, so the hairpin's direction is read from its first node.
    EXPECT_EQ(pins[1].fields["direction"].toInt(), 0);
    const std::vector<NiffChunkRead> pedals = OfKind(staff, "pdlp");
    ASSERT_EQ(pedals.size(), 3u);
    // 5 opens the pedal, 8 stands between and 4 closes it. Both parts have the same style in their
    // records, so their place in the line decides between 8 and 4.
    EXPECT_EQ(Values(QJsonArray{pedals[0].fields["shape"], pedals[1].fields["shape"],
                                pedals[2].fields["shape"]}),
              (std::vector<int>{5, 8, 4}));
    const int height = OfKind(ReadDataChunks(path), "sthd")[0].TagValue(17);
    // x is 200, the second part's m_nDx, not the box's right edge at 500. y is the bottom of the
    // box, 140, counted from the foot of the stave.
    EXPECT_EQ(Values(pedals[2].Tag(1)), (std::vector<int>{200, 140 - height}));
    const std::vector<NiffChunkRead> octaves = OfKind(staff, "octv");
    ASSERT_EQ(octaves.size(), 2u);
    EXPECT_EQ(StringAt(path, octaves[0].fields["text"].toInt()), "8va");
}

TEST(NiffExportSigns, ChordLabelsWriteTheAtSignForFlat)
{
    CTempFolder folder;
    ExportedScore score;
    ChordDiagramRecord symbol = Boxed<ChordDiagramRecord>("guch", 300, -60, 360, -20);
    symbol.m_Chord.m_bRoot = 7 | 0x80; // B flat
    // Two bytes copy the character 7 and its terminating zero.
    std::memcpy(symbol.m_Chord.m_szExtension, "7", 2);
    // The second record is the same chord with a grid added. Both must write a chrd, but the gtgr
    // comes from this one alone.
    ChordDiagramRecord grid = symbol;
    // The high digit is the number of strings, 6, and the low digit the number of frets, 5, as the
    // chunk's fields must read below.
    grid.m_Chord.m_bGrid = 0x65;
    grid.m_Chord.m_bPosition = 3;
    grid.m_Chord.m_awStrings[0] = 0x20;          // a cross
    grid.m_Chord.m_awStrings[1] = 0x10 | 1;      // a dot at the first row
    grid.m_Chord.m_awStrings[2] = 0x10;          // an open dot
    grid.m_Chord.m_awStrings[3] = 0x10 | 0x0c;   // the twelfth row
    grid.m_Chord.m_awStrings[4] = 0x80 | 0x5100; // a barre to string 5 at row 1
    score.Append(0, 0, Concat({QuarterNote(300), {BytesOf(symbol), BytesOf(grid)}}));
    for (char variant : {'C', 'D'}) {
        SCOPED_TRACE(variant);
        const std::string path = score.Export(folder, variant);
        const std::vector<NiffChunkRead> staff = StaffObjects(ReadDataChunks(path));
        const std::vector<NiffChunkRead> chords = OfKind(staff, "chrd");
        ASSERT_EQ(chords.size(), 2u);
        EXPECT_EQ(StringAt(path, chords[0].fields["text"].toInt()), "B@7");
        const std::vector<NiffChunkRead> grids = OfKind(staff, "gtgr");
        ASSERT_EQ(grids.size(), 1u);
        EXPECT_EQ(grids[0].fields["strings"].toInt(), 6);
        EXPECT_EQ(grids[0].fields["frets"].toInt(), 5);
        // The text has one character a string. The first row is 1, the open dot 9 and the twelfth
        // row C; the barre's string and the untouched last one are 0. The cross is A in variant D
        // but 0 in C. Variant D also appends the barre, 451 for index 4 to 5 at row 1, and the
        // position as /3.
        EXPECT_EQ(StringAt(path, grids[0].fields["text"].toInt()),
                  variant == 'D' ? "A19C00\\451/3" : "019C00");
    }
}

TEST(NiffExportSigns, AHyphenatedWordOverThreeChords)
{
    CTempFolder folder;
    ExportedScore score;
    const std::vector<int> offsets = score.Append(
        0, 0, Concat({QuarterNote(300), QuarterNote(400), QuarterNote(500), QuarterNote(600)}));
    score.SelectStave(0, 0);
    // The second byte tells whether the word goes on: 0e after Hal and le, 0d at the end of lu and
    // la. A hex escape takes in every hex digit that follows, so a syllable beginning with a to f
    // or a digit would need its literal split.
    const char* syllables[] = {"\x04\x0eHal", "\x04\x0ele", "\x04\x0dlu", "\x04\x0dla"};
    for (int i = 0; i < 4; ++i)
        ASSERT_GT(
            CChordCursor(&score.doc.Score(), 0, offsets[std::size_t(3 * i)]).SetLyric(syllables[i]),
            0);
    struct Case {
        char variant;
        std::vector<std::string> texts;
        std::vector<int> ids; // -999: no id
        std::vector<int> nodes;
        int verse;
    };
    // Variant C puts the whole word on the first chord, and the chords it covers get no text and
    // the id -1. Variant B writes each syllable by itself with an id of its own. Variant D also
    // joins the word but ties its three chords together by id 0, with a node count of 3 on the
    // first, and counts verses from 0. The word la stands alone in all three.
    const Case cases[] = {
        {'C', {"Hal\\-le\\-lu", "", "", "la"}, {-999, -1, -1, -999}, {-999, -999, -999, -999}, 1},
        {'B', {"Hal", "le", "lu", "la"}, {0, 1, 2, 3}, {-999, -999, -999, -999}, 1},
        {'D', {"Hal\\-le\\-lu", "", "", "la"}, {0, 0, 0, -999}, {3, -999, -999, -999}, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.variant);
        const std::string path = score.Export(folder, row.variant);
        const std::vector<NiffChunkRead> lyrics = OfKind(ReadDataChunks(path), "lyrc");
        ASSERT_EQ(lyrics.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            // A text of -1 means no string, so it must not be looked up; it is compared as an
            // empty string.
            const int text = lyrics[i].fields["text"].toInt();
            EXPECT_EQ(text == -1 ? std::string() : StringAt(path, text), row.texts[i]) << i;
            EXPECT_EQ(lyrics[i].TagValue(18), row.ids[i]) << i;
            EXPECT_EQ(lyrics[i].TagValue(28), row.nodes[i]) << i;
            EXPECT_EQ(lyrics[i].fields["verse"].toInt(), row.verse);
        }
    }
}
