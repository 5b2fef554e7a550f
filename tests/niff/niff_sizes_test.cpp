// Sizes kept exact as a tree grows: the new form, the staff that chunks go
// to, every ancestor of a chunk that grows, the string table's and the text
// chunk's pad bytes, and both chunk length tables.

#include "niff/niff_bytes.h"
#include "niff/niff_chunk_lengths.h"
#include "niff/niff_form.h"
#include "niff_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

TEST(NiffForm, NewFormIsItsTypeAndTwoEmptySections)
{
    const std::pair<std::uint32_t, const char*> types[] = {{NiffFourCC("NIFF"), "NIFF"},
                                                           {NiffFourCC("FFIN"), "FFIN"}};
    for (const auto& [formType, type] : types) {
        CNiffForm form(formType);
        ASSERT_FALSE(form.HasError());
        // Four bytes of type and two lists of 12, each an 8-byte header and its own type: 4 + 2 *
        // 12 = 28. The form's own header isn't in its size, and the file shows the same number as
        // 0000001c.
        EXPECT_EQ(form.Size(), 28);
        EXPECT_EQ(Hex(FileOf(form)), Packed(std::string("52494658 0000001c ") + Hex(type) +
                                            " 4c495354 00000004 73657470"
                                            " 4c495354 00000004 64617461"));
    }
}

TEST(NiffForm, SystemOnAnEarlierPageMakesThatPageCurrent)
{
    CNiffForm form(NiffFourCC("NIFF"));
    CNiffListChunk* first = form.AddPage();
    form.AddPage();
    // Adding a page makes it the current one; indexes count from 0.
    ASSERT_EQ(form.CurrentPage(), 1);

    // The argument is a page index, here the page before the current one.
    CNiffListChunk* system = form.AddSystem(0);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->Parent(), first);
    EXPECT_EQ(form.CurrentPage(), 0);
    EXPECT_EQ(form.CurrentSystem(), 0);
    // The new system has no staff yet, so the staff index falls back to -1 and the staff list to
    // null, instead of still naming something on the other page.
    EXPECT_EQ(form.CurrentStaff(), -1);
    EXPECT_EQ(form.CurrentStaffList(), nullptr);

    // -1 stands for the current page and the current system, so the staff must land in the system
    // just added to page 0.
    CNiffListChunk* staff = form.AddStaff(-1, -1);
    ASSERT_NE(staff, nullptr);
    EXPECT_EQ(staff->Parent(), system);
    EXPECT_EQ(form.StaffList(0, 0, 0), staff);
    EXPECT_EQ(form.CurrentStaffList(), staff);
    // The later page stays empty: going back to page 0 added nothing to page 1.
    EXPECT_EQ(form.SystemCount(1), 0);
    EXPECT_EQ(BrokenSizeRule(form), "");
}

TEST(NiffForm, StaffOfAnEarlierSystemMakesThatSystemCurrent)
{
    CNiffForm form(NiffFourCC("NIFF"));
    form.AddPage();
    CNiffListChunk* first = form.AddSystem();
    form.AddSystem();
    // Page 0 and system 0, although the second system is current at this point.
    CNiffListChunk* staff = form.AddStaff(0, 0);
    ASSERT_NE(staff, nullptr);
    EXPECT_EQ(staff->Parent(), first);
    EXPECT_EQ(form.CurrentSystem(), 0);
    // A chunk made with a null parent goes to the current staff, so a stale current system would
    // show up here as a wrong parent.
    EXPECT_EQ(form.NewNotehead(nullptr)->Parent(), staff);
}

// A step on the tree and how much it grows the chunk it adds to.
struct GrowthStep {
    const char* name;
    // The note is passed by reference: the first step stores it and the steps after it add their
    // tags to that same note, so the steps depend on their order.
    std::function<CNiffChunk*(CNiffForm&, CNiffNotehead*&)> step;
    std::int32_t growth;
};

