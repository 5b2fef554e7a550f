// The import of a NIFF file's frame into a new score: limits, parts and
// fonts, pages, systems, staves and staff types, groups and barlines, and
// the score settled after (nothing to undo, MIDI rebuilt and not modified,
// the user's Overlap Notes option as before).

#include "niff/import/niff_import.h"
#include "niff_import_files.h"
#include "platform/progress.h"
#include "platform/vov_document_block.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/stave_walk.h"
#include "store/undo_journal.h"
#include "support/recording_midi_link.h"
#include "support/scripted_message_box.h"
#include "vovdoc/commands/score_sources.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace
{

struct Imported {
    CEMFDoc doc;
    bool bImported = false;
    std::vector<int> aFontMap;

    explicit Imported(const std::string& name)
    {
        EXPECT_TRUE(doc.CreateScore());
        CNiffImport importer(doc, nullptr);
        bImported = importer.Import(ImportCase(name));
        aFontMap = importer.FontMap();
    }
    CScore& Score() { return *doc.GetScore(); }
    ScoreContext* Context() { return Score().GetContext(); }
    int Pages() { return Score().SelectScorePart(0, 0) ? Score().GetPageCount(0) : 0; }
    int Systems(int page)
    {
        Score().SelectScorePart(0, 0);
        Score().SelectPage(0, page);
        return Score().GetSystemCount(0);
    }
    int Staves(int page, int system)
    {
        Systems(page);
        Score().SelectSystem(0, system);
        return Score().GetStaveCount(0);
    }
    SRect StaveRect(int page, int system, int stave)
    {
        Staves(page, system);
        Score().SelectStave(0, stave);
        SRect rect{};
        Score().GetStaveRect(0, rect);
        return rect;
    }
    PageFormat Format(int page)
    {
        Systems(page);
        return Score().GetPageNode(0)->m_Format;
    }
    // The kinds, ending bytes and counts of the barlines of every stave.
    std::vector<std::vector<int>> Barlines()
    {
        std::vector<std::vector<int>> staves;
        ForEachStaveBlock(*Context(), [&](std::uint8_t* block) {
            std::vector<int>& codes = staves.emplace_back();
            ForEachRecordInBlock(block, [&](std::uint8_t* record) {
                if (std::memcmp(record, "barl", 4) == 0) {
                    const BarlineRecord& barline = BarlineView(record);
                    codes.push_back(barline.m_bKind);
                    codes.push_back(barline.m_bRepeats);
                    codes.push_back(barline.m_bRepeatValue);
                }
            });
        });
        return staves;
    }
};

TEST(NiffImportFrame, FilesPastTheScoresLimitsAreRefusedAndNothingIsKept)
{
    for (const char* name : {"pages_65", "systems_37", "staves_37", "four_lines", "systems_300"}) {
        SCOPED_TRACE(name);
        ScriptedMessageBox box;
        CEMFDoc doc;
        const int made = CreateFromNiff(
            doc,
            [](CEMFDoc& target, const std::string& path) {
                return ImportNiffFile(target, path, nullptr);
            },
            ImportCase(name));
        EXPECT_EQ(made, 0);
        EXPECT_EQ(doc.GetScore(), nullptr);
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, 57368);
    }
    ScriptedMessageBox box;
    Imported largest("pages_64");
    EXPECT_TRUE(largest.bImported);
    EXPECT_EQ(largest.Pages(), 64);
    EXPECT_TRUE(box.Calls().empty());
}

