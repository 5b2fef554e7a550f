// Files of older versions made by an independent writer (a Python script
// written from the layout of the format, not from our code), and our files
// parsed by the same script.

#include "geometry/bezier_curve.h"
#include "platform/vov_document_tables.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"
#include "support/scripted_message_box.h"
#include "vov_test_support.h"
#include "vovdoc/vov_format.h"
#include "vovdoc/vovdoc_strings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

namespace
{

// Made once for the suite and shared by its tests, so the script runs a single time. The tests
// alter the bytes they have read, never the files in this folder.
TempFolder* g_pFixtures = nullptr;

class VovFixtures : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        g_pFixtures = new TempFolder;
        // The script gets a command word and the folder to fill. An exit status other than 0 fails
        // the set-up, as the tests have nothing to read without its files.
        const std::string command = std::string(ORVANTA_PYTHON) + " " + ORVANTA_VOV_FIXTURE_WRITER +
                                    " write " + g_pFixtures->path;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite()
    {
        delete g_pFixtures;
        g_pFixtures = nullptr;
    }
    // Reads the file again on each call, so a caller may change the bytes it gets. Version 264 is
    // the file v264.vov, and the version has to be one the script writes.
    static std::vector<std::uint8_t> Fixture(int version)
    {
        return ReadFileBytes(g_pFixtures->path + "/v" + std::to_string(version) + ".vov");
    }
};

// The record of a tag in the first stave of a read score; null when absent.
const std::uint8_t* findRecord(ScoreContext* context, const char* tag)
{
    // Goes from the top down to the first stave and leaves the cursor there, which
    // textStyleOfFirstEntry relies on.
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, 0);
    SelectSystem(context, 0, 0);
    SelectStave(context, 0, 0);
    std::uint8_t* block = GetScoreCursor(context, 0)->m_pStave;
    const auto* header = StaveHeaderOf(block);
    // Byte 4 of a record is its size, so adding it leads to the next record: after one of 18 bytes
    // at 0 the walk goes on at 18. It ends at the used count, so free space is not searched. The
    // pointer returned leads into the stave block itself and is not a copy.
    for (int at = 0; at < header->m_nUsed; at += StaveStreamOf(block)[at + 4])
        if (HasTag(StaveStreamOf(block) + at, tag))
            return StaveStreamOf(block) + at;
    return nullptr;
}

// Copies the bytes instead of casting the pointer, as a record need not lie at an address fit for
// a 16-bit read. The value is in the machine's byte order, unlike the words of the file, which
// have the high byte first.
std::uint16_t word(const std::uint8_t* record, int at)
{
    std::uint16_t v;
    std::memcpy(&v, record + at, 2);
    return v;
}

std::uint16_t textStyleOfFirstEntry(ScoreContext* context)
{
    // Called for the cursor it leaves on the first stave; the record found is not needed.
    findRecord(context, "sbeg");
    std::uint8_t* block = GetScoreCursor(context, 0)->m_pStave;
    // The first entry is taken from the last 4 bytes of the block, and its style is the second
    // word of these. In a block of 1024 bytes that is the word at 1022.
    return word(block + StaveHeaderOf(block)->m_nSize - 4, 2);
}

} // namespace