TEST(NiffForm, GrowthReachesEveryAncestor)
{
    CNiffForm form(NiffFourCC("NIFF"));
    form.NewChunkLengthTable(form.SetupList());
    for (int page = 0; page < 3; ++page)
        form.AddPage();
    form.AddSystem();
    form.AddStaff();
    form.AddStaff();
    // Third page, its only system, second staff. This is the last staff added and so the current
    // one, which is where chunks with no parent go.
    CNiffListChunk* staff = form.StaffList(2, 0, 1);
    ASSERT_EQ(form.CurrentStaffList(), staff);
    // From the staff outwards to the form, so "ancestor 0" in a failure message is the staff and
    // "ancestor 4" the form.
    const std::vector<const CNiffChunk*> chain = {staff, form.SystemList(2, 0), form.PageList(2),
                                                  form.DataList(), &form};

    CNiffNotehead* note = nullptr;
    // The growth of a new chunk includes its 8-byte header: 8 + 6 = 14 for the note. The
    // accidental has 1 byte of content and needs a pad byte, so it adds 8 + 1 + 1 = 10. Tags add
    // just their own bytes, as the header is there already.
    const GrowthStep steps[] = {
        {"a note with no parent goes to the current staff",
         [](CNiffForm& f, CNiffNotehead*& n) {
             n = f.NewNotehead(nullptr);
             return n;
         },
         14},
        {"absolute placement",
         [](CNiffForm& f, CNiffNotehead*& n) {
             f.AddAbsolutePlacement(n);
             return n;
         },
         6},
        {"number of flags",
         [](CNiffForm& f, CNiffNotehead*& n) {
             f.AddNumberOfFlags(n);
             return n;
         },
         4},
        {"invisible",
         [](CNiffForm& f, CNiffNotehead*& n) {
             f.AddInvisible(n);
             return n;
         },
         2},
        {"an accidental of odd size grows its list by its pad too",
         [](CNiffForm& f, CNiffNotehead*&) { return f.NewAccidental(nullptr); }, 10},
    };
    for (const GrowthStep& s : steps) {
        SCOPED_TRACE(s.name);
        // Sizes are read again before each step, so a step that grows an ancestor wrongly fails by
        // itself and doesn't shift the results of the next ones.
        std::vector<std::int32_t> before;
        for (const CNiffChunk* chunk : chain)
            before.push_back(chunk->Size());
        CNiffChunk* grown = s.step(form, note);
        ASSERT_NE(grown, nullptr);
        // Every level must grow by the same amount; one that is missed would leave a list whose
        // size disagrees with its members.
        for (std::size_t i = 0; i < chain.size(); ++i)
            EXPECT_EQ(chain[i]->Size() - before[i], s.growth) << "ancestor " << i;
        EXPECT_EQ(BrokenSizeRule(form), "");
    }
    // The fixed part and the three tags, 18 bytes; a chunk's own size leaves out its header.
    EXPECT_EQ(note->Size(), 6 + 6 + 4 + 2);
    // The note stays where it was put, the accidental after it.
    const CNiffChunk* member = staff->FirstMember();
    EXPECT_EQ(member, note);
    EXPECT_EQ(member->Next()->Id(), NiffFourCC("acdl"));
    CTempFolder folder;
    // The tool reads the finished bytes independently of the size functions used above.
    const ToolRun check = CheckFile(folder, FileOf(form));
    EXPECT_EQ(check.nExit, 0) << check.strOutput;
}

struct StringStep {
    const char* text;
    // The offset is where the text starts in the table, and the size is that of the table after
    // the step, with a closing zero for each text.
    std::int32_t offset;
    std::int32_t size;
    bool padInParent;
};

TEST(NiffStringTable, KeepsItsParentsPadCount)
{
    CNiffForm form(NiffFourCC("NIFF"));
    CNiffStringTable* table = form.NewStringTable(form.SetupList());
    // Taken with the empty table already in the list, so its header is included and only the texts
    // and the pad are left to add.
    const std::int32_t emptySetup = form.SetupList()->Size();
    // "A" and its zero fill 0 to 1, so the empty string gets offset 2 and the size becomes 3,
    // which needs a pad. A repeated text returns its first offset and adds nothing. "a" is a text
    // of its own beside "A", at offset 8.
    const StringStep steps[] = {
        {"A", 0, 2, false},  {"", 2, 3, true},       {"A", 0, 3, true},
        {"", 2, 3, true},    {"B", 3, 5, true},      {"CD", 5, 8, false},
        {"a", 8, 10, false}, {"xyz", 10, 14, false}, {"", 2, 14, false},
    };
    for (const StringStep& s : steps) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(table->AddString(s.text, false), s.offset);
        EXPECT_EQ(table->FindString(s.text), s.offset);
        EXPECT_EQ(table->Size(), s.size);
        EXPECT_EQ(table->PadInParent(), s.padInParent);
        // The low bit of the size is the pad: 3 adds 4 to the list, 8 adds 8.
        EXPECT_EQ(form.SetupList()->Size(), emptySetup + s.size + (s.size & 1));
    }
    // "C" is only the start of "CD"; a search must match a whole text.
    EXPECT_EQ(table->FindString("C"), -1);
    // The stored size 0000000e is 14, an even number, so no pad byte follows the last text.
    EXPECT_EQ(Hex(BytesOf(*table)), Packed("7374626c 0000000e 4100 00 4200 434400 6100 78797a00"));
}