TEST(NiffImportFrame, PagesSystemsAndStavesAsTheFilePlacesThem)
{
    RecordingMidiLink link;
    const std::uint32_t options = g_VovDocBlock.OptionWord2();
    Imported file("frame");
    ASSERT_TRUE(file.bImported);
    EXPECT_EQ(file.Pages(), 2);
    EXPECT_EQ(file.Systems(1), 2);
    EXPECT_EQ(file.Staves(1, 1), 2);
    const PageFormat format = file.Format(0);
    EXPECT_EQ(format.Resolution(), 300);
    EXPECT_EQ(format.Width(), 2400);
    EXPECT_EQ(format.Height(), 3300);
    // Top margin: the first system's top; left and right: 300 and 300.
    EXPECT_EQ(format.m_awWords[8], 300);
    EXPECT_EQ(format.LeftMargin(), 300);
    EXPECT_EQ(format.RightMargin(), 301);
    // Stacked from the first system's top by the staff type's height (100)
    // and the gaps between the staves (99 below the file's inclusive 99).
    const SRect first = file.StaveRect(0, 0, 0);
    const SRect second = file.StaveRect(0, 0, 1);
    EXPECT_EQ(first.top, 300);
    EXPECT_EQ(first.left, 300);
    EXPECT_EQ(second.top - first.top, 200);
    EXPECT_EQ(
        file.Context()->m_StaffTypes.m_aTypes[file.Context()->m_StaffTypes.m_nCount - 1].m_nSize,
        99);
    // Settled: nothing to undo, the MIDI image rebuilt once and left
    // unmodified, the user's options as they were.
    EXPECT_EQ(CanUndo(file.doc.GetHeader()), 0);
    EXPECT_EQ(link.m_nRebuilds, 1);
    ASSERT_FALSE(link.m_aMidiModified.empty());
    EXPECT_FALSE(link.m_aMidiModified.back());
    EXPECT_TRUE(link.m_bSync);
    EXPECT_EQ(g_VovDocBlock.OptionWord2(), options);
    // The score part aligns its signatures after an insertion again, and
    // its voice count (the low bits of its third flag byte) was not touched.
    EXPECT_EQ(file.Context()->m_aCursors[0].m_pScorePart->m_bFlags & 0x10, 0);
    EXPECT_EQ(file.Context()->m_aCursors[0].m_pScorePart->m_bFlags3, 0);
}

TEST(NiffImportFrame, ResolutionsAndTheirRatios)
{
    struct Case {
        const char* name;
        int width; // of the first page, 2400 in the file
        int resolution;
    };
    // Centimetres at 118 are 299 units per inch (2.54 x 118, truncated):
    // outside 300..400, so scaled by 300/299.
    for (const Case& c : {Case{"frame", 2400, 300}, Case{"dpi_600", 1200, 300},
                          Case{"points", 10000, 300}, Case{"centimetres_default", 2408, 300}}) {
        SCOPED_TRACE(c.name);
        Imported file(c.name);
        ASSERT_TRUE(file.bImported);
        EXPECT_EQ(file.Format(0).Width(), c.width);
        EXPECT_EQ(file.Format(0).Resolution(), c.resolution);
    }
}

TEST(NiffImportFrame, StavesWithinAFifthOfATwentiethShareAStaffType)
{
    Imported file("staff_heights");
    ASSERT_TRUE(file.bImported);
    const StaffTypeTable& types = file.Context()->m_StaffTypes;
    const int before = types.m_nCount;
    std::vector<int> chosen;
    for (int k = 0; k < 4; ++k)
        chosen.push_back(file.Score().GetStaffTable(0)->m_aEntries[k].m_bStaffType);
    EXPECT_EQ(chosen[0], chosen[1]);
    EXPECT_EQ(chosen[0], chosen[2]);
    EXPECT_NE(chosen[0], chosen[3]);
    EXPECT_GE(before, 2);
}

// The import turns Overlap Notes on for itself and gives the user's choice
// back, on or off; nothing is left to undo either way.
TEST(NiffImportFrame, OverlapNotesIsTheUsersAgainAfterTheImport)
{
    const std::uint32_t kept = g_VovDocBlock.OptionWord2();
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        g_VovDocBlock.SetOptionWord2(on ? kept | kDocOpt2OverlapNotes
                                        : kept & ~kDocOpt2OverlapNotes);
        RecordingMidiLink link;
        Imported file("frame");
        ASSERT_TRUE(file.bImported);
        EXPECT_EQ((g_VovDocBlock.OptionWord2() & kDocOpt2OverlapNotes) != 0, on);
        EXPECT_EQ(CanUndo(file.doc.GetHeader()), 0);
        ASSERT_FALSE(link.m_aMidiModified.empty());
        EXPECT_FALSE(link.m_aMidiModified.back());
    }
    g_VovDocBlock.SetOptionWord2(kept);
}

