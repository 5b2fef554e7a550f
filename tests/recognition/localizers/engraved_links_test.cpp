// Beams linked on the beam links page engraved by LilyPond (groups of two
// to eight notes with one to four lines, rests under beams, kneed beams,
// beams crossing between the staves of a piano system), at 300 and 600
// dpi: the stems loaded from the truth's stem boxes, followed through the
// ink at their ends as the collector finds them, into the localizer as
// the page driver loads them, the links built and the passes run, then
// every engraved beam held against the link of its stems.

#include "../barline_truth.h"
#include "../engraved_pages.h"
#include "../staff_truth.h"
#include "../symbol_truth.h"
#include "../symbols/engraved_staves.h"

#include "recognition/localizers/loc_interface.h"
#include "recognition/localizers/loc_passes.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/recognition_job.h"
#include "images/image_list.h"
#include "recognition/recognised_page.h"
#include "recognition/symbols/stave_selection.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

// A stem known by its staff and left edge, which no pass moves.
using StemKey = std::pair<int, int>;

SRect TruthBox(const nlohmann::json& symbol)
{
    const auto& b = symbol["box"];
    return TruthSymbol{b[0], b[1], b[2], b[3], 0, ""}.Rounded();
}

// The staff of the head at the stem's end, as the page driver finds a stem
// beside its heads; the truth gives a stem crossing to the other staff of a
// beam the staff its box lies nearest.
int StaffOfStem(const nlohmann::json& truth, const nlohmann::json& stem)
{
    const SRect s = TruthBox(stem);
    for (const auto& head : truth["symbols"]["NoteHead"]) {
        const SRect h = TruthBox(head);
        if (h.left <= s.right + 1 && h.right + 1 >= s.left && h.top <= s.bottom && h.bottom >= s.top)
            return head["staff"].get<int>();
    }
    return stem["staff"].get<int>();
}

// A truth stem followed through the ink at its ends, as the collector finds it.
SRect ThroughInk(const CRecognitionPage& page, const SRect& stem)
{
    const LRect r = CEngravedStaves::StemThroughInk(page, LRect{stem.left, stem.top, stem.right, stem.bottom});
    return SRect{static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                 static_cast<std::int16_t>(r.right), static_cast<std::int16_t>(r.bottom)};
}

// How the stems reach the linking: as loaded, or also copied into the
// neighbouring staves where they reach across the gap (as the page driver
// prepares its staves).
enum class Copies { None, IntoNeighbours };

// Every staff's stems loaded from the truth (rightmost first) and traced,
// the link flags of the truth's systems set, the links built and the
// passes run, on `page` with its staff table.
void RecogniseStems(CLocalizer& localizer, CRecognitionPage& page, const PageStaffTable& table,
                    const nlohmann::json& truth, const TransferBuffers& buffers, Copies copies = Copies::None)
{
    const auto& stems = truth["symbols"]["Stem"];
    for (int s = 0; s < table.Count; ++s) {
        const StaffRecord& staff = table.Staves[s];
        const StaffBreakpoint& middle = staff.Breaks[staff.BreakCount / 2];
        const int h = middle.y[kStaffLineCount - 1] - middle.y[0];
        LocSetStaveParams(localizer, s, &staff, &page.Descriptor(), (h + 2) / 4 + (h + 16) / 32,
                          (h + 8) / 16 + (h + 2) / 4);
        std::vector<SRect> boxes;
        for (const auto& stem : stems)
            if (StaffOfStem(truth, stem) == s)
                boxes.push_back(ThroughInk(page, TruthBox(stem)));
        std::sort(boxes.begin(), boxes.end(), [](const SRect& a, const SRect& b) { return a.left > b.left; });
        std::vector<std::int16_t> candidates{static_cast<std::int16_t>(boxes.size())};
        for (const SRect& r : boxes)
            candidates.insert(candidates.end(), {r.left, r.top, r.right, r.bottom});
        localizer.GetStave(s).AddStemCandidates(page, buffers, candidates);
    }
    for (const std::vector<int>& system : TruthSystems(truth)) {
        localizer.GetStaveLinkFlags(system.front()).m_bPrevInSystem = 0;
        localizer.GetStaveLinkFlags(system.back()).m_bNextInSystem = 0;
    }
    if (copies == Copies::IntoNeighbours)
        LocPrepareStaves(localizer, page);
    else
        LocLinkBeams(localizer, page);
    LocRunPasses(localizer, page);
}

