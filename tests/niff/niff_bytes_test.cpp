// The bytes of single chunks and tags, case by case: each case builds on a
// form with a chunk length table, a string table and one staff, compares the
// chunk it made with the bytes the file format gives, and has the whole file
// checked by the NIFF tool.

#include "niff/niff_bytes.h"
#include "niff/niff_form.h"
#include "niff_test_support.h"

#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{

// One row of the table. The builder runs on a form that already holds its length table, string
// table, page, system and staff, and hands back a chunk that the form or string table still owns,
// so the pointer is good only while that form lives.
struct BytesCase {
    const char* name;
    // Only 4 selects the long chunk length table; any other value gets the short one. It has to
    // agree with the builder, which picks the matching Long or short chunk methods itself.
    int width; // of string offsets
    std::function<const CNiffChunk*(CNiffForm&, CNiffStringTable&)> build;
    // The whole chunk: four-character code, four-byte big-endian size, data, and a final zero when
    // the size is odd. That last pad is not counted in the size. The spaces only group fields for
    // the reader.
    const char* hex;
};

// Names serve as test names once other characters become underscores, so two names must still
// differ after that change. Fields that a builder leaves unset are expected as zeros.
const BytesCase kBytesCases[] = {
    {"augd without tags is its header alone", 2,
     [](CNiffForm& f, CNiffStringTable&) { return f.NewAugmentationDot(nullptr); },
     "61756764 00000000"},
    {"stem without tags is its header alone", 2,
     [](CNiffForm& f, CNiffStringTable&) { return f.NewStem(nullptr); }, "7374656d 00000000"},
    {"acdl with a 4-byte tag has size 7 and a pad after the tag", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         // Size 7 is one shape byte, two bytes of tag header (id 01, length 04) and four of data.
         // The pad comes after the tag and outside the size, and -2 is stored as fffe.
         auto* accidental = f.NewAccidental(nullptr);
         accidental->SetShape(2);
         f.AddAbsolutePlacement(accidental)->SetShorts(1, -2);
         return accidental;
     },
     "6163646c 00000007 02 0104 0001fffe 00"},
    {"a tag of size 1 is padded inside its chunk", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         // Unlike a chunk's pad, a tag's pad counts in the size of the chunk around it: 2 + 1 + 1
         // = 4, while the tag's own length byte stays 1.
         auto* stem = f.NewStem(nullptr);
         f.AddNumberOfFlags(stem)->SetByte(0, 3);
         return stem;
     },
     "7374656d 00000004 1b01 03 00"},
    {"a tag of size 3 is padded inside its chunk", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         auto* stem = f.NewStem(nullptr);
         // Three data bytes give 2 + 3 + 1 = 6, the tag's length byte again leaving out the pad.
         auto* placement = f.AddLogicalPlacement(stem);
         placement->SetByte(0, 1);
         placement->SetByte(1, 2);
         placement->SetByte(2, 3);
         return stem;
     },
     "7374656d 00000006 1603 010203 00"},
    {"a tag of size 0 is two bytes", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         auto* stem = f.NewStem(nullptr);
         f.AddInvisible(stem);
         return stem;
     },
     "7374656d 00000002 1300"},
    {"stfg occupies 14 bytes", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         // The group list hangs on system 0 of page 0, which the test body adds before it calls
         // the builder. The 14 bytes are 8 of header, 5 of data and the pad.
         auto* grouping = f.NewStaffGrouping(f.NewGroupList(f.SystemList(0, 0)));
         grouping->SetGroupingType(3);
         grouping->SetFirstStaff(0);
         grouping->SetLastStaff(1);
         return grouping;
     },
     "73746667 00000005 03 0000 0001 00"},
    {"a page without systems is an empty list of 12 bytes", 2,
     [](CNiffForm& f, CNiffStringTable&) { return f.AddPage(); }, "4c495354 00000004 70616765"},
    {"A and the empty string make a table of 3 and a pad", 2,
     [](CNiffForm&, CNiffStringTable& strings) {
         // "A" and its zero take offsets 0 and 1, so the empty string starts at 2 and adds just
         // its zero. Adding "A" again returns the first offset and leaves the table at 3 bytes.
         EXPECT_EQ(strings.AddString("A", false), 0);
         EXPECT_EQ(strings.AddString("", false), 2);
         EXPECT_EQ(strings.AddString("A", false), 0);
         return &strings;
     },
     "7374626c 00000003 41 00 00 00"},
    {"an INFO text of 4 has size 5 and a pad", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         // The terminating zero counts in the size, 4 + 1 = 5; the second zero is the chunk's pad.
         auto* text = f.NewInfoICOP(f.NewInfoList());
         text->SetText("abcd");
         return text;
     },
     "49434f50 00000005 6162636400 00"},
    {"a long part name offset is four bytes", 4,
     [](CNiffForm& f, CNiffStringTable& strings) {
         // 4659 characters and their zero fill 4660 bytes, so the next string starts at 0x1234, an
         // offset whose four bytes show their order.
         strings.AddString(std::string(4659, 'x'), true);
         EXPECT_EQ(strings.AddString("B", true), 4660);
         auto* part = f.NewPartLong(f.NewPartsList());
         part->SetName(4660);
         part->SetAbbreviation(-1);
         part->SetNumberOfStaves(2);
         part->SetMidiChannel(-1);
         return part;
     },
     "70617274 0000000e 0000 00001234 ffffffff 02 ff 00 00"},
    {"a short part name offset is two bytes", 2,
     [](CNiffForm& f, CNiffStringTable& strings) {
         // "Flute" with its zero takes 6 bytes, which puts "Fl." at offset 6. The transposition is
         // a signed byte, -2 being fe.
         auto* part = f.NewPart(f.NewPartsList());
         part->SetPartId(3);
         part->SetName(strings.AddString("Flute", false));
         part->SetAbbreviation(strings.AddString("Fl.", false));
         part->SetTransposition(-2);
         return part;
     },
     "70617274 0000000a 0003 0000 0006 00 00 00 fe"},
    {"a new arpg's shape byte is zero", 2,
     [](CNiffForm& f, CNiffStringTable&) { return f.NewArpeggio(nullptr); },
     "61727067 00000001 00 00"},
    {"a version of 8 characters or more has no terminating zero", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         // The version field is a fixed 8 bytes, so the ninth character is dropped and the program
         // type follows straight after the 8.
         auto* info = f.NewNiffInfo(f.SetupList());
         info->SetVersion("123456789");
         info->SetProgramType(1);
         info->SetStandardUnits(3);
         info->SetAbsoluteUnits(300);
         info->SetMidiClocksPerQuarter(-1);
         return info;
     },
     "6e6e666f 0000000e 3132333435363738 01 03 012c ffff"},
    {"a short version is filled with zeros", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         auto* info = f.NewNiffInfo(f.SetupList());
         info->SetVersion("6a");
         return info;
     },
     "6e6e666f 0000000e 3661000000000000 00 00 0000 0000"},
    {"common time is -1 over 255", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         auto* time = f.NewTimeSignature(nullptr);
         time->SetTopNumber(-1);
         time->SetBottomNumber(255);
         return time;
     },
     "74696d65 00000002 ff ff"},
    {"a tempo marking with long offsets", 4,
     [](CNiffForm& f, CNiffStringTable& strings) {
         // The first string of a fresh table lies at offset 0. The size is 4 for the offset, 4 for
         // the beat unit and 2 for the beats: 10.
         auto* tempo = f.NewTempoMarkingLong(nullptr);
         tempo->SetText(strings.AddString("Allegro", true));
         EXPECT_TRUE(tempo->SetBeatUnit(1, 4));
         tempo->SetBeatsPerMinute(120);
         return tempo;
     },
     "746d706f 0000000a 00000000 0001 0004 0078"},
    {"a tempo marking with short offsets", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         // An offset of -1 is stored as ffff here and as ffffffff in the long form.
         auto* tempo = f.NewTempoMarking(nullptr);
         tempo->SetText(-1);
         EXPECT_TRUE(tempo->SetBeatUnit(3, 8));
         tempo->SetBeatsPerMinute(60);
         return tempo;
     },
     "746d706f 00000008 ffff 0003 0008 003c"},
    {"a lyric's verse follows its short offset", 2,
     [](CNiffForm& f, CNiffStringTable& strings) {
         auto* lyric = f.NewLyric(nullptr);
         lyric->SetText(strings.AddString("la", false));
         lyric->SetVerseNumber(2);
         return lyric;
     },
     "6c797263 00000003 0000 02 00"},
    {"an octave sign's text follows three bytes", 4,
     [](CNiffForm& f, CNiffStringTable&) {
         auto* octave = f.NewOctaveSignLong(nullptr);
         octave->SetNumberOfOctaves(1);
         octave->SetAboveOrBelow(2);
         octave->SetType(3);
         octave->SetText(-1);
         return octave;
     },
     "6f637476 00000007 01 02 03 ffffffff 00"},
    {"a font description with short offsets", 2,
     [](CNiffForm& f, CNiffStringTable& strings) {
         auto* font = f.NewFontDescription(f.NewFontsList());
         font->SetFontName(strings.AddString("Times New Roman", false));
         font->SetSize(12);
         font->SetSpaceHeight(5);
         font->SetWhere(1);
         font->SetStyle(3);
         return font;
     },
     "666e7464 00000009 0000 000c 0005 0001 03 00"},
    {"a guitar grid with long offsets", 4,
     [](CNiffForm& f, CNiffStringTable&) {
         auto* grid = f.NewGuitarGridLong(nullptr);
         grid->SetNumberOfFrets(5);
         grid->SetNumberOfStrings(6);
         grid->SetText(-1);
         return grid;
     },
     "67746772 00000006 05 06 ffffffff"},
    {"a page header's score-part info with a long offset", 4,
     [](CNiffForm& f, CNiffStringTable&) {
         auto* header = f.NewPageHeader(f.PageList(0));
         // The tag's data is 6 bytes: a SHORT at position 0, then at position 2 an offset 4 bytes
         // wide.
         auto* info = f.AddScorePartInfoLong(header);
         info->SetShortAt(0, 1);
         info->SetOffsetAt(2, 4, -1);
         return header;
     },
     "70676864 00000008 a106 0001 ffffffff"},
    {"a note's fields", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         auto* note = f.NewNotehead(nullptr);
         note->SetShape(4);
         note->SetStaffStep(-2);
         EXPECT_TRUE(note->SetDuration(3, 8));
         return note;
     },
     "6e6f7465 00000006 04 fe 0003 0008"},
    {"a duration past a SHORT is stored reduced", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         // Neither 40000 nor 80000 fits a signed 16-bit field, whose limit is 32767; divided by
         // their common factor 40000 they become 1/2.
         auto* note = f.NewNotehead(nullptr);
         EXPECT_TRUE(note->SetDuration(40000, 80000));
         return note;
     },
     "6e6f7465 00000006 00 00 0001 0002"},
    {"a grace note's offset and a voice", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         // Tags follow the chunk's own fields in the order they were added: 6 bytes of fields, 6
         // for the grace note and 4 for the voice make 16.
         auto* note = f.NewNotehead(nullptr);
         EXPECT_TRUE(f.AddGraceNote(note)->SetRational(1, 16));
         f.AddVoiceId(note)->SetShort(3);
         return note;
     },
     "6e6f7465 00000010 00 00 0000 0000 0e04 00010010 2f02 0003"},
    {"a tuplet description: two ratios and two codes", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         // The ratios are stored as given: 2/8 stays 0002 0008 and is not reduced to 1/4.
         auto* tuplet = f.NewTuplet(nullptr);
         EXPECT_TRUE(f.AddTupletDescription(tuplet)->SetTuplet(3, 8, 2, 8, 1, 2));
         return tuplet;
     },
     "7475706c 0000000c 2d0a 0003 0008 0002 0008 01 02"},
    {"a part voice: a byte and a SHORT at offset 1", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         auto* part = f.NewPart(f.NewPartsList());
         part->SetName(-1);
         part->SetAbbreviation(-1);
         // The SHORT sits at an odd position with no alignment byte before it, giving 02 0005. The
         // 3 data bytes then take a pad, so the chunk's size is 10 + 2 + 3 + 1 = 16.
         auto* voice = f.AddPartVoice(part);
         voice->SetByte(0, 2);
         voice->SetShortAt(1, 5);
         return part;
     },
     "70617274 00000010 0000 ffff ffff 00 00 00 00 1703 020005 00"},
    {"an anchor override names a chunk kind", 2,
     [](CNiffForm& f, CNiffStringTable&) {
         auto* slur = f.NewSlur(nullptr);
         f.AddAnchorOverride(slur)->SetFourCC(NiffFourCC("pghd"));
         f.AddBezierIncoming(slur)->SetShorts(-3, 4);
         return slur;
     },
     "736c7572 0000000c 0304 70676864 0504 fffd0004"},
};

