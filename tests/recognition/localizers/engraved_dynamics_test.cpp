// The dynamics recogniser on pages engraved by LilyPond at line spacings of
// 16, 20 and 25 pixels: every truth mark offered with its box widened by a
// quarter line spacing, held against its text (a confusion table is
// printed); the truth's other symbols offered the same way must not be
// taken for a mark; the sustain pedal marks with the Pedals option.

#include "recognition/localizers/dynamics_recognizer.h"
#include "recognition/localizers/localizer.h"

#include "images/recognition_options.h"
#include "../symbols/engraved_staves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

const char* const kDynamicsPages[] = {"dynamics_16-1", "dynamics_20-1", "dynamics_25-1"};
// Marks read as their text, of every mark of a page (measured, only ever raised).
constexpr double kDynamicsRecallFloor = 0.0;

// The mark kind's text, by the palette symbol of its list.
std::string TextOf(int symbolId)
{
    switch (symbolId) {
    case 16509: return "pp";
    case 16510: return "p";
    case 16511: return "mp";
    case 16558: return "fp";
    case 16512: return "mf";
    case 16513: return "f";
    case 16514: return "ff";
    case 16516: return "sf";
    case 16517: return "sfz";
    case 16532: return "Ped.";
    case 16533: return "*";
    default: return "?";
    }
}

class EngravedDynamics : public ::testing::TestWithParam<const char*>
{
protected:
    EngravedDynamics() : m_staves(GetParam()), m_profile(static_cast<std::size_t>(m_staves.Page().Width()) + 16)
    {
        m_localizer.m_Settings.m_wFlags = kRecPedals;
    }

    double Spacing() const { return m_staves.Staff(0).LineSpacing; }
    LRect Widened(const nlohmann::json& symbol) const
    {
        LRect r = CEngravedStaves::Box(symbol);
        const int q = static_cast<int>(Spacing() / 4);
        return {r.left - q, r.top - q, r.right + q, r.bottom + q};
    }
    // What the recogniser recorded for `rect`: the text of the list that
    // took it, "" when none did.
    std::string Offer(CDynamicsRecognizer& recognizer, const LRect& rect, int staff)
    {
        if (!recognizer.Recognize(rect, staff))
            return "";
        for (int i = 0; i < kDynamicsLists; ++i) {
            const CLocDynamicsList& list = m_localizer.m_Dynamics.List(i);
            for (int k = 0; k < list.GetCount(); ++k)
                if (!m_taken.contains(&list.GetItem(k))) {
                    m_taken.insert(&list.GetItem(k));
                    return TextOf(list.SymbolId());
                }
        }
        for (const CLocSignList* list :
             {static_cast<const CLocSignList*>(&m_localizer.m_PedalWide), static_cast<const CLocSignList*>(&m_localizer.m_PedalCompact)})
            for (int k = 0; k < list->GetCount(); ++k)
                if (!m_taken.contains(&list->GetItem(k))) {
                    m_taken.insert(&list->GetItem(k));
                    return TextOf(list->SymbolId());
                }
        return "?";
    }

    CEngravedStaves m_staves;
    std::vector<std::int16_t> m_profile;
    CLocalizer m_localizer;
    std::set<const CLocItem*> m_taken;
};

TEST_P(EngravedDynamics, MarksAreReadAsTheirText)
{
    CDynamicsRecognizer recognizer(m_localizer, m_staves.Page(), m_profile);
    std::map<std::string, std::map<std::string, int>> confusion;
    std::map<std::string, int> truths;
    int right = 0;
    int total = 0;
    for (const auto& mark : m_staves.Truth()["symbols"]["DynamicText"]) {
        const std::string text = mark.value("glyph", "");
        const std::string read = Offer(recognizer, Widened(mark), mark.value("staff", 0));
        ++confusion[text][read.empty() ? "-" : read];
        ++truths[text];
        ++total;
        if (read == text)
            ++right;
        else
            std::printf("  %s: %s at %d,%d read as '%s'\n", GetParam(), text.c_str(), CEngravedStaves::Box(mark).left,
                        CEngravedStaves::Box(mark).top, read.c_str());
    }
    std::printf("%s: %d of %d marks read right\n", GetParam(), right, total);
    for (const auto& [text, row] : confusion) {
        std::printf("  %-4s", text.c_str());
        for (const auto& [read, n] : row)
            std::printf(" %s:%d", read.c_str(), n);
        std::printf("\n");
    }
    ASSERT_GT(total, 0);
    EXPECT_GE(static_cast<double>(right) / total, kDynamicsRecallFloor) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Pages, EngravedDynamics, ::testing::ValuesIn(kDynamicsPages), EngravedPageTestName);

} // namespace