// The page grows when its staves, stacked at their staff types' heights
// with their gaps, end below it; a page that holds them keeps its height.
TEST(NiffImportFrame, APageTooShortForItsStackedStavesGrows)
{
    Imported file("short_last_staff");
    ASSERT_TRUE(file.bImported);
    const SRect last = file.StaveRect(0, 0, 1);
    const SystemStaffTable& table = *file.Score().GetStaffTable(0);
    const StaffEntry& entry = table.m_aEntries[1];
    EXPECT_EQ(entry.m_bStaffType, table.m_aEntries[0].m_bStaffType) << "the first staff's type";
    const int typeHeight = file.Context()->m_StaffTypes.m_aTypes[entry.m_bStaffType].m_nSize;
    EXPECT_GT(file.Format(0).Height(), 3300);
    EXPECT_EQ(file.Format(0).Height(), last.top + typeHeight + entry.m_nGapBelow);
    Imported fits("staff_heights");
    ASSERT_TRUE(fits.bImported);
    EXPECT_EQ(fits.Format(0).Height(), 3300);
}

TEST(NiffImportFrame, PartsBecomeTemplatesAndFontsTextStyles)
{
    Imported file("parts_and_fonts");
    ASSERT_TRUE(file.bImported);
    const InstrumentTemplateTable& templates = file.Context()->m_Templates;
    ASSERT_GE(templates.Count(), 2);
    const InstrumentTemplate& second = templates.m_aEntries[templates.Count() - 1];
    EXPECT_STREQ(second.m_szName, "A Very Long Instrument Na");
    EXPECT_STREQ(second.m_szAbbrev, "Pno.");
    EXPECT_EQ(second.m_nTransposition, -2);
    // Fonts: 12 pt bold twice, the same underlined, 10 pt italic. The two
    // alike share a style; the underlined one and the italic get their own.
    CTextStyleTable& styles = file.Score().m_TextStyles;
    const int added = styles.GetCount() - 3;
    EXPECT_EQ(file.aFontMap, (std::vector<int>{added, added, added + 1, added + 2}));
    const FontDescription& bold = styles.GetAt(added)->m_Font;
    EXPECT_STREQ(bold.m_szFaceName, "Times New Roman");
    EXPECT_STREQ(styles.GetAt(added)->m_szName, "Times New Roman");
    EXPECT_EQ(bold.m_nHeight, 12);
    EXPECT_EQ(bold.m_nWeight, 700);
    EXPECT_EQ(bold.m_bUnderline, 0);
    EXPECT_EQ(styles.GetAt(added + 1)->m_Font.m_bUnderline, 1);
    const FontDescription& italic = styles.GetAt(added + 2)->m_Font;
    EXPECT_EQ(italic.m_nHeight, 10);
    EXPECT_EQ(italic.m_bItalic, 1);
    EXPECT_EQ(italic.m_nWeight, 0);
}

TEST(NiffImportFrame, BarlinesTheirDotsAndEndingsInEveryStave)
{
    Imported file("barlines");
    ASSERT_TRUE(file.bImported);
    const std::vector<std::vector<int>> staves = file.Barlines();
    ASSERT_EQ(staves.size(), 2u);
    // Dots, thin, thick: 19 -> 137; a single stroke under "1.-3.": ending
    // 0x01, three endings; two thin strokes under "2." (bracket 3): 131,
    // 0x11, one ending.
    const std::vector<int> expected = {137, 0, 0, 129, 0x01, 3, 131, 0x11, 1};
    EXPECT_EQ(staves[0], expected);
    EXPECT_EQ(staves[1], expected);
}