class EngravedLinks : public ::testing::TestWithParam<const char*>
{
protected:
    EngravedLinks()
        : m_page(LoadEngravedPage(GetParam())), m_truth(LoadPageTruth(GetParam())),
          m_built(m_page, m_truth.value("dpi", 300))
    {
        m_pTable = m_built.Page().AllocStaffTable();
        FillStaffTableFromTruth(m_built.Page(), *m_pTable, m_truth);
        const std::size_t size = static_cast<std::size_t>(std::max(m_page.Width(), m_page.Height())) * 2;
        m_storage.assign(kTransferBufferCount, std::vector<std::int16_t>(size));
        for (int k = 0; k < kTransferBufferCount; ++k)
            m_buffers[k] = m_storage[k].data();
    }

    void Recognise(CLocalizer& localizer, Copies copies = Copies::None)
    {
        RecogniseStems(localizer, m_built.Page(), *m_pTable, m_truth, m_buffers, copies);
    }

    // The truth's beams, each as the set of its stems.
    std::map<std::string, std::set<StemKey>> TruthGroups() const
    {
        std::map<std::string, std::set<StemKey>> groups;
        for (const auto& stem : m_truth["symbols"]["Stem"])
            if (stem.contains("beam"))
                groups[stem["beam"].get<std::string>()].insert({StaffOfStem(m_truth, stem), TruthBox(stem).left});
        return groups;
    }

    CTestPage m_page;
    nlohmann::json m_truth;
    CBuiltPage m_built;
    PageStaffTable* m_pTable = nullptr;
    std::vector<std::vector<std::int16_t>> m_storage;
    TransferBuffers m_buffers{};
};

// The links of the table, each as the set of its stems.
std::vector<std::set<StemKey>> FoundGroups(CLocalizer& localizer)
{
    std::vector<std::set<StemKey>> groups;
    const CLocCrossLinkList& table = localizer.CrossLinks();
    for (int i = 0; i < table.GetLinkCount(); ++i) {
        std::set<StemKey> group;
        for (int j = 0; j < table.GetLink(i).m_nStems; ++j) {
            const CrossLinkEntry& e = table.GetLink(i).GetEntry(j);
            group.insert({e.m_nStave, localizer.GetStem(e.m_nStave, e.m_nStem).m_rcStem.left});
        }
        groups.push_back(group);
    }
    return groups;
}

std::string Describe(const std::set<StemKey>& group)
{
    std::string text;
    for (const StemKey& key : group)
        text += " " + std::to_string(key.first) + ":" + std::to_string(key.second);
    return text;
}

TEST_P(EngravedLinks, EveryBeamIsOneLinkOfExactlyItsStems)
{
    auto localizer = std::make_unique<CLocalizer>();
    Recognise(*localizer);

    const auto truth = TruthGroups();
    const auto found = FoundGroups(*localizer);
    int matched = 0;
    int crossStaff = 0;
    std::string misses;
    for (const auto& [id, group] : truth) {
        const bool hit = std::find(found.begin(), found.end(), group) != found.end();
        matched += hit ? 1 : 0;
        if (hit && group.begin()->first != group.rbegin()->first)
            ++crossStaff;
        if (!hit)
            misses += "\n  beam of" + Describe(group);
    }
    int exact = 0;
    std::string extras;
    for (const auto& group : found) {
        const bool hit = std::any_of(truth.begin(), truth.end(), [&](const auto& t) { return t.second == group; });
        exact += hit ? 1 : 0;
        if (!hit)
            extras += "\n  link of" + Describe(group);
    }
    const double recall = truth.empty() ? 1.0 : double(matched) / truth.size();
    const double precision = found.empty() ? 1.0 : double(exact) / found.size();
    std::cout << GetParam() << ": beam groups recall " << recall << " (" << matched << " of " << truth.size()
              << ", " << crossStaff << " across staves), precision " << precision << " (" << exact << " of "
              << found.size() << ")\n";
    EXPECT_GE(recall, 0.98) << misses;
    EXPECT_GE(precision, 0.98) << extras;
    EXPECT_GT(crossStaff, 0);

    // The stems kept by the passes against the truth's stems.
    std::vector<SRect> kept;
    for (int s = 0; s < localizer->CountStaves(); ++s)
        for (int i = 0; i < localizer->GetStave(s).GetStemCount(); ++i) {
            const LRect& r = localizer->GetStem(s, i).m_rcStem;
            SRect box;
            SetSRect(box, r.left, r.top, r.right, r.bottom);
            kept.push_back(box);
        }
    const double spacing = TruthLineSpacing(m_truth["staves"][0]["lines"]);
    ExpectSymbolMatch(MatchSymbols(TruthSymbols(m_truth, "Stem"), kept, spacing), 0.99, 0.99,
                      std::string(GetParam()) + " stems kept");
}

