// Whole scores through the exporter: the staff clock over real measures,
// the setup section of a score's own settings, the files of several score
// parts, score files of every older version in all four variants, and
// the places where the export keeps going over odd input.

#include "niff/export/niff_export.h"
#include "niff_export_test_support.h"
#include "store/chord_cursor.h"
#include "store/obj_cursor.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_walk.h"
#include "store/text_cursor.h"
#include "store/tree_delete.h"
#include "support/scripted_message_box.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/vov_io.h"

#include <QJsonDocument>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

namespace
{

// A chord with one upward stem and one note, in the order chord, stem, note. The stem's code sets
// the length by powers of two, as the durations below show: 3 is a half, 4 a quarter, 5 an eighth.
// A dot adds half again, so code 3 with one dot lasts 3/4.
std::vector<RecordBytes> NoteOf(int x, int code, int dots = 0)
{
    return {Chord(x), BytesOf(Stem(x, code, 1, kStemUp, dots)), Note(130)};
}

// The setup section's chunks, as the tool decodes them.
QJsonArray SetupMembers(const std::string& path)
{
    // Output that is not JSON parses to a null document and so to an empty object, and the
    // function then returns an empty array. A test therefore needs at least one check that a chunk
    // is present before an absent chunk proves anything.
    const ToolRun parse = RunNiffTool({"parse", path});
    const QJsonObject root =
        QJsonDocument::fromJson(QByteArray::fromStdString(parse.strOutput)).object();
    for (const QJsonValue& value : root["members"].toArray())
        if (value.toObject()["type"].toString() == "setp")
            return value.toObject()["members"].toArray();
    return {};
}

// Searches depth first: a member is compared before its own members, and the first match in file
// order wins. An empty object means not found, and the loop then tries the next sibling. A member
// without nested members yields an empty array, which stops the recursion.
QJsonObject SetupChunk(const QJsonArray& members, const QString& id)
{
    for (const QJsonValue& value : members) {
        const QJsonObject member = value.toObject();
        if (member["id"].toString() == id)
            return member;
        const QJsonObject inner = SetupChunk(member["members"].toArray(), id);
        if (!inner.isEmpty())
            return inner;
    }
    return {};
}

} // namespace