TEST(NiffImportFrame, ATimeSliceWithoutPlacementOnTheFirstStaffStopsTheImport)
{
    ScriptedMessageBox box;
    Imported file("slice_without_placement");
    EXPECT_FALSE(file.bImported);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, 57364);
}

TEST(NiffImportFrame, GroupsFromTheGroupListAndTheBarlineSpans)
{
    Imported file("groups");
    ASSERT_TRUE(file.bImported);
    const SystemStaffTable* master = file.Score().GetMasterStaffTable(0);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->m_aEntries[0].m_wGroupBits & 0x770, 0);
    EXPECT_EQ(master->m_aEntries[1].m_wGroupBits & 0x770, 0x330);
    EXPECT_EQ(master->m_aEntries[2].m_wGroupBits & 0x770, 0x550);
}

TEST(NiffImportFrame, AStaffNumberOrPartIdOutsideTheTables)
{
    Imported file("staff_number_40");
    ASSERT_TRUE(file.bImported);
    const SystemStaffTable* master = file.Score().GetMasterStaffTable(0);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->m_nCount, 1);
    EXPECT_EQ(master->m_aEntries[0].m_abVoiceTemplates[0], 0);
    EXPECT_EQ(file.Context()->m_aCursors[0].m_pScorePart->m_aParts[0].m_nTemplate, -1);
    Imported narrow("staff_width_0");
    EXPECT_TRUE(narrow.bImported);
}

} // namespace

namespace
{

TEST(NiffImportFrame, ABarlineOnTheLastStaffReachesNoFurther)
{
    Imported file("barline_past_last_staff");
    ASSERT_TRUE(file.bImported);
    const SystemStaffTable* master = file.Score().GetMasterStaffTable(0);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->m_aEntries[0].m_wGroupBits & 0x7, 0);
    EXPECT_EQ(master->m_aEntries[1].m_wGroupBits & 0x7, 0x7);
}

// Its missing fields read 0: the name is the string at offset 0.
TEST(NiffImportFrame, AnEmptyPartChunkIsAPartOfZeroFields)
{
    Imported file("empty_part");
    ASSERT_TRUE(file.bImported);
    const InstrumentTemplateTable& templates = file.Context()->m_Templates;
    EXPECT_STREQ(templates.m_aEntries[templates.Count() - 1].m_szName, "Piano");
    EXPECT_STREQ(templates.m_aEntries[templates.Count() - 1].m_szAbbrev, "Piano");
    EXPECT_EQ(templates.m_aEntries[templates.Count() - 1].m_nTransposition, 0);
}

// Damaged files through the whole import: each either imports or says one
// message; none reads outside the file, and a score open meanwhile is
// untouched.
TEST(NiffImportHostile, SeededMutationsThroughTheWholeImport)
{
    Imported other("frame");
    ASSERT_TRUE(other.bImported);
    const std::vector<std::vector<int>> otherBarlines = other.Barlines();
    std::mt19937 random(1215);
    for (const char* name : {"barlines", "groups", "staff_without_height", "parts_and_fonts"}) {
        const std::string whole = ReadBytes(ImportCase(name));
        for (int round = 0; round < 60; ++round) {
            std::string bytes = whole;
            const int changes = 1 + int(random() % 6);
            for (int k = 0; k < changes; ++k)
                bytes[12 + random() % (bytes.size() - 12)] = char(random());
            SCOPED_TRACE(::testing::Message() << name << " round " << round);
            const std::string path = WriteCase("hostile_import", bytes);
            ScriptedMessageBox box;
            CEMFDoc doc;
            const int made = CreateFromNiff(
                doc,
                [](CEMFDoc& target, const std::string& file) {
                    return ImportNiffFile(target, file, nullptr);
                },
                path);
            EXPECT_EQ(box.Calls().size(), made != 0 ? 0u : 1u);
            EXPECT_EQ(doc.GetScore() != nullptr, made != 0);
        }
    }
    EXPECT_EQ(other.Pages(), 2);
    EXPECT_EQ(other.Barlines(), otherBarlines);
}

} // namespace