TEST(NiffStringTable, FilledBeforeJoiningItsListCountsItsPadOnce)
{
    CNiffListChunk list(NiffFourCC("setp"));
    CNiffStringTable table;
    // The text goes in while the table has no parent, so there is no list yet whose size could
    // take the pad.
    table.AddString("ab", false);
    ASSERT_EQ(table.Size(), 3);
    list.AddChild(table);
    // List type, table header, three bytes of content and one pad. Joining has to bring in the pad
    // that the table needed already.
    EXPECT_EQ(list.Size(), 4 + 8 + 3 + 1);
    table.AddString("f", false);
    // The content goes from 3 to 5 bytes and is still odd, so the one pad stays and must not be
    // added a second time.
    EXPECT_EQ(list.Size(), 4 + 8 + 5 + 1);
    table.AddString("gh", false);
    // With 8 bytes the content is even, and the list has to give the pad back while it grows by 3:
    // from 18 to 20.
    EXPECT_EQ(list.Size(), 4 + 8 + 8);
    EXPECT_EQ(BrokenSizeRule(list), "");
}

TEST(NiffInfoChunk, TextSetsItsSizeAndItsParentsPad)
{
    CNiffForm form(NiffFourCC("NIFF"));
    CNiffListChunk* info = form.NewInfoList();
    CNiffInfoChunk* text = form.NewInfoISFT(info);
    // A new text chunk has no content, not even the closing zero, so only its header counts.
    EXPECT_EQ(info->Size(), 4 + 8);
    ASSERT_TRUE(text->SetText("abcd"));
    EXPECT_EQ(text->Size(), 5);
    // Four letters and a zero make 5 bytes, and the pad makes 6 in the list.
    EXPECT_EQ(info->Size(), 4 + 8 + 6);
    // A text set again replaces the first one.
    ASSERT_TRUE(text->SetText("abcde"));
    EXPECT_EQ(text->Size(), 6);
    // The list stays the same although the chunk grew to 6: the new letter takes the place of the
    // pad.
    EXPECT_EQ(info->Size(), 4 + 8 + 6);
    ASSERT_TRUE(text->SetText(""));
    EXPECT_EQ(info->Size(), 4 + 8 + 2);
    // The size is 1 for the closing zero alone. The second zero byte is the pad, which is written
    // after the content but not counted in the chunk's own size.
    EXPECT_EQ(Hex(BytesOf(*text)), Packed("49534654 00000001 00 00"));
    EXPECT_EQ(BrokenSizeRule(form), "");
}

TEST(NiffInfoChunk, EachCreatorMakesItsId)
{
    CNiffForm form(NiffFourCC("NIFF"));
    CNiffListChunk* info = form.NewInfoList();
    // Pointers to member functions let a single loop call every creator; the id is given in hex
    // because it is compared with the written bytes.
    const std::pair<CNiffInfoChunk* (CNiffForm::*)(CNiffListChunk*), const char*> creators[] = {
        {&CNiffForm::NewInfoIART, "49415254"},  {&CNiffForm::NewInfoICOP, "49434f50"},
        {&CNiffForm::NewInfoIENG, "4945 4e47"}, {&CNiffForm::NewInfoINAM, "494e414d"},
        {&CNiffForm::NewInfoISFT, "49534654"},
    };
    for (const auto& [creator, id] : creators) {
        CNiffInfoChunk* text = (form.*creator)(info);
        ASSERT_NE(text, nullptr);
        text->SetText("x");
        // "x" and its zero are 2 bytes, an even size, so no pad follows.
        EXPECT_EQ(Hex(BytesOf(*text)), Packed(std::string(id) + " 00000002 7800"));
    }
}