TEST(NiffExportScore, TheStaffClockOverRealMeasures)
{
    struct Case {
        const char* name;
        std::vector<RecordBytes> records;
        std::vector<std::string> events;    // event slices
        std::vector<std::string> measures;  // measure-start slices
        std::vector<std::string> durations; // of the note chunks
    };
    // In the first row the dotted half lasts 1/2 + 1/4 = 3/4, so the closing barline gives both an
    // event slice and a measure start at 3/4. In the second the clock moves by the shorter of the
    // chord's two stems, so the next chord starts at 1/8 while the quarter keeps its 1/4. The last
    // row has no time signature and a measure of 1/1: the fifth quarter falls at 1/1 and its
    // duration is cut to 0/1.
    const Case cases[] = {
        {"a dotted half fills a measure of 3/4",
         Concat({{Barline(50, 1), TimeSignature(80, 3, 4)}, NoteOf(300, 3, 1), {Barline(600, 2)}}),
         {"0/1", "3/4"},
         {"0/1", "3/4"},
         {"3/4"}},
        {"a chord of a quarter and an eighth advances an eighth",
         {Chord(300, 2), BytesOf(Stem(300, 4, 1)), Note(130), BytesOf(Stem(300, 5, 1, kStemDown)),
          Note(126), Chord(400), BytesOf(Stem(400, 4, 1)), Note(130)},
         {"0/1", "1/8"},
         {},
         {"1/4", "1/8", "1/4"}},
        {"an event at the measure's length lasts nothing",
         Concat({{Barline(50, 1)},
                 NoteOf(100, 4),
                 NoteOf(200, 4),
                 NoteOf(300, 4),
                 NoteOf(400, 4),
                 NoteOf(500, 4)}),
         {"0/1", "1/4", "1/2", "3/4", "1/1"},
         {"0/1"},
         {"1/4", "1/4", "1/4", "1/4", "0/1"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new folder and score for each row keep one case's records and files out of the next.
        CTempFolder folder;
        ExportedScore score;
        score.Append(0, 0, row.records);
        const std::vector<NiffChunkRead> staff = StaffObjects(ReadDataChunks(score.Export(folder)));
        EXPECT_EQ(SliceTimes(staff, kEventSlice), row.events);
        EXPECT_EQ(SliceTimes(staff, kMeasureSlice), row.measures);
        std::vector<std::string> durations;
        for (const NiffChunkRead& note : OfKind(staff, "note"))
            durations.push_back(note.Rational("duration"));
        EXPECT_EQ(durations, row.durations);
    }
}

TEST(NiffExportScore, TheSetupSectionComesFromTheScore)
{
    CTempFolder folder;
    ExportedScore score;
    ScoreContext* context = score.Context();
    context->m_Format.m_awWords[3] = 1; // units per millimetre
    // The file counts in centimetres, so 12 units per millimetre become 12 * 10 = 120 absolute
    // units.
    context->m_Format.SetResolution(12);
    // A first character of 0 makes both strings empty, and an empty string must produce no chunk:
    // the two isEmpty checks at the end look for INAM and IART.
    context->m_szTitle[0] = 0;
    context->m_szSubtitle[0] = 0;
    // The styles are edited in a local copy, so the change reaches the score through SetEntries
    // and has to be stored before the export.
    std::vector<TextStyle> styles = score.doc.Score().m_TextStyles.Entries();
    ASSERT_FALSE(styles.empty());
    styles[0].m_Font.m_nWeight = 700;
    styles[0].m_Font.m_bItalic = 1;
    score.doc.Score().m_TextStyles.SetEntries(styles);
    const QJsonArray setup = SetupMembers(score.Export(folder, 'A'));
    const QJsonObject info = SetupChunk(setup, "nnfo")["fields"].toObject();
    EXPECT_EQ(info["standard units"].toInt(), 2) << "centimetres";
    EXPECT_EQ(info["absolute units"].toInt(), 120);
    const QJsonObject font = SetupChunk(setup, "fntd")["fields"].toObject();
    // The mask keeps the two low bits, which are both set for bold with italic; other style bits
    // may have any value.
    EXPECT_EQ(font["style"].toInt() & 3, 3) << "bold and italic";
    EXPECT_TRUE(SetupChunk(setup, "INAM").isEmpty());
    EXPECT_TRUE(SetupChunk(setup, "IART").isEmpty());
}

// ExportParts takes the score parts in order and stops at the first that fails. The part with the
// long texts is placed second, so the first file must stay and pass the tool's check, the failed
// one must not be left on disk, and the third must not be started.
TEST(NiffExportScore, AFailureInTheSecondOfThreeFilesKeepsTheFirstAndWritesNoThird)
{
    ScriptedMessageBox box;
    CTempFolder folder;
    ExportedScore score(3);
    CScore& model = score.doc.Score();
    // Three texts, one a stave (as much as a stave's text table holds),
    // whose strings outgrow the 2-byte offsets of variant A: the third
    // starts past them.
    ScoreContext* context = score.Context();
    // Two strings of 17000 characters take 34000 bytes, past 32767, the highest signed 2-byte
    // value.
    for (int i = 0; i < 3; ++i) {
        // Different texts: an identical one would share its string.
        const std::string text(17000, char('x' + i));
        // The text cursor is given no stave, so the selection made here decides which stave the
        // text goes to.
        score.SelectStave(0, i);
        CTextCursor cursor(&model, 0, -1);
        const int offset = cursor.Insert(LRect{300, 600, 350, 620}, text.c_str());
        ASSERT_GE(offset, 0);
        // Reading the text back makes sure its string was stored; without it the export would have
        // nothing too long to fail on.
        ASSERT_NE(CTextCursor(&model, 0, offset).GetText(), nullptr);
    }
    // New score parts before and after it make it the second of three.
    ResetCursor(context, 0);
    ASSERT_NE(model.SelectScorePart(0, 0), 0);
    // Inserting at 0 pushes the part with the texts to index 1, which is then selected for the
    // next insert. 0x7FFF lies far past the end, so that part goes last.
    ASSERT_EQ(model.InsertScorePart(0, "One", "1"), 1);
    ResetCursor(context, 0);
    ASSERT_NE(model.SelectScorePart(0, 1), 0);
    ASSERT_EQ(model.InsertScorePart(0x7FFF, "Three", "3"), 1);
    ASSERT_EQ(model.GetScorePartCount(), 3);
    ResetCursor(context, 0);
    CNiffExport exporter(model);
    // The result is 1 on failure and 0 on success. Four false flags mean variant A; the first flag
    // alone, as in the second export below, means variant C. With several score parts song.nif
    // becomes song_part1.nif and so on, numbered from 1.
    EXPECT_EQ(exporter.ExportParts(folder.Path("song.nif"), false, false, false, false), 1);

    EXPECT_TRUE(std::filesystem::exists(folder.Path("song_part1.nif")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("song_part2.nif")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("song_part3.nif")));
    EXPECT_EQ(RunNiffTool({"check", folder.Path("song_part1.nif")}).nExit, 0);
    // Variant C's 4-byte offsets take both.
    CNiffExport wide(model);
    EXPECT_EQ(wide.ExportParts(folder.Path("wide.nif"), true, false, false, false), 0);
    EXPECT_EQ(RunNiffTool({"check", folder.Path("wide_part2.nif")}).nExit, 0);
}

TEST(NiffExportScore, TheTenthScorePartsFileIsNumberedTen)
{
    ScriptedMessageBox box;
    CTempFolder folder;
    ExportedScore score;
    CScore& model = score.doc.Score();
    ResetCursor(score.Context(), 0);
    ASSERT_NE(model.SelectScorePart(0, 0), 0);
    // The score begins with one part, and inserting at 1 to 9 adds nine more. Ten is the smallest
    // count that needs a two-digit number in a file name.
    for (int part = 1; part < 10; ++part)
        ASSERT_EQ(model.InsertScorePart(part, "Part", "P"), 1);
    ResetCursor(score.Context(), 0);
    CNiffExport exporter(model);
    ASSERT_EQ(exporter.ExportParts(folder.Path("song.nif"), true, false, false, false), 0);
    EXPECT_EQ(RunNiffTool({"check", folder.Path("song_part10.nif")}).nExit, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("song_part11.nif")));
}

// Eight steps span a stave of five lines, so at a height of 6 a step is less than one unit, and a
// whole number of units per step would be 0. The rest must then get step 4, halfway between the
// bottom line at 0 and the top line at 8, instead of a step worked out from its y.
TEST(NiffExportScore, ARestOnAStaveTooSmallToCountStepsIsOnTheMiddleLine)
{
    CTempFolder folder;
    ExportedScore score;
    // The last argument is the stem's note count; 0 makes it a rest.
    score.Append(0, 0, {Chord(300), BytesOf(Stem(300, 4, 0))});
    score.SelectStave(0, 0);
    SRect* stave = GetStaveRect(score.Context(), 0);
    ASSERT_NE(stave, nullptr);
    // The pointer leads into the score itself, so this changes the stave that is exported. The
    // height asserted from the stave header below proves that the change reached the file.
    stave->bottom = static_cast<std::int16_t>(stave->top + 6);
    ResetCursor(score.Context(), 0);
    const std::vector<NiffChunkRead> chunks = ReadDataChunks(score.Export(folder));
    ASSERT_LT(OfKind(chunks, "sthd")[0].TagValue(17), 8) << "the stave is smaller than eight units";
    const std::vector<NiffChunkRead> rests = OfKind(chunks, "rest");
    ASSERT_EQ(rests.size(), 1u);
    EXPECT_EQ(rests[0].fields["staff step"].toInt(), 4);
}

TEST(NiffExportScore, LyricLinesAfterTheEighthAreNotWritten)
{
    CTempFolder folder;
    ExportedScore score;
    const std::vector<int> offsets = score.Append(0, 0, NoteOf(300, 4));
    score.SelectStave(0, 0);
    std::string lyric;
    // Each verse is the bytes 04 0d and its text, v1 to v9, all joined into one lyric on a single
    // chord.
    for (int verse = 1; verse <= 9; ++verse)
        lyric += std::string("\x04\x0d") + "v" + std::to_string(verse);
    ASSERT_GT(CChordCursor(&score.doc.Score(), 0, offsets[0]).SetLyric(lyric.c_str()), 0);
    const std::string path = score.Export(folder, 'D');
    const std::vector<NiffChunkRead> lyrics = OfKind(ReadDataChunks(path), "lyrc");
    ASSERT_EQ(lyrics.size(), 8u);
    // Variant D counts verses from 0, so the eighth line is verse 7 though its text is v8.
    EXPECT_EQ(lyrics[7].fields["verse"].toInt(), 7);
    EXPECT_EQ(StringAt(path, lyrics[7].fields["text"].toInt()), "v8");
}

namespace
{

// Notes, rests and barlines of each stave of score part 0, in page, system
// and stave order.
struct StaveCounts {
    int nNotes = 0;
    int nRests = 0;
    int nBarlines = 0;
    bool operator==(const StaveCounts&) const = default;
};

// Counts from the score's own records, without the exporter, what CountFile must find in the
// written file. A Select call returns 0 past the last index, which ends its loop. The cursor is
// reset before and after, so the walk starts from a known place and a following export does not
// inherit its last selection.
std::vector<StaveCounts> CountScore(ScoreContext* context)
{
    std::vector<StaveCounts> counts;
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    for (int page = 0; SelectPage(context, 0, page); ++page)
        for (int system = 0; SelectSystem(context, 0, system); ++system)
            for (int stave = 0; SelectStave(context, 0, stave); ++stave) {
                StaveCounts count;
                // A rest is recognized as a stem without notes; a stem that has notes is counted
                // through its note records instead.
                ForEachRecordInBlock(
                    GetScoreCursor(context, 0)->m_pStave, [&count](std::uint8_t* record) {
                        const std::uint32_t tag = TagOfRecord(record);
                        if (tag == ObjTag("not~"))
                            ++count.nNotes;
                        else if (tag == ObjTag("stem") && StemNoteCount(StemView(record)) == 0)
                            ++count.nRests;
                        else if (tag == ObjTag("barl"))
                            ++count.nBarlines;
                    });
                counts.push_back(count);
            }
    ResetCursor(context, 0);
    return counts;
}

// Each stave header opens an entry and the chunks after it add to that entry, so the result
// follows the order of the file. back() needs an entry, so the header has to come before the
// stave's notes, rests and slices. A barline is recognized by the measure start it produces.
std::vector<StaveCounts> CountFile(const std::vector<NiffChunkRead>& chunks)
{
    std::vector<StaveCounts> counts;
    for (const NiffChunkRead& chunk : chunks) {
        if (chunk.id == "sthd")
            counts.emplace_back();
        else if (chunk.id == "note")
            ++counts.back().nNotes;
        else if (chunk.id == "rest" && chunk.fields["shape"].toInt() != 14) // not a breath mark
            ++counts.back().nRests;
        else if (chunk.id == "tmsl" && chunk.fields["type"].toInt() == kMeasureSlice)
            ++counts.back().nBarlines;
    }
    return counts;
}

// Puts the counts into one string so that a failed comparison prints them readably: a stave of 3
// notes, 1 rest and 2 barlines gives "3/1/2 ".
std::string Describe(const std::vector<StaveCounts>& counts)
{
    std::string text;
    for (const StaveCounts& count : counts)
        text += std::to_string(count.nNotes) + "/" + std::to_string(count.nRests) + "/" +
                std::to_string(count.nBarlines) + " ";
    return text;
}

} // namespace

TEST(NiffExportScore, ScoreFilesOfEveryVersionExportInAllVariants)
{
    CTempFolder fixtures;
    const std::string command = std::string(ORVANTA_PYTHON) + " " + ORVANTA_VOV_FIXTURE_WRITER +
                                " write " + fixtures.Path("");
    // A nonzero exit status of the fixture script ends the test here, before the loop could run
    // over an empty folder.
    ASSERT_EQ(std::system(command.c_str()), 0);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fixtures.Path(""))) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this line from being parsed as a
        // function declaration.
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        ScriptedMessageBox box;
        CEMFDoc doc;
        ASSERT_TRUE(doc.CreateScore());
        CVovFile file(std::move(bytes));
        ASSERT_EQ(ReadVovFile(*doc.GetScore(), file, &doc.m_DrumTrack), VovError::None);
        // Counted once, before the exports, so the four variants are held to the same numbers.
        const std::vector<StaveCounts> expected = CountScore(doc.GetScore()->GetContext());
        for (char variant : {'A', 'B', 'C', 'D'}) {
            SCOPED_TRACE(variant);
            CTempFolder folder;
            const std::string path = folder.Path(variant == 'D' ? "score.fin" : "score.nif");
            CNiffExport exporter(*doc.GetScore());
            // Variant D goes through ExportFile. The others go through ExportParts: the first flag
            // is off for A alone, and the other three are on for B alone. The reads below open
            // path itself, without a part number, so a fixture has to hold a single score part.
            const int result = variant == 'D'
                                   ? exporter.ExportFile(path)
                                   : exporter.ExportParts(path, variant != 'A', variant == 'B',
                                                          variant == 'B', variant == 'B');
            ASSERT_EQ(result, 0);
            // The fixtures' records are patterns, not music: their tie and
            // slur have no ends and their pedal line claims more parts than
            // it has, so only the node counts of those may be short.
            const ToolRun check = RunNiffTool({"check", "--symbols", path});
            std::istringstream lines(check.strOutput);
            // A line that is neither ok nor a node count message fails the test and is printed;
            // the exit status is not looked at.
            for (std::string line; std::getline(lines, line);)
                EXPECT_TRUE(line == "ok" || line.find("its node count says") != std::string::npos)
                    << line;
            // The fixtures' staves are all in their systems: the full staff
            // set adds none.
            EXPECT_EQ(Describe(CountFile(ReadDataChunks(path))), Describe(expected));
        }
    }
    // With fewer files the loop above would still pass, so the count shows that the whole set was
    // tried.
    EXPECT_EQ(files, 13);
}