TEST_P(EngravedLinks, APageRecognisedTwiceGivesTheSameTable)
{
    auto first = std::make_unique<CLocalizer>();
    auto second = std::make_unique<CLocalizer>();
    Recognise(*first);
    Recognise(*second);
    const CLocCrossLinkList& a = first->CrossLinks();
    const CLocCrossLinkList& b = second->CrossLinks();
    ASSERT_EQ(a.GetLinkCount(), b.GetLinkCount());
    for (int i = 0; i < a.GetLinkCount(); ++i) {
        const CLocCrossLink& x = a.GetLink(i);
        const CLocCrossLink& y = b.GetLink(i);
        EXPECT_EQ(std::vector<int>({x.m_x0, x.m_y0, x.m_x1, x.m_y1, x.m_nStep, x.m_nCount, x.m_nStems}),
                  std::vector<int>({y.m_x0, y.m_y0, y.m_x1, y.m_y1, y.m_nStep, y.m_nCount, y.m_nStems}))
            << i;
        EXPECT_EQ(x.m_aEntries, y.m_aEntries) << i;
    }
}

// The written value (log: 3 an eighth, 4 a 16th ...) of the head at a
// truth stem's end; -1 when no head touches it.
int LogOfStem(const nlohmann::json& truth, const SRect& s)
{
    for (const auto& head : truth["symbols"]["NoteHead"]) {
        const SRect h = TruthBox(head);
        if (h.left <= s.right + 1 && h.right + 1 >= s.left && h.top <= s.bottom &&
            h.bottom >= s.top)
            return std::stoi(head["log"].get<std::string>());
    }
    return -1;
}

// Every beamed stem counts the lines of its beam at its beamed end, on
// whichever side they reach it: a 16th two, a 32nd three, the stems of
// kneed beams (both directions under one beam) and of beams crossing
// between the staves too. (A scanned kneed beam whose stems beamed at
// their top were the majority read one line on them; the real pages'
// floors hold that case.)
TEST_P(EngravedLinks, EveryBeamedStemCountsItsLines)
{
    auto localizer = std::make_unique<CLocalizer>();
    Recognise(*localizer);
    int beamed = 0;
    std::string wrong;
    for (const auto& stem : m_truth["symbols"]["Stem"]) {
        if (!stem.contains("beam"))
            continue;
        const SRect box = TruthBox(stem);
        const int log = LogOfStem(m_truth, box);
        if (log < 3)
            continue;
        const int staff = StaffOfStem(m_truth, stem);
        for (int i = 0; i < localizer->GetStave(staff).GetStemCount(); ++i) {
            const CLocStem& found = localizer->GetStem(staff, i);
            if (std::abs(found.m_rcStem.left - box.left) > 2)
                continue;
            ++beamed;
            int lines = 0;
            for (const CLocStemEnd& end : found.m_End)
                lines = std::max({lines, end.m_nLeft, end.m_nRight});
            if (lines != log - 2)
                wrong += "\n  stem at " + std::to_string(staff) + ":" + std::to_string(box.left) + " " +
                         std::to_string(lines) + " lines for log " + std::to_string(log);
            break;
        }
    }
    EXPECT_GT(beamed, 0);
    EXPECT_TRUE(wrong.empty()) << wrong;
}

// The least share of a beam's ink between its stems that the mask whitens
// (measured 1.0 at 300 and 600 dpi). Before the stems were followed
// through the ink, a stem box ending inside its beam started the beam
// line there, up to half a beam thickness inside the outer edge, and the
// mask missed the outer rows (0.854 and 0.929).
constexpr double kMaskFloor = 0.98;

