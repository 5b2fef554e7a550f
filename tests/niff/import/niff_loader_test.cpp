// The NIFF loader over files the NIFF tool wrote: each failure said once
// with its own message, the index and rectangles of a good file, the
// cursors, tags and strings, and damaged files read without a read outside.

#include "niff/import/niff_import_file.h"
#include "niff/import/niff_import_host.h"
#include "niff/niff_bytes.h"
#include "niff_import_files.h"
#include "support/scripted_message_box.h"

#include <gtest/gtest.h>
#include <random>

namespace
{

// One tool-written file by its case name, with the text id its load must show. The name is also
// the way to the file on disk, through ImportCase.
struct LoadCase {
    const char* name;
    int message; // 0: loads
};

// Changes a case's bytes before it is loaded.
std::string changed(const std::string& name, void (*change)(std::string&))
{
    // The changed copy gets a name of its own, so the case stays as it was. All changes of one
    // case share that name, so a copy must be loaded before the next is written.
    std::string bytes = ReadBytes(ImportCase(name));
    change(bytes);
    return WriteCase(name + "_changed", bytes);
}

// Takes one LoadCase per test and needs no setup, since each test builds its own message box and
// file.
class LoaderCodes : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(LoaderCodes, EachFailedLoadSaysItsOneMessage)
{
    ScriptedMessageBox box;
    CNiffFile file;
    const bool loaded = file.Load(ImportCase(GetParam().name));
    EXPECT_EQ(loaded, GetParam().message == 0);
    if (GetParam().message == 0) {
        EXPECT_TRUE(box.Calls().empty());
    } else {
        // An assertion, not an expectation, because the next two lines index the first call and
        // need it to exist.
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, GetParam().message);
        EXPECT_EQ(box.Calls()[0].args.at(0), ImportCase(GetParam().name));
    }
}