class NiffChunkBytes : public ::testing::TestWithParam<BytesCase>
{
};

TEST_P(NiffChunkBytes, MatchTheFileFormat)
{
    const BytesCase& c = GetParam();
    CNiffForm form(NiffFourCC("NIFF"));
    if (c.width == 4)
        form.NewChunkLengthTableLong(form.SetupList());
    else
        form.NewChunkLengthTable(form.SetupList());
    // The string table goes into the setup list after the length table, and both exist before a
    // builder can add strings or chunks.
    CNiffStringTable* strings = form.NewStringTable(form.SetupList());
    // Page, system and staff are added from the outside in, so builders can look up page 0 and its
    // system 0. The builder that adds a page therefore makes a second one, which is why its list
    // is empty.
    form.AddPage();
    form.AddSystem();
    form.AddStaff();
    ASSERT_NE(strings, nullptr);

    const CNiffChunk* chunk = c.build(form, *strings);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(Hex(BytesOf(*chunk)), Packed(c.hex));
    // An empty string means that no size rule was found broken; otherwise the text itself shows up
    // in the failure.
    EXPECT_EQ(BrokenSizeRule(form), "");
    // A form in error stops the case here, before it is written out and handed to the tool.
    ASSERT_FALSE(form.HasError());

    const std::string file = FileOf(form);
    // The form's size, like a chunk's, leaves out its own 8 bytes of code and length.
    EXPECT_EQ(file.size(), std::size_t(form.Size()) + 8);
    CTempFolder folder;
    const ToolRun check = CheckFile(folder, file);
    EXPECT_EQ(check.nExit, 0) << check.strOutput;
}

INSTANTIATE_TEST_SUITE_P(Cases, NiffChunkBytes, ::testing::ValuesIn(kBytesCases),
                         [](const ::testing::TestParamInfo<BytesCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "a note's fields" becomes "a_note_s_fields".
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

} // namespace
