// The setup section of an exported file as the NIFF tool reads it back:
// units, parts in each variant, fonts, INFO texts and the score-part count;
// and the names of the files of several score parts.

#include "failing_allocator.h"
#include "niff/niff_bytes.h"
#include "niff/niff_form.h"
#include "niff/niff_part_map.h"
#include "niff/niff_setup_section.h"
#include "niff/score_part_file_name.h"
#include "niff_test_support.h"

#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

namespace
{

using nlohmann::json;

// Source shared by the setup tests. The last two numbers of an instrument come back as its part's
// transposition (-12 for the piano) and as the value of its tag 162 (73, 0 and 46).
NiffSetupSource twoInstruments()
{
    NiffSetupSource source;
    source.instruments = {
        {"Flute", "Fl.", 0, 73}, {"Piano", "Pno.", -12, 0}, {"Harp", "Hp.", 0, 46}};
    source.styles = {{"Times New Roman", 12, 700, true, false}, {"Arial", 10, 600, false, true}};
    return source;
}

// The setup list of the file the form writes, as the tool parses it.
json parsedSetup(const CNiffForm& form)
{
    CTempFolder folder;
    const std::string path = folder.Path("setup.nif");
    const std::string bytes = FileOf(form);
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the tool opens it. The explicit byte count keeps zero bytes from ending the write
    // early.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    // The checks here are EXPECT because the fatal ASSERT forms can't be used in a function that
    // returns a value; on a failure the tool's own output becomes the message.
    const ToolRun check = RunNiffTool({"check", path});
    EXPECT_EQ(check.nExit, 0) << check.strOutput;
    const ToolRun parse = RunNiffTool({"parse", path});
    EXPECT_EQ(parse.nExit, 0) << parse.strOutput;
    // The setup list is the first member of a form, ahead of the data list.
    return json::parse(parse.strOutput)["members"][0];
}

// Searches only the direct members and returns the first match; an empty type accepts any. The
// result points into the list, so the parsed JSON must outlive it, and it is null when nothing
// matches.
const json* member(const json& list, const std::string& id, const std::string& type = "")
{
    for (const json& m : list["members"])
        if (m["id"] == id && (type.empty() || m.value("type", "") == type))
            return &m;
    return nullptr;
}

std::string stringAt(const json& setup, int offset)
{
    for (const json& s : (*member(setup, "stbl"))["strings"])
        if (s["offset"] == offset)
            return s["text"];
    return "<none>";
}

struct UnitsCase {
    int unitWord, resolution;
    int standardUnits, absoluteUnits;
};

TEST(NiffSetupSection, UnitsFromThePageFormat)
{
    // Word 1 gives standard units 2 and ten times the resolution, 12 becoming 120. Word 2 also
    // gives 2 but keeps its 118, while 0 and 3 give 1 and keep the resolution as it is.
    const UnitsCase cases[] = {{1, 12, 2, 120}, {2, 118, 2, 118}, {0, 300, 1, 300}, {3, 72, 1, 72}};
    for (const UnitsCase& c : cases) {
        SCOPED_TRACE(c.unitWord);
        NiffSetupSource source = twoInstruments();
        source.nUnitWord = c.unitWord;
        source.nResolution = c.resolution;
        CNiffForm form(NiffFourCC("NIFF"));
        ASSERT_NE(BuildSetupSection(form, source, {"6a"}), nullptr);
        const json setup = parsedSetup(form);
        const json& fields = (*member(setup, "nnfo"))["fields"];
        EXPECT_EQ(fields["version"], "6a");
        EXPECT_EQ(fields["program type"], 2);
        EXPECT_EQ(fields["standard units"], c.standardUnits);
        EXPECT_EQ(fields["absolute units"], c.absoluteUnits);
        EXPECT_EQ(fields["midi clocks per quarter"], -1);
    }
}

TEST(NiffSetupSection, PartsWithTheirVoicesOutsideTheSingleFile)
{
    CNiffForm form(NiffFourCC("NIFF"));
    ASSERT_NE(BuildSetupSection(form, twoInstruments(), {"6a"}), nullptr);
    const json setup = parsedSetup(form);
    // The string table follows the parts it names.
    std::vector<std::string> order;
    // A list is recorded by its type and a plain chunk by its id, since only lists have a "type"
    // entry; so the parts list shows up as "prts" and the string table as "stbl".
    for (const json& m : setup["members"])
        order.push_back(m.value("type", m["id"].get<std::string>()));
    EXPECT_EQ(order, (std::vector<std::string>{"clt ", "nnfo", "prts", "stbl", "fnts", "INFO"}));
    const json& parts = *member(setup, "LIST", "prts");
    // Fatal on purpose: the lines below index the array, and indexing a const JSON array beyond
    // its end is undefined.
    ASSERT_EQ(parts["members"].size(), 3u);
    const json& piano = parts["members"][1];
    EXPECT_EQ(piano["fields"]["part id"], 1);
    EXPECT_EQ(stringAt(setup, piano["fields"]["name"]), "Piano");
    EXPECT_EQ(stringAt(setup, piano["fields"]["abbreviation"]), "Pno.");
    // Without a part map each instrument is a single part of one staff, the piano included.
    EXPECT_EQ(piano["fields"]["staves"], 1);
    EXPECT_EQ(piano["fields"]["midi channel"], -1);
    EXPECT_EQ(piano["fields"]["midi cable"], -1);
    EXPECT_EQ(piano["fields"]["transposition"], -12);
    // Four voice tags with id 23 come first, then the instrument tag with id 162.
    ASSERT_EQ(piano["tags"].size(), 5u);
    for (int voice = 0; voice < 4; ++voice) {
        EXPECT_EQ(piano["tags"][voice]["id"], 23);
        // Voices count from 1 and their second value goes up in tens: {1, 0}, {2, 10}, {3, 20},
        // {4, 30}.
        EXPECT_EQ(piano["tags"][voice]["values"], json::array({voice + 1, voice * 10}));
    }
    // Each part keeps its instrument in a tag of the program's own.
    for (int p = 0; p < 3; ++p) {
        const json& part = parts["members"][std::size_t(p)];
        ASSERT_EQ(part["tags"].size(), 5u);
        EXPECT_EQ(part["tags"][4]["id"], 162);
        EXPECT_EQ(part["tags"][4]["values"], json::array({std::array{73, 0, 46}[std::size_t(p)]}));
    }
}

TEST(NiffSetupSection, SingleFileHasEmptyNamesAndTheScorePartCount)
{
    // A count of 1 writes no tag at all; 2 writes one tag 160 that holds the count.
    for (const int scoreParts : {1, 2}) {
        SCOPED_TRACE(scoreParts);
        NiffSetupSource source = twoInstruments();
        source.nScoreParts = scoreParts;
        CNiffForm form(NiffFourCC("FFIN"));
        ASSERT_NE(BuildSetupSection(form, source, {"1.0", false, true}), nullptr);
        const json setup = parsedSetup(form);
        const json& info = *member(setup, "nnfo");
        if (scoreParts == 1) {
            EXPECT_FALSE(info.contains("tags"));
        } else {
            ASSERT_EQ(info["tags"].size(), 1u);
            EXPECT_EQ(info["tags"][0]["id"], 160);
            EXPECT_EQ(info["tags"][0]["values"], json::array({2}));
        }
        for (const json& part : (*member(setup, "LIST", "prts"))["members"]) {
            EXPECT_EQ(stringAt(setup, part["fields"]["name"]), "");
            // Neither the voice tags nor the instrument tag go into this variant.
            EXPECT_FALSE(part.contains("tags"));
        }
        const json& texts = *member(setup, "LIST", "INFO");
        EXPECT_EQ(texts["members"][0]["text"], std::string(kFfinCopyright));
    }
}

TEST(NiffSetupSection, SplitInstrumentsTakeConsecutiveIds)
{
    // A system with the flute and two piano staves, one with the flute only;
    // the harp plays nowhere.
    CNiffPartMap map;
    // Staves are counted between the start and the end of a system, one call for each staff, with
    // the instrument's index in the source as argument.
    map.StartSystem();
    map.CountStaff(0);
    map.CountStaff(1);
    map.CountStaff(1);
    map.EndSystem();
    map.StartSystem();
    map.CountStaff(0);
    map.EndSystem();
    // Instrument 1 has two staves in the first system, which is what makes a split; the second
    // system, without it, doesn't undo that.
    ASSERT_TRUE(map.HasSplitParts());

    CNiffForm form(NiffFourCC("NIFF"));
    NiffSetupVariant variant{"6b", true};
    // The variant holds only a pointer, so the map has to live until the section is built.
    variant.pSplitParts = &map;
    ASSERT_NE(BuildSetupSection(form, twoInstruments(), variant), nullptr);
    const json setup = parsedSetup(form);
    const json& parts = (*member(setup, "LIST", "prts"))["members"];
    // One flute, two pianos and no harp. The count equals that of the instruments by chance, so
    // the names below tell the two cases apart.
    ASSERT_EQ(parts.size(), 3u);
    const char* names[] = {"Flute", "Piano", "Piano"};
    for (int i = 0; i < 3; ++i) {
        // The fixed part, four tags 23 and the instrument's tag 162.
        EXPECT_EQ(parts[i]["size"], 14 + 4 * 6 + 4);
        EXPECT_EQ(parts[i]["fields"]["part id"], i);
        // Both halves of the piano keep the same name; only their part ids, 1 and 2, differ.
        EXPECT_EQ(stringAt(setup, parts[i]["fields"]["name"]), names[i]);
    }
}

TEST(NiffPartMap, NumbersPartsInOrderAndStavesInTurn)
{
    CNiffPartMap map;
    map.StartSystem();
    // Part 7 comes before part 2 and its staves aren't adjacent, so neither the order of first use
    // nor a run of equal numbers can give the right result.
    for (const int part : {7, 2, 7, 7})
        map.CountStaff(part);
    map.EndSystem();
    EXPECT_EQ(map.LargestCount(7), 3);
    EXPECT_EQ(map.LargestCount(2), 1);
    EXPECT_EQ(map.LargestCount(5), 0);
    map.ResetPartCounters();
    // Ids follow the part numbers, not the order of counting: part 2 takes id 0 and part 7 the ids
    // 1 to 3. Each call for part 7 moves on to its next staff, hence 1 here and 2 below.
    EXPECT_EQ(map.MapPartId(7), 1);
    EXPECT_EQ(map.MapPartId(2), 0);
    EXPECT_EQ(map.MapPartId(7), 2);
    // A part that was never counted has no id.
    EXPECT_EQ(map.MapPartId(5), -1);
    // The reset starts the staves of each part from the first again, so part 7 goes back from 2 to
    // 1.
    map.ResetPartCounters();
    EXPECT_EQ(map.MapPartId(7), 1);
}

struct FontCase {
    NiffTextStyle style;
    int size;
    int bits;
};

TEST(NiffSetupSection, FontsFromTheTextStyles)
{
    // The size is the style's size times -20, so 12 gives -240. Weight 700 with the first flag
    // gives 3 and the second flag alone gives 4. Weights 600 and 800 add nothing, so a weight
    // above 700 isn't treated like 700.
    const FontCase cases[] = {
        {{"Times New Roman", 12, 700, true, false}, -240, 3},
        {{"Arial", 10, 600, false, false}, -200, 0},
        {{"Arial", 8, 400, false, true}, -160, 4},
        {{"Courier", 9, 800, false, false}, -180, 0},
    };
    NiffSetupSource source = twoInstruments();
    source.styles.clear();
    for (const FontCase& c : cases)
        source.styles.push_back(c.style);
    CNiffForm form(NiffFourCC("NIFF"));
    ASSERT_NE(BuildSetupSection(form, source, {"6b", true}), nullptr);
    const json setup = parsedSetup(form);
    const json& fonts = (*member(setup, "LIST", "fnts"))["members"];
    // One font is written for each style and in the same order, which lets the loop pair them by
    // index.
    ASSERT_EQ(fonts.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stringAt(setup, fonts[i]["fields"]["font name"]), cases[i].style.strFace);
        EXPECT_EQ(fonts[i]["fields"]["size"], cases[i].size);
        EXPECT_EQ(fonts[i]["fields"]["space height"], 0);
        EXPECT_EQ(fonts[i]["fields"]["where"], -1);
        EXPECT_EQ(fonts[i]["fields"]["style"], cases[i].bits);
    }
}