// Each row holds what one version's file must look like after reading, so a value that changes
// between two rows shows where a conversion stops. The note's word, for example, is 0x16 up to 288
// and 0x116 from 290. Whoever moves such a limit has to look at the rows on both sides of it.
TEST_F(VovFixtures, EveryOlderVersionReadsWithItsConversions)
{
    struct Row {
        int version;
        int dynamicsVelocity;   // "dyns" byte 17: stored from 290, else the table's
        std::uint8_t stem[14];  // "stem" bytes 22..35
        std::uint8_t noteTail;  // "not~" byte 14 (and 13)
        std::uint16_t noteWord; // "not~" word 16
        int textStyle;          // style of the text's entry; -1 without a text table
        int styleCount;
        int beatUnit;
        const char* drum; // the named drum pattern, "" for none
    };
    // Stem bytes: up to 272 one packed byte 0xF5 gives 22 = 0xC0, 23 = 0xC0,
    // then 26 and 25; to 288 no 27, 28, 30; to 292 no 31; to 295 the document
    // defaults 72, 25, 50, 25 at 32..35.
    const std::uint8_t oldest[14] = {0xC0, 0xC0, 0, 25, 26, 0, 0, 0, 0, 0, 72, 25, 50, 25};
    // Bytes 27, 28, 30 and 31 are not stored by these versions and come out as 0. The other bytes
    // below 32 hold their own offset, so one read from the wrong place shows as a wrong number.
    const std::uint8_t middle[14] = {22, 23, 24, 25, 26, 0, 0, 29, 0, 0, 72, 25, 50, 25};
    const std::uint8_t later[14] = {22, 23, 24, 25, 26, 27, 28, 29, 30, 0, 72, 25, 50, 25};
    const std::uint8_t with31[14] = {22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 72, 25, 50, 25};
    // From 297 the last four are stored too, so 32 to 35 replace the document defaults.
    const std::uint8_t newest[14] = {22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
    // An array cannot be initialised from another array, so the rows leave the stem bytes empty
    // and this fills them in.
    auto copy = [](Row row, const std::uint8_t* stem) {
        std::memcpy(row.stem, stem, 14);
        return row;
    };
    // The two oldest versions have five styles and no text entry to check. From 272 there are six,
    // and the entry uses index 5 up to 297 and index 2 at 298.
    const Row rows[] = {
        copy({264, 85, {}, 85, 0x16, -1, 5, 4, ""}, oldest),
        copy({265, 85, {}, 85, 0x16, -1, 5, 4, ""}, oldest),
        copy({272, 85, {}, 85, 0x16, 5, 6, 4, ""}, oldest),
        copy({274, 85, {}, 14, 0x16, 5, 6, 4, ""}, middle),
        copy({276, 85, {}, 14, 0x16, 5, 6, 4, ""}, middle),
        copy({284, 85, {}, 14, 0x16, 5, 6, 4, ""}, middle),
        copy({288, 85, {}, 14, 0x16, 5, 6, 4, ""}, middle),
        copy({290, 99, {}, 14, 0x116, 5, 6, 4, ""}, later),
        copy({294, 99, {}, 14, 0x116, 5, 6, 4, "Rock1"}, with31),
        copy({295, 99, {}, 14, 0x116, 5, 6, 4, "Rock1"}, with31),
        copy({297, 99, {}, 14, 0x116, 5, 6, 4, "Rock1"}, newest),
        copy({298, 99, {}, 14, 0x116, 2, 6, 4, "Rock1"}, newest),
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        ReadTarget target;
        ScriptedMessageBox box;
        ASSERT_EQ(target.Read(Fixture(row.version)), VovError::None);
        // Old versions are converted silently, so any message fails the row.
        EXPECT_TRUE(box.Calls().empty());
        CScore& score = *target.doc.GetScore();
        ScoreContext* context = score.GetContext();
        EXPECT_EQ(score.m_nFileVersion, row.version);
        EXPECT_EQ(std::string(context->m_szTitle), "Title " + std::to_string(row.version));
        EXPECT_EQ(context->m_nBeatUnit, row.beatUnit);
        EXPECT_EQ(score.m_TextStyles.GetCount(), row.styleCount);

        const std::uint8_t* dyns = findRecord(context, "dyns");
        ASSERT_NE(dyns, nullptr);
        // The 85 expected below 290 is not in the file but comes from the table in g_VovDocBlock,
        // so this row depends on no other test leaving that table changed.
        EXPECT_EQ(dyns[17], row.dynamicsVelocity);
        const std::uint8_t* stem = findRecord(context, "stem");
        ASSERT_NE(stem, nullptr);
        EXPECT_EQ(std::vector<std::uint8_t>(stem + 22, stem + 36),
                  std::vector<std::uint8_t>(row.stem, row.stem + 14));
        const std::uint8_t* note = findRecord(context, "not~");
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note[14], row.noteTail);
        // Byte 13 must equal byte 14 in each version, also in the old ones where both are 85.
        EXPECT_EQ(note[13], row.noteTail);
        EXPECT_EQ(word(note, 16), row.noteWord);
        // The old pedal end part comes back under its new tag, fields in place.
        const std::uint8_t* pedal = findRecord(context, "ped^");
        ASSERT_NE(pedal, nullptr);
        // These fields hold their own offsets, so one that moved while the tag was changed would
        // show.
        EXPECT_EQ(word(pedal, 8), 8);
        EXPECT_EQ(word(pedal, 10), 10);
        EXPECT_EQ(pedal[14], 14);
        // The record must have been renamed, not added next to the old one.
        EXPECT_EQ(findRecord(context, "ped~"), nullptr);
        if (row.textStyle >= 0) {
            EXPECT_EQ(textStyleOfFirstEntry(context), row.textStyle);
        }
        const CDrumPatternList& drums = target.doc.m_DrumTrack;
        // Files before 294 have no drum pattern, and the list must then count none, not one with
        // an empty name.
        EXPECT_EQ(drums.CountNamed(), row.drum[0] != 0 ? 1 : 0);
        if (row.drum[0] != 0) {
            EXPECT_EQ(drums.FindAt(0)->m_strName, row.drum);
        }
    }
}