// One id can answer several causes: 57364 is expected for both units cases and also for
// page_without_height and slices_at_zero. The last argument makes the case name the test's suffix,
// so the names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, LoaderCodes,
    ::testing::Values(LoadCase{"frame", 0}, LoadCase{"version_upper", 0}, LoadCase{"version_6a", 0},
                      LoadCase{"version_blank", 57363}, LoadCase{"version_6c", 57363},
                      LoadCase{"centimetres_default", 0}, LoadCase{"points", 0},
                      LoadCase{"units_none", 57364}, LoadCase{"units_bad", 57364},
                      LoadCase{"no_parts_list", 57361}, LoadCase{"parts_list_empty", 0},
                      LoadCase{"no_info", 57361}, LoadCase{"setup_not_first", 57361},
                      LoadCase{"data_not_next", 57362}, LoadCase{"page_without_height", 57364},
                      LoadCase{"staff_without_height", 0},
                      LoadCase{"lone_synthesised_staff", 57362}, LoadCase{"staff_width_0", 0},
                      LoadCase{"slices_at_zero", 57364}, LoadCase{"systems_300", 0},
                      LoadCase{"long_tag_at_end", 0}, LoadCase{"strings_without_nul", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NiffLoader, TheFormHeaderAndSize)
{
    // The change is a plain function pointer, which the lambdas below convert to because they
    // capture nothing.
    struct Case {
        const char* what;
        void (*change)(std::string&);
        int message;
    };
    // Bytes 4 to 7 hold the form size, which counts from byte 8. A file longer than its size says
    // still loads, a shorter one does not. The last two sizes wrap when 8 is added in 32 bits:
    // 0xFFFFFFFF gives 7 and 0xFFFFFFF8 gives 0, so a wrapped sum would look as if it fitted.
    // Twelve bytes hold just the form header and are refused as a bad header, not as a short file.
    const Case cases[] = {
        {"a byte short", [](std::string& b) { b.pop_back(); }, 57360},
        {"a byte more", [](std::string& b) { b.push_back('\0'); }, 0},
        {"little-endian RIFF", [](std::string& b) { b.replace(0, 4, "RIFF"); }, 57365},
        {"FFIN form", [](std::string& b) { b.replace(8, 4, "FFIN"); }, 57365},
        {"twelve bytes", [](std::string& b) { b.resize(12); }, 57365},
        {"form size 0xFFFFFFFF", [](std::string& b) { b.replace(4, 4, "\xff\xff\xff\xff"); },
         57360},
        {"form size 0xFFFFFFF8", [](std::string& b) { b.replace(4, 4, "\xff\xff\xff\xf8"); },
         57360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMessageBox box;
        CNiffFile file;
        EXPECT_EQ(file.Load(changed("frame", c.change)), c.message == 0);
        // Checks the count for loads and failures alike, and stops before the index below when a
        // message is absent.
        ASSERT_EQ(box.Calls().size(), c.message == 0 ? 0u : 1u);
        if (c.message != 0) {
            EXPECT_EQ(box.Calls()[0].textId, c.message);
        }
    }
}

TEST(NiffLoader, AFileThatCannotBeReadIsSaidOnce)
{
    ScriptedMessageBox box;
    CNiffFile file;
    EXPECT_FALSE(file.Load(ImportCase("no_such_file")));
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, 24791);
    // The system's reason goes in the detail, apart from the text id, so it must not be empty.
    EXPECT_FALSE(box.Calls()[0].detail.empty());
}

TEST(NiffLoader, TheVersionMessageShowsSevenCharactersAtMost)
{
    ScriptedMessageBox box;
    CNiffFile file;
    EXPECT_FALSE(file.Load(ImportCase("version_long")));
    ASSERT_EQ(box.Calls().size(), 1u);
    // Argument 0 is the path, as in the other load messages; argument 1 is the version, cut to
    // seven characters.
    EXPECT_EQ(box.Calls()[0].args.at(1), "6bcdefg");
    EXPECT_EQ(box.Calls()[0].icon, platform::MsgIcon::Information);
}

TEST(NiffLoader, UnitsAndTheirDefaults)
{
    struct Case {
        const char* name;
        int units;
        int factor;
        int version;
    };
    // The factor goes with the unit: 300 with unit 1, 118 with unit 2 and 1 with unit 3. 118 is
    // 300 per inch turned into centimetres, 300 / 2.54 = 118.1, without its fraction. Only
    // version_6a gives version index 0.
    for (const Case& c : {Case{"frame", 1, 300, 1}, Case{"centimetres_default", 2, 118, 1},
                          Case{"points", 3, 1, 1}, Case{"version_6a", 1, 300, 0}}) {
        SCOPED_TRACE(c.name);
        CNiffFile file;
        ASSERT_TRUE(file.Load(ImportCase(c.name)));
        EXPECT_EQ(file.StandardUnits(), c.units);
        EXPECT_EQ(file.UnitsFactor(), c.factor);
        EXPECT_EQ(file.VersionIndex(), c.version);
        EXPECT_FALSE(file.LongStringOffsets());
    }
}

TEST(NiffLoader, TheIndexKeepsTheStavesPlacedRectangles)
{
    CNiffFile file;
    ASSERT_TRUE(file.Load(ImportCase("frame")));
    // Two pages of two systems of two staves make the eight staves below. Indexes count from 0, so
    // page 2, system 2 and staff 2 are each one past the last and give -1, not 0.
    EXPECT_EQ(file.GetPageCount(), 2);
    EXPECT_EQ(file.GetSystemCount(1), 2);
    EXPECT_EQ(file.GetSystemCount(2), -1);
    EXPECT_EQ(file.GetStaffCount(1, 1), 2);
    EXPECT_EQ(file.GetStaffCount(1, 2), -1);
    EXPECT_EQ(file.GetStaffLineCount(0, 0, 1), 5);
    EXPECT_EQ(file.GetStaffLineCount(0, 0, 2), -1);
    EXPECT_EQ(file.Parts().size(), 1u);
    EXPECT_EQ(file.Fonts().size(), 1u);
    // The staves lie in one flat list in file order, so staff 1 of system 1 on page 0 is entry 1 *
    // 2 + 1 = 3. Placed rectangles include their last pixel: 300 + 1800 - 1 = 2099 and 1100 + 100
    // - 1 = 1199.
    ASSERT_EQ(file.Staves().size(), 8u);
    // Staff 1 of system 1 of page 0: placed at (300, 1100), 1800 by 100.
    EXPECT_EQ(file.Staves()[3].rect, (NiffRect{300, 1100, 2099, 1199}));
    EXPECT_EQ(file.Staves()[3].nStaffNumber, 1);
    EXPECT_EQ(file.Staves()[3].nPartId, 0);
    EXPECT_EQ(file.Systems()[1].rect, (NiffRect{300, 900, 2099, 1199}));
    EXPECT_EQ(file.Pages()[0].nWidth, 2400);
    EXPECT_EQ(file.Pages()[0].nHeight, 3300);
    EXPECT_FALSE(file.IsPandrell());
}

TEST(NiffLoader, OneStaffWithoutHeightLaysEveryStaffOutFromItsSlices)
{
    CNiffFile file;
    ASSERT_TRUE(file.Load(ImportCase("staff_without_height")));
    // Each staff: measure starts at 0 and 900 (width 900), y 100 (height
    // 100). The page of 2400 x 3300 holds 900 wide: margin 750; four staves
    // and two systems share the rest: gap (3300 - 1500 - 400) / 4 = 350.
    const NiffRect expected[] = {{750, 750, 1650, 850},
                                 {750, 1200, 1650, 1300},
                                 {750, 2000, 1650, 2100},
                                 {750, 2450, 1650, 2550}};
    // Both pages are laid out alike, so staves 4 to 7 repeat the first four. The four gaps are one
    // inside each system and two between the systems: 1300 + 2 * 350 = 2000. These rectangles end
    // at left plus width, 750 + 900 = 1650, without the pixel that placed ones take off.
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(file.Staves()[std::size_t(k)].rect, expected[k % 4]) << k;
    }
    // A system's rectangle runs from the top of its first staff to the bottom of its last.
    EXPECT_EQ(file.Systems()[0].rect, (NiffRect{750, 750, 1650, 1300}));
}