TEST(NiffSetupSection, InfoTextsNameTitleAndComposerWhenThereAreSome)
{
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named);
        NiffSetupSource source = twoInstruments();
        if (named) {
            source.strTitle = "Sonata";
            source.strComposer = "Anon.";
        }
        CNiffForm form(NiffFourCC("NIFF"));
        ASSERT_NE(BuildSetupSection(form, source, {"6a"}), nullptr);
        const json setup = parsedSetup(form);
        std::vector<std::string> texts;
        for (const json& text : (*member(setup, "LIST", "INFO"))["members"])
            texts.push_back(text["id"].get<std::string>() + ":" + text["text"].get<std::string>());
        // The list pins the order as well as the texts: the composer comes before the title, and
        // an empty title or composer gets no chunk rather than an empty one.
        std::vector<std::string> expected = {"ICOP:" + std::string(kNiffCopyright),
                                             "IENG:" + std::string(kNiffEngineer),
                                             "ISFT:TERVALA's ORVANTA 2.0"};
        if (named) {
            expected.push_back("IART:Anon.");
            expected.push_back("INAM:Sonata");
        }
        EXPECT_EQ(texts, expected);
    }
}

TEST(NiffSetupSection, OutOfMemoryAtEachAllocation)
{
    NiffSetupSource source = twoInstruments();
    source.strTitle = "A title longer than a string keeps in itself";
    // Each round moves the failure one allocation further on, so every allocation of the build
    // gets its turn. The loop ends with the first round in which n lies beyond the last
    // allocation.
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        // Declared outside the inner block so that the form can still be examined after the
        // failure is switched off.
        std::optional<CNiffForm> form;
        CNiffStringTable* strings;
        bool failed;
        {
            // The block holds only the code under test; allocations made by the test framework or
            // by the size check must not be the ones that fail.
            CAllocationFailure failure(n);
            form.emplace(NiffFourCC("NIFF"));
            strings = BuildSetupSection(*form, source, {"6a"});
            failed = failure.Failed();
        }
        // A round without a failure must be a full success, which also shows that the loop ended
        // for the right reason.
        if (!failed) {
            EXPECT_NE(strings, nullptr);
            break;
        }
        // A failed build reports null and sets the form's error, without an exception reaching the
        // test, and the partly built tree must still have consistent sizes.
        EXPECT_EQ(strings, nullptr);
        EXPECT_TRUE(form->HasError());
        EXPECT_EQ(BrokenSizeRule(*form), "");
    }
}

struct FileNameCase {
    const char* path;
    int index;
    const char* name;
};

TEST(ScorePartFileName, NumberBeforeTheExtension)
{
    // The index counts from 0 and the number in the name from 1, without leading zeros: 8 gives 9
    // and 9 gives 10. Only a dot inside the last path component starts an extension, so "a.b/song"
    // has none, and neither has ".song", whose dot is its first character.
    const FileNameCase cases[] = {
        {"song.nif", 0, "song_part1.nif"},
        {"/home/a/song.nif", 8, "/home/a/song_part9.nif"},
        {"/home/a/song.nif", 9, "/home/a/song_part10.nif"},
        {"/home/a/song.niff", 2, "/home/a/song_part3.niff"},
        {"/home/a.b/song", 1, "/home/a.b/song_part2"},
        {"/home/a/.song", 0, "/home/a/.song_part1"},
    };
    for (const FileNameCase& c : cases)
        EXPECT_EQ(MakeScorePartFileName(c.path, c.index), c.name);
}

} // namespace