namespace
{

// The x (stave-relative) of every barline of the first stave.
std::vector<int> barlineXs(Imported& file)
{
    std::vector<int> xs;
    bool first = true;
    ForEachStaveBlock(*file.Context(), [&](std::uint8_t* block) {
        if (!first)
            return;
        first = false;
        ForEachRecordInBlock(block, [&](std::uint8_t* record) {
            if (std::memcmp(record, "barl", 4) == 0)
                xs.push_back(BarlineView(record).m_nX);
        });
    });
    return xs;
}

TEST(NiffImportFrame, BarlinesAreCentredBetweenTheirMeasures)
{
    Imported file("centred_barlines");
    ASSERT_TRUE(file.bImported);
    const SRect stave = file.StaveRect(0, 0, 0);
    const std::vector<int> xs = barlineXs(file);
    ASSERT_EQ(xs.size(), 2u);
    // The file's staff is 1799 wide; the score's stave as wide as its page
    // gives it: x scaled by their ratio. Placement moves both barlines
    // alike by their anchor; the distance between them is the file's.
    const double scale = double(stave.right - stave.left) / 1799.0;
    EXPECT_NEAR(xs[1] - xs[0], (1600 - 550) * scale, 3.0);
    EXPECT_NEAR(xs[1], 1600 * scale, 8.0);
}

// Cancels at the n-th time the import lets the user interface run.
class CancelAt : public platform::IProgressWindow
{
public:
    explicit CancelAt(int at) : m_nAt(at), m_pPrevious(platform::SetProgressWindow(this)) {}
    ~CancelAt() override { platform::SetProgressWindow(m_pPrevious); }
    CancelAt(const CancelAt&) = delete;
    CancelAt& operator=(const CancelAt&) = delete;
    void Open(bool cancel) override { m_bOfferedCancel = cancel; }
    void Close() override {}
    void ShowMessage(const std::string&) override {}
    void ShowBar(int, int, int) override {}
    void Pump() override
    {
        if (++m_nPumps == m_nAt)
            platform::ProgressCancel();
    }
    int Pumps() const { return m_nPumps; }
    bool OfferedCancel() const { return m_bOfferedCancel; }

private:
    int m_nAt;
    int m_nPumps = 0;
    bool m_bOfferedCancel = false;
    platform::IProgressWindow* m_pPrevious;
};

// The import runs under a progress display with Cancel that it steps at
// every stave of its two passes and after the MIDI image is made: a Cancel
// at any step ends it without a word and leaves no score.
TEST(NiffImportFrame, ACancelAtAnyStepLeavesNoScore)
{
    RecordingMidiLink link;
    const auto import = [](CEMFDoc& target, const std::string& path) {
        return ImportNiffFile(target, path, nullptr);
    };
    int pumps = 0;
    {
        CancelAt never(0);
        CEMFDoc doc;
        ASSERT_EQ(CreateFromNiff(doc, import, ImportCase("frame")), 1);
        pumps = never.Pumps();
        EXPECT_TRUE(never.OfferedCancel());
    }
    ASSERT_GT(pumps, 16) << "a chance at each of the 8 staves in both passes, and at the end";
    for (int at = 1; at <= pumps; ++at) {
        SCOPED_TRACE(at);
        ScriptedMessageBox box;
        CancelAt cancel(at);
        CEMFDoc doc;
        EXPECT_EQ(CreateFromNiff(doc, import, ImportCase("frame")), 0);
        EXPECT_EQ(doc.GetScore(), nullptr);
        EXPECT_TRUE(box.Calls().empty()) << "a Cancel is the user's own: nothing is said";
    }
}

} // namespace