TEST(NiffLoader, PagesThatDoNotHoldTheirSystems)
{
    CNiffFile square;
    ASSERT_TRUE(square.Load(ImportCase("square_page")));
    // The lowest staff ends at 1199 and is 100 high: 1199 + 200 + 1.
    EXPECT_EQ(square.Pages()[0].nWidth, 1000);
    // The extra 200 is twice the staff's height, so the page grows to leave room below its lowest
    // staff.
    EXPECT_EQ(square.Pages()[0].nHeight, 1400);
    CNiffFile other;
    ASSERT_TRUE(other.Load(ImportCase("short_page")));
    EXPECT_EQ(other.Pages()[0].nWidth, 800);
    EXPECT_EQ(other.Pages()[0].nHeight, 3300);
}

TEST(NiffLoader, TheCursors)
{
    CNiffFile file;
    ASSERT_TRUE(file.Load(ImportCase("frame")));
    // Eight cursors are all there are. With each slot taken, both opening and cloning give -3; a
    // cursor that is closed or out of range gives -2.
    int opened[8];
    for (int& n : opened)
        n = file.OpenCursor();
    EXPECT_EQ(file.OpenCursor(), -3);
    EXPECT_EQ(file.CloneCursor(opened[0]), -3);
    for (int k = 1; k < 8; ++k) {
        EXPECT_EQ(file.CloseCursor(opened[k]), 0);
    }
    EXPECT_EQ(file.CloseCursor(opened[1]), -2);
    EXPECT_EQ(file.SelectPage(9, 0), -2);
    const int n = opened[0];
    // A staff selected alone selects page 0 and system 0.
    EXPECT_EQ(file.SelectStaff(n, 1), 1);
    EXPECT_EQ(file.GetPageIndex(n), 0);
    EXPECT_EQ(file.GetSystemIndex(n), 0);
    EXPECT_EQ(file.GetStaffNumber(n), 1);
    // Negative arguments are moves, not indexes: -2 steps to the next entry and gives -1 when
    // there is none. An index past the end gives -4 instead, so the two cases can be told apart.
    EXPECT_EQ(file.SelectStaff(n, -2), -1);
    EXPECT_EQ(file.SelectStaff(n, 2), -4);
    EXPECT_EQ(file.SelectStaff(n, -3), 0);
    EXPECT_EQ(file.SelectSystem(n, -1), 1);
    // Selecting a system drops the staff selected before it, so no staff of another system stays
    // current.
    EXPECT_EQ(file.GetStaffIndex(n), -1);
    EXPECT_EQ(file.SelectPage(n, -2), 1);
    EXPECT_EQ(file.SelectPage(n, -2), -1);
    // A failed step past the last page keeps page 1 selected.
    EXPECT_EQ(file.GetPageIndex(n), 1);
    EXPECT_EQ(file.GetPageSize(n), std::make_pair(2400, 3300));
    // Here -1 is no failed step: -4 clears the selection, after which the size and the rectangle
    // come back empty.
    EXPECT_EQ(file.SelectPage(n, -4), -1);
    EXPECT_EQ(file.GetPageSize(n), std::make_pair(0, 0));
    EXPECT_EQ(file.GetStaffRect(n), NiffRect{});

    // Chunks of a staff: 0 skips "sthd", a reset starts at it.
    EXPECT_EQ(file.SelectStaff(n, 0), 0);
    const CNiffImage& image = file.Image();
    EXPECT_EQ(image.Id(file.NextStaffChunk(n, 0)), NiffFourCC("tmsl"));
    int x = -1;
    int y = -1;
    EXPECT_TRUE(file.GetPlacement(n, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 100);
    // Cloning works now because seven slots were freed above. The clone takes over the position
    // among the chunks, not just the selected staff.
    const int clone = file.CloneCursor(n);
    ASSERT_GE(clone, 0);
    EXPECT_EQ(file.CurrentChunk(clone), file.CurrentChunk(n));
    EXPECT_TRUE(file.NextStaffChunk(n, -4).IsNone());
    EXPECT_EQ(image.Id(file.NextStaffChunk(n, 1)), NiffFourCC("sthd"));
    // x and y still hold 0 and 100 from the time slice, so the returned flag has to be tested with
    // them. The staff header must not pass off the slice's placement as its own.
    EXPECT_FALSE(file.GetPlacement(n, x, y) && x == 0 && y == 100);
    int slices = 0;
    // Starts with 0 to leave the header out of the count, then steps with 1 until the empty chunk
    // ends the loop.
    for (NiffChunk c = file.NextStaffChunk(n, 0); !c.IsNone(); c = file.NextStaffChunk(n, 1))
        ++slices;
    EXPECT_EQ(slices, 4);
    EXPECT_EQ(image.Id(file.FirstSystemChunk(n)), NiffFourCC("syhd"));
    EXPECT_EQ(file.GetSystemRect(n), file.Systems()[0].rect);
}

TEST(NiffLoader, TagsAndStrings)
{
    CNiffFile file;
    ASSERT_TRUE(file.Load(ImportCase("frame")));
    // An empty chunk asks for the first child, here the staff's header. NextTag below starts in
    // the same way from an empty tag.
    const NiffChunk header = file.Image().NextChild(file.Staves()[0].chunk, {});
    const NiffTag width = file.FindTag(header, 48);
    ASSERT_FALSE(width.IsNone());
    EXPECT_EQ(file.Image().TagShort(width, 0), 1800);
    EXPECT_TRUE(file.FindTag(header, 44).IsNone());
    int tags = 0;
    for (NiffTag tag = file.NextTag(header, {}); !tag.IsNone(); tag = file.NextTag(header, tag))
        ++tags;
    EXPECT_EQ(tags, 5);
    std::int32_t size = 0;
    EXPECT_GE(file.LookupChunkLength(NiffFourCC("part"), size), 0);
    EXPECT_EQ(size, 10);
    // A chunk id without an entry gives -1, while a found one gives 0 or more and fills in the
    // size.
    EXPECT_EQ(file.LookupChunkLength(NiffFourCC("zzzz"), size), -1);
    EXPECT_EQ(file.GetString(0), "Piano");
    // Strings are found by byte offset, not by number: "Piano" and its NUL take 0 to 5, so "Pno."
    // starts at 6. An offset outside the table gives an empty string.
    EXPECT_EQ(file.GetString(6), "Pno.");
    EXPECT_EQ(file.GetString(-1), "");
    EXPECT_EQ(file.GetString(1000), "");
    EXPECT_EQ(file.StringOffsetAt(file.Parts()[0], 2), 0);

    CNiffFile open;
    ASSERT_TRUE(open.Load(ImportCase("strings_without_nul")));
    // Offset 11 follows "Pno." and its NUL, 6 + 4 + 1. The string must come back whole even if no
    // NUL closes it.
    EXPECT_EQ(open.GetString(11), "Times");
}

TEST(NiffLoader, InformationAndThePandrellFlag)
{
    CNiffFile file;
    ASSERT_TRUE(file.Load(ImportCase("pandrell")));
    EXPECT_TRUE(file.IsPandrell());
    NiffFileInfo info;
    file.FormatInfo(info);
    EXPECT_EQ(info.strVersion, "6b");
    EXPECT_EQ(info.strProgram, "engraving program");
    EXPECT_EQ(info.strUnits, "300 DPI");
    EXPECT_EQ(info.strMidiClocks, "480 per quarter");
    ASSERT_EQ(info.aInfoItems.size(), 2u);
    EXPECT_EQ(info.aInfoItems[0],
              std::make_pair(std::string("Software"), std::string("TERVALA's PANDRELL 2.1")));
    EXPECT_EQ(info.aInfoItems[1], std::make_pair(std::string("Name"), std::string("A title")));
    // The counts are totals over the whole file, not per page: 2 pages, 2 * 2 systems, 4 * 2
    // staves.
    EXPECT_EQ(info.strPages, "2");
    EXPECT_EQ(info.strSystems, "4");
    EXPECT_EQ(info.strStaves, "8");
    CNiffFile centimetres;
    ASSERT_TRUE(centimetres.Load(ImportCase("centimetres_default")));
    // Uses the same info again, so formatting must replace the old units. 118 per centimetre is
    // shown per metre: 118 * 100 = 11800.
    centimetres.FormatInfo(info);
    EXPECT_EQ(info.strUnits, "11800 PPM");
}

TEST(NiffLoader, ChunkKinds)
{
    EXPECT_EQ(GetNiffChunkKind(NiffFourCC("pghd")), 1);
    // Ids are four characters, so "tie" needs its blank. An id without a kind, such as "LIST",
    // gives 0.
    EXPECT_EQ(GetNiffChunkKind(NiffFourCC("tie ")), 14);
    EXPECT_EQ(GetNiffChunkKind(NiffFourCC("altg")), 35);
    EXPECT_EQ(GetNiffChunkKind(NiffFourCC("user")), 40);
    EXPECT_EQ(GetNiffChunkKind(NiffFourCC("LIST")), 0);
}

// Keeps each mode it is given in order, so a test sees both the values and how often they were
// set.
class CountingHost : public INiffImportHost
{
public:
    void SetImportMode(bool importing) override { m_aModes.push_back(importing); }
    std::vector<bool> m_aModes;
};

TEST(NiffLoader, TheImportModeIsLiftedWhileAMessageIsUp)
{
    ScriptedMessageBox box;
    // Declared before the file, which holds a pointer to it, so that it is destroyed after the
    // file.
    CountingHost host;
    CNiffFile file(&host);
    EXPECT_FALSE(file.Load(ImportCase("data_not_next")));
    // False comes before the message and true after it. A load that shows one message makes just
    // these two calls.
    EXPECT_EQ(host.m_aModes, (std::vector<bool>{false, true}));
}

// Everything a converter may ask of a loaded file.
void walkEverything(CNiffFile& file)
{
    NiffFileInfo info;
    file.FormatInfo(info);
    // The file is freshly loaded, so a cursor is free. The loops below all start at index 0 and
    // step with -2 until a negative result.
    const int n = file.OpenCursor();
    for (int page = file.SelectPage(n, 0); page >= 0; page = file.SelectPage(n, -2)) {
        (void)file.GetPageSize(n);
        for (int system = file.SelectSystem(n, 0); system >= 0; system = file.SelectSystem(n, -2)) {
            (void)file.GetSystemRect(n);
            // System chunks have no cursor position of their own, so the loop hands the last chunk
            // back to get the next one.
            for (NiffChunk c = file.FirstSystemChunk(n); !c.IsNone();
                 c = file.NextChild(file.CurrentSystem(n)->chunk, c))
                (void)file.FindTag(c, 1);
            for (int staff = file.SelectStaff(n, 0); staff >= 0; staff = file.SelectStaff(n, -2)) {
                (void)file.GetStaffRect(n);
                // Steps with 1 because 0 would pass over the staff header, whose tags and
                // placement are to be read too.
                for (NiffChunk c = file.NextStaffChunk(n, 1); !c.IsNone();
                     c = file.NextStaffChunk(n, 1)) {
                    int x = 0;
                    int y = 0;
                    (void)file.GetPlacement(n, x, y);
                    // Asks for a long from the middle of the tag, which a tag of two bytes cannot
                    // hold, so the reader has to check its bounds. The string offset after it is
                    // whatever bytes the chunk has, and may point anywhere.
                    for (NiffTag tag = file.NextTag(c, {}); !tag.IsNone();
                         tag = file.NextTag(c, tag))
                        (void)file.Image().TagLong(tag, file.Image().TagSize(tag) / 2u);
                    (void)file.GetString(file.StringOffsetAt(c, 1));
                }
            }
        }
    }
    file.CloseCursor(n);
}

// Loads `bytes`; a failure says one message, a success is walked whole.
void loadHostile(const std::string& bytes)
{
    ScriptedMessageBox box;
    CNiffFile file;
    const std::string path = WriteCase("hostile", bytes);
    if (file.Load(path)) {
        EXPECT_TRUE(box.Calls().empty());
        // The walk compares nothing: it shows an error by crashing, by never ending or through a
        // memory checker.
        walkEverything(file);
    } else {
        EXPECT_EQ(box.Calls().size(), 1u);
    }
}

void putLong(std::string& bytes, std::size_t at, std::uint32_t value)
{
    // Writes the highest byte first, as RIFX files store numbers: 0x01020304 becomes 01 02 03 04.
    // The four bytes must already exist in the string.
    for (int k = 0; k < 4; ++k)
        bytes[at + std::size_t(k)] = char(value >> (24 - 8 * k));
}

// The offsets of every chunk header of a well-formed file.
void chunkOffsets(const std::string& bytes, std::size_t at, std::size_t end,
                  std::vector<std::size_t>& out)
{
    // Goes on only while a whole eight-byte header fits. A parent's offset is stored before those
    // of its children.
    while (at + 8 <= end) {
        out.push_back(at);
        // A char may be signed, so it is made unsigned before widening; otherwise 0x80 would fill
        // the upper bits.
        const auto u = [&](std::size_t i) { return std::uint8_t(bytes[i]); };
        const std::size_t size = std::size_t(u(at + 4)) << 24 | std::size_t(u(at + 5)) << 16 |
                                 std::size_t(u(at + 6)) << 8 | u(at + 7);
        // A list has a four-byte type after its header, so its children start at 12, and they may
        // not run past the end of the parent.
        if (bytes.compare(at, 4, "LIST") == 0 || bytes.compare(at, 4, "RIFX") == 0)
            chunkOffsets(bytes, at + 12, std::min(end, at + 8 + size), out);
        // Chunks start on even offsets: one of size 5 takes 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
}

TEST(NiffLoaderHostile, EveryTruncationWithItsFormSizeMended)
{
    const std::string whole = ReadBytes(ImportCase("frame"));
    // Starts at 13 because twelve bytes are refused by the header check. Steps of 3 cut at odd and
    // even offsets in turn.
    for (std::size_t length = 13; length < whole.size(); length += 3) {
        std::string cut = whole.substr(0, length);
        // Without the mended size each cut would end as a short file, and the chunks inside would
        // not be read.
        putLong(cut, 4, std::uint32_t(length - 8));
        SCOPED_TRACE(length);
        loadHostile(cut);
    }
}

TEST(NiffLoaderHostile, SizesPastTheEndAtEveryLevel)
{
    for (const char* name : {"frame", "long_tag_at_end", "pandrell"}) {
        const std::string whole = ReadBytes(ImportCase(name));
        std::vector<std::size_t> offsets;
        chunkOffsets(whole, 12, whole.size(), offsets);
        // Makes sure the search found chunks, since the loop below would pass without testing
        // anything on an empty list.
        ASSERT_GT(offsets.size(), 15u);
        for (std::size_t at : offsets)
            for (std::uint32_t size : {0xFFFFFFF8u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0u, 1u}) {
                // Each load starts from a fresh copy, so just one size is wrong at a time.
                // 0xFFFFFFF8 plus the header's 8 wraps to 0 in 32 bits, 0xFFFFFFFF plus its pad
                // byte does too, and 0 and 1 are too small for a chunk's fields.
                std::string bytes = whole;
                putLong(bytes, at + 4, size);
                SCOPED_TRACE(::testing::Message() << name << " at " << at << " size " << size);
                loadHostile(bytes);
            }
    }
}

TEST(NiffLoaderHostile, SeededMutations)
{
    // The standard fixes this generator's sequence, so a failing round can be repeated from its
    // trace. One generator serves all the files: a new name or round changes the bytes of those
    // after it.
    std::mt19937 random(20261215);
    for (const char* name : {"frame", "staff_without_height", "pandrell", "strings_without_nul"}) {
        const std::string whole = ReadBytes(ImportCase(name));
        for (int round = 0; round < 300; ++round) {
            std::string bytes = whole;
            const int changes = 1 + int(random() % 8);
            // Positions start at 12, so the form header stays whole and the damage reaches the
            // chunks.
            for (int k = 0; k < changes; ++k)
                bytes[12 + random() % (bytes.size() - 12)] = char(random());
            SCOPED_TRACE(::testing::Message() << name << " round " << round);
            loadHostile(bytes);
        }
    }
}

TEST(NiffLoaderHostile, ManySystemsAndOddStaves)
{
    for (const char* name :
         {"systems_300", "staff_number_40", "long_tag_at_end", "staves_37", "four_lines"}) {
        SCOPED_TRACE(name);
        loadHostile(ReadBytes(ImportCase(name)));
    }
    CNiffFile file;
    ASSERT_TRUE(file.Load(ImportCase("systems_300")));
    // 300 is more than a byte can count, so the number of systems must not be kept in one.
    EXPECT_EQ(file.GetSystemCount(0), 300);
    CNiffFile lines;
    ASSERT_TRUE(lines.Load(ImportCase("four_lines")));
    EXPECT_EQ(lines.GetStaffLineCount(0, 0, 0), 4);
}

} // namespace