// A file older than 290 stores no volume with its dynamics marks: they take
// the volume the user set in the table, and a newer file keeps its own.
TEST_F(VovFixtures, OldDynamicsTakeTheTablesVolumeAsTheUserSetIt)
{
    // The table is global and outlives the test, so the whole block is saved here and put back at
    // the end; the version test expects 85 from it.
    const VovDocumentBlock saved = g_VovDocBlock;
    // Mark 7 is the one in the fixture's record, as the check of byte 16 confirms. The 90 differs
    // both from the 85 the table had and from the 99 in the newer file, so the result tells which
    // source was used.
    SetDynamicsVelocity(7, 90);
    for (const auto& [version, velocity] : {std::pair{288, 90}, std::pair{290, 99}}) {
        SCOPED_TRACE(version);
        ReadTarget target;
        ASSERT_EQ(target.Read(Fixture(version)), VovError::None);
        const std::uint8_t* dyns = findRecord(target.doc.GetScore()->GetContext(), "dyns");
        ASSERT_NE(dyns, nullptr);
        EXPECT_EQ(dyns[16], 7);
        EXPECT_EQ(dyns[17], velocity);
    }
    g_VovDocBlock = saved;
}

// The record keeps the curve as four points of two words each, x before y: the start at 22, the
// inner points at 26 and 30, the end at 34. The rows give the ends as they must be after reading,
// and the inner points are checked against the curve code.
TEST_F(VovFixtures, OldCurvesGetTheirStartAndInnerPoints)
{
    struct Point {
        int x;
        int y;
    };
    struct Row {
        int version;
        const char* tag;
        Point start;
        Point end;
        bool inner; // inner points made between start and end
    };
    // The turned slur is expected to start at x 300 and end at x 100, while the tie runs from left
    // to right.
    const Row rows[] = {
        // A curve that touches the top of its box runs from its first point.
        {264, "tieb", {100, 20}, {300, 60}, true},
        {265, "tieb", {100, 20}, {300, 60}, true},
        // Otherwise it is turned round.
        {264, "slur", {300, 70}, {100, 50}, true},
        {265, "slur", {300, 70}, {100, 50}, true},
        // Newer files hold all four points as they are.
        {272, "tieb", {0, 0}, {300, 60}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.version) + " " + row.tag);
        ReadTarget target;
        ASSERT_EQ(target.Read(Fixture(row.version)), VovError::None);
        const std::uint8_t* r = findRecord(target.doc.GetScore()->GetContext(), row.tag);
        ASSERT_NE(r, nullptr);
        // Coordinates are signed, but word gives 0 to 65535; the cast turns 0xFFFF back into -1.
        auto at = [r](int offset) { return static_cast<std::int16_t>(word(r, offset)); };
        EXPECT_EQ(at(22), row.start.x);
        EXPECT_EQ(at(24), row.start.y);
        EXPECT_EQ(at(34), row.end.x);
        EXPECT_EQ(at(36), row.end.y);
        if (row.inner) {
            // Sorted first, because a turned curve starts at its right end. For the slur this
            // gives 100 and 300, the same as for the tie.
            const int low = std::min(row.start.x, row.end.x);
            const int high = std::max(row.start.x, row.end.x);
            for (int x : {at(26), at(30)}) {
                EXPECT_GT(x, low);
                EXPECT_LT(x, high);
            }
            // The inner points are those of the curve made from one end or
            // from the other ...
            const bool tie = std::string_view(row.tag) == "tieb";
            BezierCurve forward{{row.start.x, row.start.y}, {}, {}, {row.end.x, row.end.y}};
            // The same ends in the other order. CurveControlPoints fills in p1 and p2 from the
            // ends and may bend the curve to the other side when they are swapped, so both curves
            // are worked out.
            BezierCurve backward{forward.p3, {}, {}, forward.p0};
            ASSERT_EQ(CurveControlPoints(forward, tie), 1);
            ASSERT_EQ(CurveControlPoints(backward, tie), 1);
            const bool fromStart = at(26) == forward.p1.x && at(28) == forward.p1.y &&
                                   at(30) == forward.p2.x && at(32) == forward.p2.y;
            // The backward curve's p2 is the inner point next to the record's start, so it is
            // compared with the point at 26, and p1 with the one at 30.
            const bool fromEnd = at(26) == backward.p2.x && at(28) == backward.p2.y &&
                                 at(30) == backward.p1.x && at(32) == backward.p1.y;
            EXPECT_TRUE(fromStart || fromEnd);
            // ... the one that bends into the box: hanging from ends on its
            // top, rising from ends low in it.
            const int top = at(10);
            const int bottom = at(14);
            // Halfway along a cubic curve the point is (p0 + 3 p1 + 3 p2 + p3) / 8, taken here for
            // y. The chord is the height of the straight line at the same place: (20 + 60) / 2 =
            // 40 for the tie and (70 + 50) / 2 = 60 for the slur.
            const double middle = (at(24) + 3.0 * at(28) + 3.0 * at(32) + at(36)) / 8.0;
            const double chord = (at(24) + at(36)) / 2.0;
            EXPECT_GT(middle, top);
            EXPECT_LT(middle, bottom);
            // y grows downwards, so a hanging curve has the larger y in its middle. The 10 demands
            // a real bend and not just a rounding difference: the tie's middle has to lie beyond
            // 50, and the slur's, which rises, below 50.
            if (at(24) == top || at(36) == top)
                EXPECT_GT(middle, chord + 10);
            else
                EXPECT_LT(middle, chord - 10);
        }
    }
}