TEST(NiffExportScore, TheFullStaffSetWritesAStaveASystemLeavesOut)
{
    ScriptedMessageBox box;
    CTempFolder folder;
    ExportedScore score(3, 2);
    // The barlines' second argument runs on over the systems: 1 and 2 in the first, 3 and 4 in the
    // second.
    for (int system = 0; system < 2; ++system)
        for (int stave = 0; stave < 3; ++stave)
            score.Append(system, stave,
                         Concat({{Barline(50, 1 + 2 * system)},
                                 NoteOf(300, 4),
                                 {Barline(600, 2 + 2 * system)}}));
    // The middle staff leaves the second system: its stave and its entry go.
    ScoreContext* context = score.Context();
    score.SelectStave(1, 1);
    ASSERT_EQ(DeleteStave(score.doc.doc.GetHeader(), context), 1);
    ResetCursor(context, 0);
    // The staff table is fetched at the cursor's level, so score part, page and system are
    // selected again after the reset. Entry 2 then moves into the gap and the count drops to 2,
    // which keeps the table in step with the two staves that are left.
    ASSERT_NE(SelectScorePart(context, 0, 0), 0);
    ASSERT_NE(SelectPage(context, 0, 0), 0);
    ASSERT_NE(SelectSystem(context, 0, 1), 0);
    SystemStaffTable* table = GetLevelStaffTable(context, 0);
    ASSERT_NE(table, nullptr);
    table->m_aEntries[1] = table->m_aEntries[2];
    table->m_nCount = 2;
    ResetCursor(context, 0);

    const std::string path = score.Export(folder, 'B');
    const std::vector<NiffChunkRead> chunks = ReadDataChunks(path);
    std::vector<int> ids;
    for (const NiffChunkRead& header : OfKind(chunks, "sthd"))
        ids.push_back(header.TagValue(18));
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 0, 1, 2})) << "every entry of the master table";
    // Index 4, counted from 0, is the fifth header: three staves of the first system, then staff 0
    // and staff 1 of the second, the deleted one. Four barlines a measure of 1/1 apart stand at
    // 0/1, 1/1, 2/1 and 3/1, and the last two belong to the second system.
    const std::vector<NiffChunkRead> empty = StaffObjects(chunks, 4);
    EXPECT_TRUE(OfKind(empty, "note").empty());
    EXPECT_EQ(SliceTimes(empty, kMeasureSlice), (std::vector<std::string>{"2/1", "3/1"}))
        << "the empty staff takes the present staff's barlines";
    // Outside the full staff set only the present staves are written.
    const std::vector<NiffChunkRead> plain = ReadDataChunks(score.Export(folder, 'C'));
    // Three staves in the first system and two in the second make five.
    EXPECT_EQ(OfKind(plain, "sthd").size(), 5u);
}