// The two chunk length tables as the file format lists them.
struct LengthRow {
    const char* id;
    // A row's two sizes differ by 2 for each string offset in the chunk: a part holds a name and
    // an abbreviation and goes from 10 to 14. -1 stands in the rows of "clt " and "stbl", in both
    // columns.
    std::int32_t shortOffsets;
    std::int32_t longOffsets;
};
// The order is part of what is tested and isn't strictly alphabetical, "pren" coming before
// "pdlp", so the rows must not be sorted.
const LengthRow kLengthRows[] = {
    {"acdl", 1, 1}, {"altg", 3, 5}, {"arpg", 1, 1},   {"artc", 2, 2},   {"augd", 0, 0},
    {"barl", 4, 4}, {"beam", 2, 2}, {"chrd", 2, 4},   {"clef", 3, 3},   {"clt ", -1, -1},
    {"dynm", 1, 1}, {"fing", 1, 1}, {"fntd", 9, 11},  {"glis", 0, 0},   {"gtgr", 4, 6},
    {"hrpn", 1, 1}, {"keys", 1, 1}, {"lyrc", 3, 5},   {"nnfo", 14, 14}, {"note", 6, 6},
    {"octv", 5, 7}, {"ornm", 2, 2}, {"part", 10, 14}, {"pghd", 0, 0},   {"pren", 1, 1},
    {"pdlp", 1, 1}, {"rept", 3, 3}, {"rest", 6, 6},   {"slur", 0, 0},   {"stbl", -1, -1},
    {"stem", 0, 0}, {"sthd", 0, 0}, {"stfg", 5, 5},   {"syhd", 0, 0},   {"text", 2, 4},
    {"tie ", 0, 0}, {"time", 2, 2}, {"tmlo", 2, 2},   {"tmpo", 8, 10},  {"tmsl", 5, 5},
    {"tupl", 0, 0},
};

TEST(NiffChunkLengthTable, BothTablesEntryByEntry)
{
    CNiffForm form(NiffFourCC("NIFF"));
    // The width is the number of bytes in an offset, which picks the column of the rows above.
    for (const int width : {2, 4}) {
        SCOPED_TRACE(width);
        const CNiffChunkLengthTable* table = width == 4
                                                 ? form.NewChunkLengthTableLong(form.SetupList())
                                                 : form.NewChunkLengthTable(form.SetupList());
        const std::string bytes = BytesOf(*table);
        // The chunk header, then 41 rows of 8 bytes, an id and a size each: 41 * 8 = 328, or 148
        // in hex as the header says.
        ASSERT_EQ(bytes.size(), 8u + 328u);
        EXPECT_EQ(Hex(bytes.substr(0, 8)), "636c742000000148");
        for (std::size_t row = 0; row < std::size(kLengthRows); ++row) {
            const LengthRow& r = kLengthRows[row];
            const std::int32_t size = width == 4 ? r.longOffsets : r.shortOffsets;
            // Eight hex digits and the closing zero. The cast to unsigned turns -1 into ffffffff.
            char expected[9];
            std::snprintf(expected, sizeof expected, "%08x", std::uint32_t(size));
            EXPECT_EQ(Hex(bytes.substr(8 + row * 8, 8)), Hex(r.id) + expected) << r.id;
        }
    }
}

// Each class's fixed part is as long as its row of the table says.
template <class Chunk>
void expectFixedSize(CNiffForm& form, Chunk* (CNiffForm::*creator)(CNiffListChunk*), int width)
{
    // The null parent puts the chunk on the current staff, whatever its kind, so a page, a system
    // and a staff must exist before the call.
    Chunk* chunk = (form.*creator)(nullptr);
    ASSERT_NE(chunk, nullptr);
    // Long and short chunks have the same id, so the caller's width has to match the creator or
    // the wrong column is compared.
    EXPECT_EQ(chunk->FixedSize(), NiffFixedSize(chunk->Id(), width));
    // A new chunk has no tags yet, so its size is the fixed part alone.
    EXPECT_EQ(chunk->Size(), chunk->FixedSize());
    // Every byte of a new fixed part is zero.
    for (int i = 0; i < chunk->FixedSize(); ++i)
        EXPECT_EQ(chunk->FixedPart()[i], 0) << i;
}