TEST_F(VovFixtures, OlderStyleTablesTakeTheTitleStylesOfTheScore)
{
    ReadTarget target;
    ASSERT_EQ(target.Read(Fixture(297)), VovError::None);
    const CTextStyleTable& styles = target.doc.GetScore()->m_TextStyles;
    const std::vector<TextStyle> defaults = DefaultTextStyles();
    // The default names fill indexes 0 to 4 and "Custom" comes after them. That is the index 5
    // which the text entry of the 297 file must have in the version test.
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(styles.GetAt(i)->m_szName, defaults[static_cast<std::size_t>(i)].m_szName);
    EXPECT_STREQ(styles.GetAt(5)->m_szName, "Custom");
}

// The rows change only the first six bytes of a good 298 file, so nothing but the magic or the
// version can cause a refusal. A message of 0 means that no box may appear.
TEST_F(VovFixtures, RefusedVersionsAndTheOtherMagic)
{
    struct Row {
        const char* name;
        const char* magic;
        int version;
        VovError result;
        int message;
    };
    const Row rows[] = {
        {"266 lies between accepted versions", "VOV ", 266, VovError::BadVersion,
         IDS_VOV_INCORRECT_VERSION},
        {"277 lies between accepted versions", "VOV ", 277, VovError::BadVersion,
         IDS_VOV_INCORRECT_VERSION},
        {"300 is newer than the writer", "VOV ", 300, VovError::BadVersion,
         IDS_VOV_INCORRECT_VERSION},
        {"EMNF reads as VOV", "EMNF", 298, VovError::None, 0},
        {"any other magic", "VOX ", 298, VovError::BadFormat, IDS_VOV_INCORRECT_FORMAT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto bytes = Fixture(298);
        // Four bytes, without the literal's closing zero, which would otherwise overwrite the
        // first byte of the version.
        std::memcpy(bytes.data(), row.magic, 4);
        // High byte first: 266 is 0x010A and goes in as 01 0A.
        bytes[4] = static_cast<std::uint8_t>(row.version >> 8);
        bytes[5] = static_cast<std::uint8_t>(row.version);
        ScriptedMessageBox box;
        ReadTarget target;
        EXPECT_EQ(target.Read(bytes), row.result);
        if (row.message == 0) {
            EXPECT_TRUE(box.Calls().empty());
        } else {
            ASSERT_EQ(box.Calls().size(), 1u);
            EXPECT_EQ(box.Calls()[0].textId, row.message);
            EXPECT_EQ(box.Calls()[0].icon, platform::MsgIcon::Error);
        }
    }
}

// Our reader could share a mistake with our writer and still read its files. The script does not
// use our code, so it would show such a mistake.
TEST_F(VovFixtures, TheIndependentParserReadsOurFiles)
{
    SampleScore sample({.scoreParts = 1, .pages = 1, .systems = 1, .staves = 2}, 6);
    CDrumPatternList drums;
    // Only a beginning is given. The end is then expected as 2147483647, the largest signed 32-bit
    // number, which the summary shows next to the 3.
    drums.AddFrom("Rock1", 3);
    TempFolder folder;
    const std::string path = folder.path + "/ours.vov";
    WriteFileBytes(path, WriteToBytes(sample.score, &drums));
    // The shell sends the script's output to a file, because std::system hands back only a status.
    const std::string command = std::string(ORVANTA_PYTHON) + " " + ORVANTA_VOV_FIXTURE_WRITER +
                                " parse " + path + " > " + folder.path + "/summary.json";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto summary = ReadFileBytes(folder.path + "/summary.json");
    const std::string text(summary.begin(), summary.end());
    // Pieces of the summary's exact text, spaces included, each of which may stand anywhere in it.
    // The record lists run from bracket to bracket, so a record that is missing, added or out of
    // order in either stave breaks the match.
    const char* expected[] = {
        "\"version\": 299",
        "\"drums\": [[3, 2147483647, \"Rock1\"]]",
        "\"tempo\": 96",
        "\"templates\": [\"Piano\", \"Violin\"]",
        "\"records\": [\"sbeg\", \"arpg\", \"barl\", \"beam\", \"bea~\", \"clef\", \"grcn\", "
        "\"kysg\", \"not~\", \"stem\", \"stdr\", \"tmsg\", \"tupl\", \"tup~\", \"vrte\", "
        "\"dyns\", \"temp\", \"repe\", \"tieb\", \"tie-\", \"tril\", \"tri-\", \"slur\", "
        "\"slu-\", \"dyna\", \"dyn-\", \"all8\", \"all^\", \"rept\", \"rep-\", \"text\", "
        "\"guch\", \"pedl\", \"pedd\", \"ped^\", \"fing\", \"temk\", \"bowg\", \"brth\", "
        "\"sfzd\", \"sfz^\", \"ritt\", \"rit^\", \"acct\", \"acc^\", \"cres\", \"cre^\", "
        "\"send\"]",
        "\"records\": [\"sbeg\", \"clef\", \"vrte\", \"stem\", \"not~\", \"barl\", \"dyns\", "
        "\"send\"]",
    };
    for (const char* piece : expected)
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\nin " << text;
}

// The typed record views read, field by field, the bytes the independent
// writer put at the offsets of the format, and a write through a view
// changes exactly its field's bytes.
TEST_F(VovFixtures, RecordViewsNameTheBytesTheWriterPutThere)
{
    ReadTarget target;
    ASSERT_EQ(target.Read(Fixture(298)), VovError::None);
    ScoreContext* context = target.doc.GetScore()->GetContext();

    struct Field {
        const char* name;
        int value;
        int expected;
    };
    // Names the tag and the field on a failure and goes on, so one run shows each field that is
    // wrong.
    const auto check = [](const char* tag, std::initializer_list<Field> fields) {
        for (const Field& field : fields)
            EXPECT_EQ(field.value, field.expected) << tag << " " << field.name;
    };

    // The writer puts each stem byte's own offset in it, but the voice.
    const std::uint8_t* stemBytes = findRecord(context, "stem");
    ASSERT_NE(stemBytes, nullptr);
    // As the bytes hold their own offsets, a view field one byte off would give its neighbour's
    // number. The playback entry with index 3 must read 35, which puts the start of that array at
    // 32.
    const StemRecord& stem = StemView(stemBytes);
    check("stem", {{"value", stem.m_bValue, 16},
                   {"dots", stem.m_bDots, 17},
                   {"shape", stem.m_bShape, 18},
                   {"voice", stem.m_bVoice, 1},
                   {"beams", stem.m_bBeams, 20},
                   {"articulations", stem.m_bArticulations, 21},
                   {"mordent", stem.m_bMordent, 22},
                   {"inverted mordent", stem.m_bInvertedMordent, 23},
                   {"turn", stem.m_bTurn, 24},
                   {"fermata and bowing", stem.m_bFermataBowing, 25},
                   {"tremolo", stem.m_bTremolo, 26},
                   {"arpeggio", stem.m_bArpeggio, 27},
                   {"glissando", stem.m_bGlissando, 28},
                   {"beam side", stem.m_bBeamSide, 29},
                   {"beam across the barline", stem.m_bBeamAcrossBarline, 31},
                   {"playback of an accent", stem.m_abPlayback[3], 35},
                   {"heads", StemNoteCount(stem), 1}});

    const std::uint8_t* noteBytes = findRecord(context, "not~");
    ASSERT_NE(noteBytes, nullptr);
    // The single bytes again hold their offsets, 9 to 12 and 14. The word's two bytes, 01 and 16,
    // differ, so a swapped order would show.
    const NoteRecord& note = NoteView(noteBytes);
    check("not~", {{"position", note.m_bPosition, 9},
                   {"placement", note.m_bPlacement, 10},
                   {"ties", note.m_bTies, 11},
                   {"accidental", note.m_bAccidental, 12},
                   {"velocity", note.m_bVelocity, 14},
                   {"word", note.m_wKept, 0x116}});

    const std::uint8_t* chordBytes = findRecord(context, "vrte");
    ASSERT_NE(chordBytes, nullptr);
    check("vrte", {{"stems", ChordView(chordBytes).m_bStems, 4},
                   {"time", ChordView(chordBytes).m_nTime, 0x4000},
                   {"lyric", ChordView(chordBytes).m_nLyric, 0},
                   {"size", RecordSizeOf(chordBytes), 24}});

    const std::uint8_t* clef = findRecord(context, "clef");
    const std::uint8_t* dynamic = findRecord(context, "dyns");
    const std::uint8_t* text = findRecord(context, "text");
    // Has to stop the test, as the three pointers are used right below.
    ASSERT_TRUE(clef != nullptr && dynamic != nullptr && text != nullptr);
    check("marks", {{"clef", ClefView(clef).m_bClef, 1},
                    {"dynamic mark", DynamicView(dynamic).m_bMark, 7},
                    {"dynamic velocity", DynamicView(dynamic).m_bVelocity, 99},
                    {"text index", TextView(text).m_nText, 4}});

    const std::uint8_t* pedal = findRecord(context, "pedd");
    const std::uint8_t* part = findRecord(context, "ped^");
    ASSERT_TRUE(pedal != nullptr && part != nullptr);
    // Each of the two records is read through the pedal's own view and through the line group's.
    // Both must give 0x0102 for the records word, and its unequal bytes would also reveal a
    // swapped order.
    check("pedal", {{"id", PedalLineView(pedal).m_wId, 1},
                    {"records", PedalLineView(pedal).m_wRecords, 0x0102},
                    {"style", PedalLineView(pedal).m_bStyle, 20},
                    {"group records", LineGroupStartView(pedal).m_wRecords, 0x0102},
                    {"part distance", PedalPartView(part).m_nDx, 8},
                    {"part id", LineGroupPartView(part).m_wId, 10},
                    {"part index", LineGroupPartView(part).m_wPart, 12},
                    {"part style", PedalPartView(part).m_bStyle, 14},
                    {"part suffix", TagSuffixOf(part), '^'},
                    {"part has no box", IsPartRecord(part), true}});

    const std::uint8_t* tie = findRecord(context, "tieb");
    ASSERT_NE(tie, nullptr);
    const CurveRecord& curve = CurveView(tie);
    // Index 3 is the last of the four points, so it is the end of the curve, the same 300 and 60
    // that the curve test reads at 34 and 36.
    check("tieb", {{"id", curve.m_wId, 3},
                   {"last end x", curve.m_aPoints[3].x, 300},
                   {"last end y", curve.m_aPoints[3].y, 60}});

    // Writing one field leaves every other byte of the record as it was.
    std::uint8_t* writable = const_cast<std::uint8_t*>(stemBytes);
    // Copied before the write and over the whole record, so that a change to any byte other than
    // 28 is noticed.
    const std::vector<std::uint8_t> before(writable, writable + sizeof(StemRecord));
    StemView(writable).m_bGlissando = 0xC0;
    std::vector<std::uint8_t> expected = before;
    expected[28] = 0xC0;
    EXPECT_EQ(std::vector<std::uint8_t>(writable, writable + sizeof(StemRecord)), expected);
    std::uint8_t* pedalBytes = const_cast<std::uint8_t*>(pedal);
    PedalLineView(pedalBytes).m_wRecords = 0x0304;
    // Read back by its offset and not through the view, since a view that wrote to the wrong place
    // would also read from there. The id is checked again because it must not change with it.
    EXPECT_EQ(word(pedalBytes, 18), 0x0304);
    EXPECT_EQ(PedalLineView(pedalBytes).m_wId, 1);
}
