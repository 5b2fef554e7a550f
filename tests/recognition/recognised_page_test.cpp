// Engraved pages recognised up to their barlines: the page analysed, its
// systems and staves made in a score, its barline rows written as barline
// records; every stave's records against the barlines LilyPond engraved,
// and the page saved as a score file and read back unchanged.

#include "barline_truth.h"
#include "engraved_pages.h"
#include "recognised_page.h"

#include "recognition/pages/page/analyse_page.h"
#include "recognition/pages/score_records/barline_records.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/page_descriptor.h"
#include "recognition/pages/score_records/system_objects.h"
#include "store/object_stream.h"
#include "store/page_resolution.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "support/recording_midi_link.h"
#include "support/score_fixture.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_io.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{

struct PageBarline {
    int type;
    int x; // page x of the record: box left plus anchor plus the stave's left
};

// The barline records of every stave of the page selected at cursor 0, in
// page order.
std::vector<std::vector<PageBarline>> StaveBarlines(ScoreContext* context)
{
    std::vector<std::vector<PageBarline>> staves;
    UnselectSystem(context, 0);
    for (int s = 0; SelectSystem(context, 0, s) != 0; ++s) {
        for (int t = 0; SelectStave(context, 0, t) != 0; ++t) {
            const int left = GetStaveRect(context, 0)->left;
            std::vector<PageBarline>& bars = staves.emplace_back();
            for (std::uint8_t* object = FirstObject(context, 0); object != nullptr; object = NextObject(context, 0))
                if (GetObjectType(object) == OT_BARL) {
                    const auto* bar = reinterpret_cast<const BarlineRecord*>(object);
                    bars.push_back({bar->m_bKind, bar->m_Header.m_rcBox.left + bar->m_Header.m_nAnchorDx + left});
                }
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    return staves;
}

// The engraved barlines of a staff as LilyPond names bar types: "|" a thin
// line, "." a thick one, ":" repeat dots; lines closer than 8u are one
// barline. Its type in the score.
const std::map<std::string, int> kTypeOfBar = {
    {"|", 129},   {"||", 131},  {".|", 131},    {"..", 131},  {"|.", 132},  {".|:", 136},
    {":|.", 137}, {"|.|", 140}, {":|.|:", 140}, {":..:", 145}, {"..:", 143}, {":..", 144},
};

struct TruthBar {
    std::string name;
    double x;
};

std::vector<TruthBar> TruthBarsOf(const CRecognitionPage& page, const nlohmann::json& truth,
                                  int staff)
{
    const double u = page.RecUnit();
    const std::vector<TruthBarline> lines = TruthBarlinesOf(truth, staff);
    const std::vector<TruthDots> dots = TruthDotsOf(truth, staff);
    const auto dotted = [&](double from, double to) {
        for (const TruthDots& d : dots)
            if (d.right > from && d.left < to)
                return true;
        return false;
    };
    std::vector<TruthBar> bars;
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end].x - lines[end - 1].x < 8 * u)
            ++end;
        TruthBar bar{dotted(lines[i].x - 4 * u, lines[i].x) ? ":" : "", lines[i].x};
        for (std::size_t k = i; k < end; ++k)
            bar.name += lines[k].width >= 2 * u ? "." : "|";
        const TruthBarline& last = lines[end - 1];
        if (dotted(last.x + last.width, last.x + last.width + 4 * u))
            bar.name += ":";
        bars.push_back(bar);
        i = end;
    }
    return bars;
}

class RecognisedPages : public ::testing::TestWithParam<const char*>
{
};

// Every stave holds one record per engraved barline, of the type its lines
// and dots make, where it was engraved (within 2u); the MIDI link heard of
// each and rebuilt the bar map once.
TEST_P(RecognisedPages, BarlineRecordsAsEngraved)
{
    CRecognisedPage page(GetParam());
    page.link.m_aEvents.clear();
    ASSERT_EQ(page.Recognise(), 1);
    const std::vector<std::vector<PageBarline>> staves = StaveBarlines(page.score.context);
    ASSERT_EQ(staves.size(), page.Truth()["staves"].size());
    std::size_t records = 0;
    for (std::size_t s = 0; s < staves.size(); ++s) {
        SCOPED_TRACE("stave " + std::to_string(s));
        const std::vector<TruthBar> truth =
            TruthBarsOf(page.Analysis(), page.Truth(), static_cast<int>(s));
        std::string found;
        for (const PageBarline& bar : staves[s])
            found += " " + std::to_string(bar.type) + "@" + std::to_string(bar.x);
        ASSERT_EQ(staves[s].size(), truth.size()) << "records" << found;
        for (std::size_t i = 0; i < truth.size(); ++i) {
            SCOPED_TRACE("barline " + std::to_string(i) + " \"" + truth[i].name + "\"");
            ASSERT_EQ(kTypeOfBar.count(truth[i].name), 1u);
            EXPECT_EQ(staves[s][i].type, kTypeOfBar.at(truth[i].name)) << found;
            EXPECT_NEAR(staves[s][i].x, truth[i].x, 2 * page.Analysis().RecUnit());
        }
        records += staves[s].size();
    }
    EXPECT_EQ(page.link.m_aEvents.size(), records + 2 * staves.size()) << "stave begin and end, and each barline";
    EXPECT_EQ(page.link.m_nBarMapRebuilds, static_cast<int>(staves.size()) + 1)
        << "once for each new stave, once for the page's barlines";
}