TEST(NiffChunkClasses, FixedPartsFollowTheLengthTable)
{
    CNiffForm form(NiffFourCC("NIFF"));
    // Gives the creators below a current staff to add to.
    form.AddPage();
    form.AddSystem();
    form.AddStaff();
    // Creators whose name ends in Long are paired with width 4 and all the others with 2. A new
    // chunk class needs its line here and its row in the table.
    expectFixedSize(form, &CNiffForm::NewNiffInfo, 2);
    expectFixedSize(form, &CNiffForm::NewPart, 2);
    expectFixedSize(form, &CNiffForm::NewPartLong, 4);
    expectFixedSize(form, &CNiffForm::NewFontDescription, 2);
    expectFixedSize(form, &CNiffForm::NewFontDescriptionLong, 4);
    expectFixedSize(form, &CNiffForm::NewStaffGrouping, 2);
    expectFixedSize(form, &CNiffForm::NewPageHeader, 2);
    expectFixedSize(form, &CNiffForm::NewSystemHeader, 2);
    expectFixedSize(form, &CNiffForm::NewStaffHeader, 2);
    expectFixedSize(form, &CNiffForm::NewTimeSlice, 2);
    expectFixedSize(form, &CNiffForm::NewAccidental, 2);
    expectFixedSize(form, &CNiffForm::NewAlternateEnding, 2);
    expectFixedSize(form, &CNiffForm::NewAlternateEndingLong, 4);
    expectFixedSize(form, &CNiffForm::NewArticulation, 2);
    expectFixedSize(form, &CNiffForm::NewAugmentationDot, 2);
    expectFixedSize(form, &CNiffForm::NewBarline, 2);
    expectFixedSize(form, &CNiffForm::NewBeam, 2);
    expectFixedSize(form, &CNiffForm::NewChordSymbol, 2);
    expectFixedSize(form, &CNiffForm::NewChordSymbolLong, 4);
    expectFixedSize(form, &CNiffForm::NewClef, 2);
    expectFixedSize(form, &CNiffForm::NewDynamic, 2);
    expectFixedSize(form, &CNiffForm::NewFingering, 2);
    expectFixedSize(form, &CNiffForm::NewGuitarGrid, 2);
    expectFixedSize(form, &CNiffForm::NewGuitarGridLong, 4);
    expectFixedSize(form, &CNiffForm::NewHairpin, 2);
    expectFixedSize(form, &CNiffForm::NewKeySignature, 2);
    expectFixedSize(form, &CNiffForm::NewLyric, 2);
    expectFixedSize(form, &CNiffForm::NewLyricLong, 4);
    expectFixedSize(form, &CNiffForm::NewNotehead, 2);
    expectFixedSize(form, &CNiffForm::NewOctaveSign, 2);
    expectFixedSize(form, &CNiffForm::NewOctaveSignLong, 4);
    expectFixedSize(form, &CNiffForm::NewOrnament, 2);
    expectFixedSize(form, &CNiffForm::NewParenthesis, 2);
    expectFixedSize(form, &CNiffForm::NewPianoPedal, 2);
    expectFixedSize(form, &CNiffForm::NewRepeatSign, 2);
    expectFixedSize(form, &CNiffForm::NewRest, 2);
    expectFixedSize(form, &CNiffForm::NewSlur, 2);
    expectFixedSize(form, &CNiffForm::NewStem, 2);
    expectFixedSize(form, &CNiffForm::NewTempoMarking, 2);
    expectFixedSize(form, &CNiffForm::NewTempoMarkingLong, 4);
    expectFixedSize(form, &CNiffForm::NewText, 2);
    expectFixedSize(form, &CNiffForm::NewTextLong, 4);
    expectFixedSize(form, &CNiffForm::NewTie, 2);
    expectFixedSize(form, &CNiffForm::NewTimeSignature, 2);
    expectFixedSize(form, &CNiffForm::NewTremolo, 2);
    expectFixedSize(form, &CNiffForm::NewTuplet, 2);
    expectFixedSize(form, &CNiffForm::NewArpeggio, 2);
    expectFixedSize(form, &CNiffForm::NewGlissando, 2);
    // By now the staff holds chunks of odd, even and zero size side by side, so this also covers
    // the padding between them.
    EXPECT_EQ(BrokenSizeRule(form), "");
}

} // namespace