TEST(NiffExportScore, AStaveOfEveryKindExportsInAllVariants)
{
    CTempFolder folder;
    ExportedScore score;
    score.Append(0, 0, EveryKindStave());
    // The text's string and the first chord's lyric.
    score.SelectStave(0, 0);
    CScore& model = score.doc.Score();
    // An offset of -1 starts the search before the first record. The offset it finds then opens a
    // cursor of the fitting type on that record.
    CObjCursor finder(&model, 0, -1);
    const int text = finder.FindNext(ObjTag("text"));
    ASSERT_GE(text, 0);
    ASSERT_GT(CTextCursor(&model, 0, text).SetText("Espressivo"), 0);
    const int chord = CObjCursor(&model, 0, -1).FindNext(ObjTag("vrte"));
    ASSERT_GE(chord, 0);
    ASSERT_GT(CChordCursor(&model, 0, chord).SetLyric("\x04\x0dLa"), 0);
    ResetCursor(score.Context(), 0);
    // Counted after the text and the lyric are set, so the numbers belong to the score as it is
    // exported.
    const std::vector<StaveCounts> expected = CountScore(score.Context());
    for (char variant : {'A', 'B', 'C', 'D'}) {
        SCOPED_TRACE(variant);
        const std::vector<NiffChunkRead> chunks = ReadDataChunks(score.Export(folder, variant));
        EXPECT_EQ(Describe(CountFile(chunks)), Describe(expected));
        const std::vector<NiffChunkRead> staff = StaffObjects(chunks);
        // Each of these kinds must occur at least once, so a symbol that one variant drops is
        // reported by its id. Ids are four characters long, which is why "tie " keeps its blank.
        for (const char* id :
             {"clef", "keys", "time", "tmpo", "text", "octv", "pdlp", "hrpn", "ornm",
              "slur", "stem", "note", "acdl", "beam", "tie ", "dynm", "chrd", "tupl",
              "rest", "rept", "fing", "artc", "arpg", "lyrc", "barl"})
            EXPECT_FALSE(OfKind(staff, id).empty()) << id;
    }
}