INSTANTIATE_TEST_SUITE_P(Pages, RecognisedPages,
                         // Every bar type LilyPond draws that the score knows; a lone
                         // staff, grouped systems, piano systems and an orchestra, at 300
                         // and 600 dpi.
                         ::testing::Values("bar_types-1", "staves-2", "groups-1", "groups_600-1", "systems-1", "staves-1",
                                           "staves_600-1", "staves-3"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

// What a page's systems hold, to compare a score with its copy read back.
struct SystemContents {
    SRect rect;
    int leftIndent;
    std::vector<SRect> staves;
    std::vector<StaffEntry> entries;
    std::vector<std::vector<std::uint8_t>> records; // "barl" records, whole
};

std::vector<SystemContents> PageContents(ScoreContext* context)
{
    std::vector<SystemContents> systems;
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, 0);
    for (int s = 0; SelectSystem(context, 0, s) != 0; ++s) {
        SystemContents& system = systems.emplace_back();
        system.rect = *GetSystemRect(context, 0);
        const SystemStaffTable& table = *GetStaffTable(context, 0);
        system.leftIndent = table.m_nLeftIndent;
        for (int t = 0; SelectStave(context, 0, t) != 0; ++t) {
            system.staves.push_back(*GetStaveRect(context, 0));
            system.entries.push_back(table.m_aEntries[t]);
            for (std::uint8_t* object = FirstObject(context, 0); object != nullptr; object = NextObject(context, 0))
                if (GetObjectType(object) == OT_BARL) {
                    std::vector<std::uint8_t> bytes(object, object + sizeof(BarlineRecord));
                    // The MIDI event's handle is not kept in files.
                    bytes[16] = bytes[17] = 0;
                    system.records.push_back(bytes);
                }
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    return systems;
}

bool operator==(const SRect& a, const SRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A recognised piano page saved as a score file reads back with the same
// systems, staves, staff tables and barline records.
TEST(RecognisedPageFile, SavedAndReadBackUnchanged)
{
    CRecognisedPage page("systems-1");
    ASSERT_EQ(page.Recognise(), 1);
    const std::vector<SystemContents> made = PageContents(page.score.context);
    ASSERT_EQ(made.size(), page.Truth()["systems"].size());
    CScore written(page.score.header, page.score.context);
    CVovFile file;
    ASSERT_EQ(WriteVovFile(written, file, nullptr), VovError::None);
    CEMFDoc doc;
    ASSERT_TRUE(doc.CreateScore());
    CVovFile reading(file.Bytes());
    ASSERT_EQ(ReadVovFile(*doc.GetScore(), reading, nullptr), VovError::None);
    const std::vector<SystemContents> read = PageContents(doc.GetScore()->GetContext());
    ASSERT_EQ(read.size(), made.size());
    for (std::size_t s = 0; s < made.size(); ++s) {
        SCOPED_TRACE("system " + std::to_string(s));
        EXPECT_TRUE(read[s].rect == made[s].rect);
        EXPECT_EQ(read[s].leftIndent, made[s].leftIndent);
        ASSERT_EQ(read[s].staves.size(), made[s].staves.size());
        for (std::size_t t = 0; t < made[s].staves.size(); ++t) {
            EXPECT_TRUE(read[s].staves[t] == made[s].staves[t]) << "stave " << t;
            EXPECT_EQ(read[s].entries[t].m_bStaffType, made[s].entries[t].m_bStaffType);
            EXPECT_EQ(read[s].entries[t].m_nGapBelow, made[s].entries[t].m_nGapBelow);
            EXPECT_EQ(read[s].entries[t].m_wGroupBits, made[s].entries[t].m_wGroupBits);
        }
        EXPECT_EQ(read[s].records, made[s].records);
    }
    const StaffTypeTable& sizes = *GetScoreContextHeader(doc.GetScore()->GetContext());
    const StaffTypeTable& madeSizes = *GetScoreContextHeader(page.score.context);
    ASSERT_EQ(sizes.m_nCount, madeSizes.m_nCount);
    for (int e = 0; e < sizes.m_nCount; ++e)
        EXPECT_EQ(sizes.m_aTypes[e].m_nSize, madeSizes.m_aTypes[e].m_nSize);
}

} // namespace
