// Beams linked on the beam links page engraved by LilyPond (groups of two
// to eight notes with one to four lines, rests under beams, kneed beams,
// beams crossing between the staves of a piano system), at 300 and 600
// dpi: the stems loaded from the truth's stem boxes into the localizer as
// the page driver loads them, the links built and the passes run, then
// every engraved beam held against the link of its stems.

#include "../barline_truth.h"
#include "../engraved_pages.h"
#include "../staff_truth.h"
#include "../symbol_truth.h"

#include "recognition/localizers/loc_interface.h"
#include "recognition/localizers/loc_passes.h"
#include "recognition/localizers/localizer.h"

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

    // Every staff's stems loaded from the truth (rightmost first) and
    // traced, the link flags of the truth's systems set, the links built
    // and the passes run.
    void Recognise(CLocalizer& localizer)
    {
        const auto& stems = m_truth["symbols"]["Stem"];
        for (int s = 0; s < m_pTable->Count; ++s) {
            const StaffRecord& staff = m_pTable->Staves[s];
            const StaffBreakpoint& middle = staff.Breaks[staff.BreakCount / 2];
            const int h = middle.y[kStaffLineCount - 1] - middle.y[0];
            LocSetStaveParams(localizer, s, &staff, &m_built.Page().Descriptor(), (h + 2) / 4 + (h + 16) / 32,
                              (h + 8) / 16 + (h + 2) / 4);
            std::vector<SRect> boxes;
            for (const auto& stem : stems)
                if (StaffOfStem(stem) == s)
                    boxes.push_back(Rounded(stem));
            std::sort(boxes.begin(), boxes.end(), [](const SRect& a, const SRect& b) { return a.left > b.left; });
            std::vector<std::int16_t> candidates{static_cast<std::int16_t>(boxes.size())};
            for (const SRect& r : boxes)
                candidates.insert(candidates.end(), {r.left, r.top, r.right, r.bottom});
            localizer.GetStave(s).AddStemCandidates(m_built.Page(), m_buffers, candidates);
        }
        for (const std::vector<int>& system : TruthSystems(m_truth)) {
            localizer.GetStaveLinkFlags(system.front()).m_bPrevInSystem = 0;
            localizer.GetStaveLinkFlags(system.back()).m_bNextInSystem = 0;
        }
        LocLinkBeams(localizer, m_built.Page());
        LocRunPasses(localizer, m_built.Page(), false);
    }

    static SRect Rounded(const nlohmann::json& symbol)
    {
        const auto& b = symbol["box"];
        return TruthSymbol{b[0], b[1], b[2], b[3], 0, ""}.Rounded();
    }

    // The staff of the head at the stem's end, as the page driver finds a
    // stem beside its heads; the truth gives a stem crossing to the other
    // staff of a beam the staff its box lies nearest.
    int StaffOfStem(const nlohmann::json& stem) const
    {
        const SRect s = Rounded(stem);
        for (const auto& head : m_truth["symbols"]["NoteHead"]) {
            const SRect h = Rounded(head);
            if (h.left <= s.right + 1 && h.right + 1 >= s.left && h.top <= s.bottom && h.bottom >= s.top)
                return head["staff"].get<int>();
        }
        return stem["staff"].get<int>();
    }

    // The truth's beams, each as the set of its stems.
    std::map<std::string, std::set<StemKey>> TruthGroups() const
    {
        std::map<std::string, std::set<StemKey>> groups;
        for (const auto& stem : m_truth["symbols"]["Stem"])
            if (stem.contains("beam"))
                groups[stem["beam"].get<std::string>()].insert({StaffOfStem(stem), Rounded(stem).left});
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
    const CLocCrossLinkList& table = localizer.m_CrossLinks;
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
    ExpectSymbolMatch(MatchSymbols(TruthSymbols(m_truth, "Stem"), kept, spacing), 0.97, 0.97,
                      std::string(GetParam()) + " stems kept");
}

TEST_P(EngravedLinks, APageRecognisedTwiceGivesTheSameTable)
{
    auto first = std::make_unique<CLocalizer>();
    auto second = std::make_unique<CLocalizer>();
    Recognise(*first);
    Recognise(*second);
    const CLocCrossLinkList& a = first->m_CrossLinks;
    const CLocCrossLinkList& b = second->m_CrossLinks;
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

INSTANTIATE_TEST_SUITE_P(Pages, EngravedLinks, ::testing::Values("beam_links-1", "beam_links_600-1"),
                         EngravedPageTestName);

} // namespace
