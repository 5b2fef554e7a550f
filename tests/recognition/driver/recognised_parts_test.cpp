// The parts of a recognised score part and the format of its pages, on
// scores built by hand.

#include "recognition/driver/recognised_parts.h"
#include "recognition/pages/page/recognition_job.h"

#include "dialogs/instemp_file.h"
#include "store/part_names.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/score_fixture.h"
#include "vovdoc/staff_tables.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Two lists indexed alike by part number.
struct PartNames {
    std::vector<std::string> names;
    std::vector<std::string> abbreviations;
};

// Reads the names of parts 0 to `parts` - 1. A null pointer becomes an empty string, so both lists
// have one element per part and no std::string is built from null.
PartNames NamesOf(ScoreContext* context, int parts)
{
    PartNames names;
    for (int p = 0; p < parts; ++p) {
        const char* name = nullptr;
        const char* abbreviation = nullptr;
        GetPartNames(context, 0, p, &name, &abbreviation);
        names.names.emplace_back(name != nullptr ? name : "");
        names.abbreviations.emplace_back(abbreviation != nullptr ? abbreviation : "");
    }
    return names;
}

// Staves per system name the parts; the second system of two pages has one
// stave less, which takes the lower parts unless Part Linking counts from the
// top.
TEST(NameRecognisedParts, PartsByStavesPerSystem)
{
    // An empty `abbreviations` list means that they are not compared, not that they are expected
    // to be empty.
    struct Case {
        const char* name;
        int staves;
        bool letterO;
        std::vector<std::string> names;
        std::vector<std::string> abbreviations;
    };
    const std::vector<Case> cases = {
        {"one part: a nylon guitar", 1, false, {"Nylon Guitar"}, {}},
        {"two: the piano's hands", 2, false, {"PianoR", "PianoL"}, {}},
        {"three: flute and piano", 3, false, {"Flute", "PianoR", "PianoL"}, {}},
        {"four: numbered", 4, false, {"Part 1", "Part 2", "Part 3", "Part 4"}, {"Prt1", "Prt2", "Prt3", "Prt4"}},
        {"four with the letter o", 4, true, {"Part #1", "Part #2", "Part #3", "Part #4"}, {"P 1", "P 2", "P 3", "P 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestScore score{ScoreShape{1, 2, 2, c.staves}};
        LoadInstrumentTemplates(GetInstrumentTemplates(score.context));
        ResetCursor(score.context, 0);
        SelectScorePart(score.context, 0, 0);
        // This one byte is all that differs between the two four-stave rows; it turns "Part 1" and
        // "Prt1" into "Part #1" and "P 1".
        if (c.letterO)
            GetScoreCursor(score.context, 0)->m_pScorePart->m_abKept[0] = 'o';
        // The result is the number of parts, equal here to the staves of a system. The third
        // argument, 8, is found again in the low four bits of the score part's flags.
        EXPECT_EQ(NameRecognisedParts(score.context, 0, 8, 0), c.staves);
        EXPECT_EQ(GetScoreCursor(score.context, 0)->m_pScorePart->m_bFlags & 0x0F, 8);
        const PartNames names = NamesOf(score.context, c.staves);
        EXPECT_EQ(names.names, c.names);
        if (!c.abbreviations.empty()) {
            EXPECT_EQ(names.abbreviations, c.abbreviations);
        }
        EXPECT_EQ(GetStaffTable(score.context, 0)->m_nCount, c.staves) << "one master entry per part";
    }
}

TEST(NameRecognisedParts, PartLinkingCountsFromTheTopElseFromTheBottom)
{
    // Both countings run on a freshly built score, since naming writes the part bytes into the
    // staff tables.
    for (const int linking : {0, 1}) {
        SCOPED_TRACE(linking != 0 ? "from the top" : "from the bottom");
        TestScore score{ScoreShape{1, 1, 1, 3}};
        // A second system of two staves.
        ResetCursor(score.context, 0);
        SelectScorePart(score.context, 0, 0);
        SelectPage(score.context, 0, 0);
        // The last argument is the level of the new node: 2 adds a system to the selected page,
        // and each 3 adds a stave to that system. Page 0 then holds a system of three staves and
        // one of two.
        ASSERT_EQ(AppendNode(score.header, score.context, 2), 1);
        ASSERT_EQ(AppendNode(score.header, score.context, 3), 1);
        ASSERT_EQ(AppendNode(score.header, score.context, 3), 1);
        ResetCursor(score.context, 0);
        SelectScorePart(score.context, 0, 0);
        // The larger system sets the number of parts, so the result is 3 although the second
        // system has two staves.
        ASSERT_EQ(NameRecognisedParts(score.context, 0, 8, linking), 3);
        SelectPage(score.context, 0, 0);
        SelectSystem(score.context, 0, 1);
        const SystemStaffTable& table = *GetLevelStaffTable(score.context, 0);
        // From the top, the two staves are parts 0 and 1. From the bottom, the lower stave is the
        // last part, 2, and the one above it is 1, so part 0 is the one missing.
        EXPECT_EQ(table.m_aEntries[0].m_bPart, linking != 0 ? 0 : 1);
        EXPECT_EQ(table.m_aEntries[1].m_bPart, linking != 0 ? 1 : 2);
    }
}

// A score part of two pages: page 0 holds one system of `upper.size()`
// staves, page 1 one of `lower.size()`, with these group words; every stave
// has staff type 2, a gap of 333 and voice bytes 5.
void BuildTwoPages(TestScore& score, const std::vector<std::uint16_t>& upper,
                   const std::vector<std::uint16_t>& lower)
{
    // The score must come with one page and one system of `upper.size()` staves, as only the
    // second page is added here. The function returns void because gtest's ASSERT macros leave it
    // by a plain return; a failure therefore ends this function but not the calling test.
    ResetCursor(score.context, 0);
    SelectScorePart(score.context, 0, 0);
    // A page, then a system, then its staves: each node goes under the one appended before it, so
    // the order matters.
    ASSERT_EQ(AppendNode(score.header, score.context, 1), 1);
    ASSERT_EQ(AppendNode(score.header, score.context, 2), 1);
    for (std::size_t s = 0; s < lower.size(); ++s)
        ASSERT_EQ(AppendNode(score.header, score.context, 3), 1);
    for (int page = 0; page < 2; ++page) {
        const std::vector<std::uint16_t>& groups = page == 0 ? upper : lower;
        ResetCursor(score.context, 0);
        SelectScorePart(score.context, 0, 0);
        SelectPage(score.context, 0, page);
        SelectSystem(score.context, 0, 0);
        // Checked before the table is filled, so that entries are written only for staves that
        // exist.
        ASSERT_EQ(GetStaveCount(score.context, 0), static_cast<int>(groups.size()));
        SystemStaffTable& table = *GetLevelStaffTable(score.context, 0);
        for (std::size_t s = 0; s < groups.size(); ++s) {
            StaffEntry& entry = table.m_aEntries[s];
            // The slot is the stave's index within its system, which in the shorter system can
            // differ from the part it gets. That lets the test tell a kept slot from one
            // overwritten with the part.
            entry.m_bStaveSlot = static_cast<std::uint8_t>(s);
            entry.m_bStaffType = 2;
            entry.m_nGapBelow = 333;
            // A value other than zero, so that the clearing of these bytes can be seen.
            std::fill(std::begin(entry.m_abVoiceTemplates), std::end(entry.m_abVoiceTemplates), std::uint8_t{5});
            entry.m_wGroupBits = groups[s];
        }
    }
}

// Returns copies of the entries, so the result for one page survives the selection of the other.
// Cursor 0 is left on the first system of that page, and callers that need another position must
// select it again.
std::vector<StaffEntry> EntriesOfPage(ScoreContext* context, int page)
{
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, page);
    SelectSystem(context, 0, 0);
    const SystemStaffTable& table = *GetLevelStaffTable(context, 0);
    return {table.m_aEntries, table.m_aEntries + GetStaveCount(context, 0)};
}

// Every stave takes its part byte, counted from its system's top stave with
// Part Linking and from its bottom stave without; a stave whose barlines join
// no neighbour's becomes a barline group of its own (low nibble 7) and its
// voice bytes are cleared. The master table gets one fresh entry per part
// with the part as both index bytes and the group word of the part's first
// stave in page order. The upper page's system is one stave short (except
// with one stave), so the two countings give it different parts.
TEST(NameRecognisedParts, StavesTakePartsGroupsAndTheMasterTable)
{
    // `upper` and `lower` are the group words before naming, the `After` lists those expected
    // afterwards. There is no list of lower parts: the lower system has a stave for every part, so
    // its stave index is the part under either counting.
    struct Case {
        const char* name;
        int linking;
        std::vector<std::uint16_t> upper;
        std::vector<std::uint16_t> lower;
        std::vector<int> upperParts;
        std::vector<std::uint16_t> upperAfter;
        std::vector<std::uint16_t> lowerAfter;
        std::vector<std::uint16_t> master;
    };
    // Only a low nibble of 0 is replaced: 0x0070 becomes 0x0077 and 0x0000 becomes 0x0007, while
    // 0x0203 and 0x0505 stay. For the master, take two staves from the bottom: the lone upper
    // stave is part 1 and comes first, giving entry 1 its 0x0007, and part 0 first appears on the
    // second page, giving entry 0 its 0x0203. From the top the lone stave is part 0, so entry 0 is
    // 0x0007 and entry 1 is 0x0505.
    const std::vector<Case> cases = {
        {"one stave, from the top", 1, {0x0070}, {0x0000}, {0}, {0x0077}, {0x0007}, {0x0077}},
        {"one stave, from the bottom", 0, {0x0070}, {0x0000}, {0}, {0x0077}, {0x0007}, {0x0077}},
        {"two staves, from the top", 1, {0x0000}, {0x0203, 0x0505}, {0}, {0x0007}, {0x0203, 0x0505},
         {0x0007, 0x0505}},
        {"two staves, from the bottom", 0, {0x0000}, {0x0203, 0x0505}, {1}, {0x0007}, {0x0203, 0x0505},
         {0x0203, 0x0007}},
        {"three staves, from the top", 1, {0x0203, 0x0505}, {0x0000, 0x0203, 0x0505}, {0, 1},
         {0x0203, 0x0505}, {0x0007, 0x0203, 0x0505}, {0x0203, 0x0505, 0x0505}},
        {"three staves, from the bottom", 0, {0x0203, 0x0505}, {0x0000, 0x0203, 0x0505}, {1, 2},
         {0x0203, 0x0505}, {0x0007, 0x0203, 0x0505}, {0x0007, 0x0203, 0x0505}},
        {"four staves, from the top", 1, {0x0003, 0x0001, 0x0005}, {0x0070, 0x0000, 0x0203, 0x0505},
         {0, 1, 2}, {0x0003, 0x0001, 0x0005}, {0x0077, 0x0007, 0x0203, 0x0505},
         {0x0003, 0x0001, 0x0005, 0x0505}},
        {"four staves, from the bottom", 0, {0x0003, 0x0001, 0x0005}, {0x0070, 0x0000, 0x0203, 0x0505},
         {1, 2, 3}, {0x0003, 0x0001, 0x0005}, {0x0077, 0x0007, 0x0203, 0x0505},
         {0x0077, 0x0003, 0x0001, 0x0005}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shaped after the upper page alone; BuildTwoPages appends the lower page with its own
        // number of staves.
        TestScore score{ScoreShape{1, 1, 1, static_cast<int>(c.upper.size())}};
        LoadInstrumentTemplates(GetInstrumentTemplates(score.context));
        BuildTwoPages(score, c.upper, c.lower);
        ResetCursor(score.context, 0);
        SelectScorePart(score.context, 0, 0);
        // The lower system is never the shorter one, so its staves give the number of parts.
        const int parts = static_cast<int>(c.lower.size());
        ASSERT_EQ(NameRecognisedParts(score.context, 0, 8, c.linking), parts);
        // Each page's entries are paired with the group words expected on it, so one loop checks
        // both pages.
        const std::vector<std::pair<std::vector<StaffEntry>, std::vector<std::uint16_t>>> pages = {
            {EntriesOfPage(score.context, 0), c.upperAfter}, {EntriesOfPage(score.context, 1), c.lowerAfter}};
        for (std::size_t page = 0; page < pages.size(); ++page) {
            const auto& [entries, groups] = pages[page];
            // Guards the indexing below, where `s` runs over the entries but also indexes the
            // expected words.
            ASSERT_EQ(entries.size(), groups.size());
            for (std::size_t s = 0; s < entries.size(); ++s) {
                SCOPED_TRACE("page " + std::to_string(page) + ", stave " + std::to_string(s));
                const int part = page == 0 ? c.upperParts[s] : static_cast<int>(s);
                EXPECT_EQ(entries[s].m_bPart, part);
                EXPECT_EQ(entries[s].m_bStaveSlot, s) << "the staff id stays";
                EXPECT_EQ(entries[s].m_wGroupBits, groups[s]);
                // Staff type and gap still hold what BuildTwoPages wrote: naming changes a stave's
                // part, group word and voice bytes and leaves its layout.
                EXPECT_EQ(entries[s].m_bStaffType, 2);
                EXPECT_EQ(entries[s].m_nGapBelow, 333);
                // Zeros are expected on every stave, including those whose group word is kept.
                EXPECT_EQ(std::vector<int>(std::begin(entries[s].m_abVoiceTemplates),
                                           std::end(entries[s].m_abVoiceTemplates)),
                          std::vector<int>(kVoicesPerPart, 0));
            }
        }
        // EntriesOfPage left the cursor on the second page, so the score part is selected afresh
        // before its master table is read.
        ResetCursor(score.context, 0);
        SelectScorePart(score.context, 0, 0);
        const SystemStaffTable& master = GetScoreCursor(score.context, 0)->m_pScorePart->m_Master;
        ASSERT_EQ(master.m_nCount, parts);
        for (int p = 0; p < parts; ++p) {
            SCOPED_TRACE("master entry " + std::to_string(p));
            const StaffEntry& entry = master.m_aEntries[p];
            EXPECT_EQ(entry.m_bPart, p);
            EXPECT_EQ(entry.m_bStaveSlot, p);
            // The word is the one after regrouping: a part whose first stave had 0x0070 shows
            // 0x0077 here.
            EXPECT_EQ(entry.m_wGroupBits, c.master[static_cast<std::size_t>(p)]);
            EXPECT_EQ(entry.m_bTemplate, 0);
            // The staves have type 2 and a gap of 333, so a type of 0 and the default gap show
            // that, apart from the group word, the entry is not copied from a stave.
            EXPECT_EQ(entry.m_bStaffType, 0);
            EXPECT_EQ(entry.m_nGapBelow, kNewStaffGap);
            EXPECT_EQ(std::vector<int>(std::begin(entry.m_abVoiceTemplates), std::end(entry.m_abVoiceTemplates)),
                      std::vector<int>(kVoicesPerPart, 0));
        }
    }
}

// A page of 2000 x 2800 dots at 300 dpi on A4 paper (8.27 x 11.69 in): the
// growth is shared between the margins and the systems move by its half.
TEST(NormalisePageFormat, RaisedToThePaperSize)
{
    TestScore score{ScoreShape{1, 1, 1, 1}};
    ResetCursor(score.context, 0);
    SelectScorePart(score.context, 0, 0);
    SelectPage(score.context, 0, 0);
    PageFormat& format = *GetPageFormat(score.context, 0);
    // The words used below are 4, the resolution of 300; 6 and 7, the width and height in dots;
    // and 8 to 11, the margins. Word 1 starts at 4 so that the change to the job's size class is
    // visible.
    const std::uint16_t words[12] = {1, 4, 0, 3, 300, 4, 2000, 2800, 100, 100, 100, 100};
    std::copy(std::begin(words), std::end(words), format.m_awWords);
    SelectSystem(score.context, 0, 0);
    // Copied by value, because the rectangle itself is moved by the call under test. The system is
    // selected just for this and released again before the call.
    const SRect before = *GetSystemRect(score.context, 0);
    UnselectSystem(score.context, 0);
    RecognitionJob job;
    job.m_dMinWidth = 8.27;
    job.m_dMinHeight = 11.69;
    job.m_nStaffSizeClass = 2;
    NormalisePageFormat(score.context, job);
    const PageFormat& page = *GetPageFormat(score.context, 0);
    // 8.27 in at 300 dpi is 2481 dots, and 11.69 in is 3507. The page grows by 481 dots in width
    // and 707 in height.
    EXPECT_EQ(page.m_awWords[6], 2481);
    EXPECT_EQ(page.m_awWords[7], 3507);
    // Half of 481 is 240.5, rounded up to 241. Words 10 and 11 take the horizontal share, and word
    // 8 takes the vertical one, half of 707 or 353.5, rounded up to 354.
    EXPECT_EQ(page.m_awWords[10], 100 + 241);
    EXPECT_EQ(page.m_awWords[11], 100 + 241);
    EXPECT_EQ(page.m_awWords[8], 100 + 354);
    EXPECT_EQ(page.m_awWords[1], 2);
    SelectSystem(score.context, 0, 0);
    // The system moves by the same rounded halves as the margins, which keeps its distance from
    // the left and top margins unchanged.
    EXPECT_EQ(GetSystemRect(score.context, 0)->left, before.left + 241);
    EXPECT_EQ(GetSystemRect(score.context, 0)->top, before.top + 354);
    // The test wrote only the page's words, yet the score part's own format must show the
    // resolution, the raised width and the staff size too.
    const PageFormat& part = GetScoreCursor(score.context, 0)->m_pScorePart->m_Format;
    EXPECT_EQ(part.m_awWords[4], 300);
    EXPECT_EQ(part.m_awWords[6], 2481);
    EXPECT_EQ(part.m_awWords[1], 2) << "the score part's first page gives it the staff size";
}

} // namespace