// The beams whitened on the mask (staff lines not spared): the ink of
// each engraved beam's lines between its stems, and not a pixel of a head.
TEST_P(EngravedLinks, MaskingWhitensTheBeamsBetweenTheirStems)
{
    ImageListPtr images = LoadEngravedImage(GetParam());
    ASSERT_NE(images, nullptr);
    ImageRecord* image = ImageListGet(images.get(), 0);
    RecognitionJob job;
    job.m_pImage = image;
    auto localizer = std::make_unique<CLocalizer>();
    Recognise(*localizer);
    localizer->Mask().Init(m_built.Page(), job, *m_pTable, 3);
    localizer->Mask().SetNoClip(true);
    localizer->CrossLinks().MarkOnMask(localizer->Mask());
    const CTestPage after(*image);

    // The columns of every stem, which the beams' masks leave to the chords.
    std::vector<bool> stemColumn(static_cast<std::size_t>(m_page.Width()) + 2, false);
    std::map<std::string, std::pair<int, int>> span; // beam id: its first and last stem's centre
    for (const auto& stem : m_truth["symbols"]["Stem"]) {
        const SRect r = TruthBox(stem);
        for (int x = std::max(0, r.left - 1); x <= std::min(m_page.Width(), static_cast<int>(r.right)); ++x)
            stemColumn[static_cast<std::size_t>(x)] = true;
        if (!stem.contains("beam"))
            continue;
        const int centre = (r.left + r.right) / 2;
        auto [it, added] = span.try_emplace(stem["beam"].get<std::string>(), centre, centre);
        it->second = {std::min(it->second.first, centre), std::max(it->second.second, centre)};
    }
    // The staff lines' rows are left out: a beam with a partial line (a
    // hook) has a box as tall as both lines over its whole span, and a
    // staff line crossing that box above the full line is no beam ink.
    std::vector<bool> staffRow(static_cast<std::size_t>(m_page.Height()), false);
    for (const auto& staff : m_truth["staves"])
        for (const auto& line : staff["lines"]) {
            const double y = line["y"].get<double>();
            const double half = line["thickness"].get<double>() / 2;
            for (int r = static_cast<int>(y - half); r <= static_cast<int>(y + half) + 1; ++r)
                if (r >= 0 && r < m_page.Height())
                    staffRow[static_cast<std::size_t>(r)] = true;
        }
    double worst = 1.0;
    std::string report;
    for (const auto& beam : m_truth["symbols"]["Beam"]) {
        const SRect box = TruthBox(beam);
        const double slope = beam.value("slope", 0.0);
        // The band of the beam's lines: the box less its rise.
        const int rise = static_cast<int>(std::abs(slope) * (box.right - box.left) + 0.5);
        const int stack = box.bottom - box.top - rise;
        const auto [from, to] = span.at(beam["id"].get<std::string>());
        int black = 0;
        int whitened = 0;
        for (int x = from; x <= to; ++x) {
            if (stemColumn[static_cast<std::size_t>(x)])
                continue;
            const int top = box.top + static_cast<int>(slope >= 0 ? slope * (x - box.left) : -slope * (box.right - x));
            for (int y = top + 1; y < top + stack - 1; ++y)
                if (m_page.Black(x, y) && !staffRow[static_cast<std::size_t>(y)]) {
                    ++black;
                    whitened += after.Black(x, y) ? 0 : 1;
                }
        }
        const double share = black == 0 ? 1.0 : double(whitened) / black;
        if (share < worst)
            worst = share;
        if (share < kMaskFloor)
            report += "\n  beam at " + std::to_string(box.left) + "," + std::to_string(box.top) + ": " +
                      std::to_string(whitened) + " of " + std::to_string(black);
    }
    std::cout << GetParam() << ": the least whitened beam had " << worst << " of its ink whitened\n";
    EXPECT_GE(worst, kMaskFloor) << report;

    int headPixels = 0;
    for (const auto& head : m_truth["symbols"]["NoteHead"]) {
        const SRect r = TruthBox(head);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                headPixels += m_page.Black(x, y) && !after.Black(x, y) ? 1 : 0;
    }
    EXPECT_EQ(headPixels, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, EngravedLinks, ::testing::Values("beam_links-1", "beam_links_600-1"),
                         EngravedPageTestName);

// The pages of single staves whose notes climb five and six ledger lines
// over a staff, their stems down into it, the heads nearer the staff above:
// each such stem is found in both staves, and each copy reads the beam at
// its end. The link of the staff above holds the copies it has and refuses
// the stems of the staff below (a link made on the last staff of its
// system); joined into it, the beam left its own staff's stems and went
// when their copies above did. Every beam is a link of its stems in the
// staff whose lines it lies on, each stem known by its left edge. Floors
// as measured; before the mend 26, 22 and 22 of 48 beams.
class EngravedLinksWithCopies : public EngravedLinks
{
};

TEST_P(EngravedLinksWithCopies, EveryBeamKeepsTheStemsOfItsStaff)
{
    auto localizer = std::make_unique<CLocalizer>();
    Recognise(*localizer, Copies::IntoNeighbours);

    using Group = std::pair<int, std::set<int>>; // the staff, the stems' left edges
    std::map<std::string, Group> truth;
    for (const auto& beam : m_truth["symbols"]["Beam"])
        truth[beam["id"].get<std::string>()].first = beam["staff"].get<int>();
    for (const auto& stem : m_truth["symbols"]["Stem"])
        if (stem.contains("beam"))
            truth[stem["beam"].get<std::string>()].second.insert(TruthBox(stem).left);
    std::vector<Group> found;
    const CLocCrossLinkList& table = localizer->CrossLinks();
    for (int i = 0; i < table.GetLinkCount(); ++i) {
        int end = 0;
        Group group{table.GetMajorityStave(i, end), {}};
        for (int j = 0; j < table.GetLink(i).m_nStems; ++j) {
            const CrossLinkEntry& e = table.GetLink(i).GetEntry(j);
            group.second.insert(localizer->GetStem(e.m_nStave, e.m_nStem).m_rcStem.left);
        }
        found.push_back(group);
    }
    int matched = 0;
    std::string misses;
    for (const auto& [id, group] : truth) {
        const bool hit = std::find(found.begin(), found.end(), group) != found.end();
        matched += hit ? 1 : 0;
        if (!hit)
            misses += "\n  beam of staff " + std::to_string(group.first) + " at " +
                      std::to_string(*group.second.begin());
    }
    std::cout << GetParam() << ": " << matched << " of " << truth.size() << " beams linked to their stems\n";
    EXPECT_EQ(matched, static_cast<int>(truth.size())) << misses;
}

INSTANTIATE_TEST_SUITE_P(Pages, EngravedLinksWithCopies, ::testing::Values("beams_16-1", "beams_20-1", "beams_26-1"),
                         EngravedPageTestName);

// The links written into the score of the page recognised up to its
// barlines: one beam record a beamed chord, in the stave of its link's
// majority, numbered by the link's index, rising or falling as the link.
TEST(EngravedLinksWritten, GroupNumbersStavesAndSlopesReadBack)
{
    CRecognisedPage page("beam_links-1");
    ASSERT_EQ(page.Recognise(), 1);
    const PageStaffTable& table = *page.Analysis().StaffTable();
    ASSERT_EQ(static_cast<std::size_t>(table.Count), page.Truth()["staves"].size());
    std::vector<std::vector<std::int16_t>> storage(kTransferBufferCount,
                                                   std::vector<std::int16_t>(static_cast<std::size_t>(
                                                       2 * std::max(page.Analysis().Width(), page.Analysis().Height()))));
    TransferBuffers buffers{};
    for (int k = 0; k < kTransferBufferCount; ++k)
        buffers[static_cast<std::size_t>(k)] = storage[static_cast<std::size_t>(k)].data();
    auto localizer = std::make_unique<CLocalizer>();
    RecogniseStems(*localizer, page.Analysis(), table, page.Truth(), buffers);

    struct Group {
        int stave = -1;
        int chords = 0;
        int slope = 0;
    };
    std::map<int, Group> expected;
    const CLocCrossLinkList& links = localizer->CrossLinks();
    for (int i = 0; i < links.GetLinkCount(); ++i) {
        int end = 0;
        const CLocCrossLink& link = links.GetLink(i);
        expected[i] = {links.GetMajorityStave(i, end), link.m_nStems, link.m_y0 > link.m_y1 ? 0x20 : 0x10};
    }
    ASSERT_GE(expected.size(), 27u);

    SetCurrentScoreHeader(page.score.header);
    localizer->CrossLinks().WriteToSystem(page.score.context, 0, nullptr);
    EXPECT_EQ(links.GetLinkCount(), static_cast<int>(expected.size())) << "every link had two beamed stems";

    std::map<int, Group> written;
    for (int stave = 0; stave < table.Count; ++stave) {
        ASSERT_NE(SelectStaveByPageIndex(page.score.context, 0, stave), 0);
        for (std::uint8_t* object = FirstObject(page.score.context, 0); object != nullptr;
             object = NextObject(page.score.context, 0)) {
            if (GetObjectType(object) != OT_BEAM)
                continue;
            const BeamRecord& beam = BeamView(object);
            Group& group = written[beam.m_nId];
            EXPECT_TRUE(group.stave < 0 || group.stave == stave) << "group " << beam.m_nId;
            group.stave = stave;
            ++group.chords;
            group.slope = beam.m_bLines & 0x30;
        }
    }
    ASSERT_EQ(written.size(), expected.size());
    for (const auto& [id, group] : expected) {
        SCOPED_TRACE("group " + std::to_string(id));
        EXPECT_EQ(written[id].stave, group.stave);
        EXPECT_EQ(written[id].chords, group.chords);
        EXPECT_EQ(written[id].slope, group.slope);
    }
    localizer->Free();
}

} // namespace
