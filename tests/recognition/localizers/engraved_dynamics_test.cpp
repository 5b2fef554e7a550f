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
// Measured 20/22, 20/22 and 21/22.
constexpr double kDynamicsRecallFloor = 0.90;
// Right marks of all the marks taken, other symbols included (measured 1.0).
constexpr double kDynamicsPrecisionFloor = 1.0;
// Pedal marks read right of all (measured 9/10 on every page: the Ped.
// whose box reaches into other ink is refused), and of those taken
// (measured 1.0).
constexpr double kPedalRecallFloor = 0.85;
constexpr double kPedalPrecisionFloor = 1.0;

// Marks read right per class and page, as measured. sfz was always missed
// (its features lay 68..73 from the only prototype, radius 20, and it is
// 2.5 line spacings high, under the 2.8 asked) until LilyPond's sfz became
// its second prototype. Missed: one f at 16 and 20 and one mf at 16, 20
// and 25 (trimming).
const std::map<std::string, std::map<std::string, int>> kReadPerClass = {
    {"dynamics_16-1", {{"pp", 2}, {"p", 4}, {"mp", 2}, {"fp", 2}, {"mf", 2}, {"f", 2}, {"ff", 2}, {"sf", 2}, {"sfz", 2}}},
    {"dynamics_20-1", {{"pp", 2}, {"p", 4}, {"mp", 2}, {"fp", 2}, {"mf", 2}, {"f", 2}, {"ff", 2}, {"sf", 2}, {"sfz", 2}}},
    {"dynamics_25-1", {{"pp", 2}, {"p", 4}, {"mp", 2}, {"fp", 2}, {"mf", 2}, {"f", 3}, {"ff", 2}, {"sf", 2}, {"sfz", 2}}},
};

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

int SymbolOf(const std::string& text)
{
    for (int id : {16509, 16510, 16511, 16558, 16512, 16513, 16514, 16516, 16517})
        if (TextOf(id) == text)
            return id;
    return 0;
}

class EngravedDynamics : public ::testing::TestWithParam<const char*>
{
protected:
    EngravedDynamics() : m_staves(GetParam()), m_profile(static_cast<std::size_t>(m_staves.Page().Width()) + 16)
    {
        m_localizer.SetSettings({.m_wFlags = kRecPedals});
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
            const CLocDynamicsList& list = m_localizer.Dynamics().List(i);
            for (int k = 0; k < list.GetCount(); ++k)
                if (!m_taken.contains(&list.GetItem(k))) {
                    m_taken.insert(&list.GetItem(k));
                    return TextOf(list.SymbolId());
                }
        }
        for (const CLocSignList* list :
             {static_cast<const CLocSignList*>(&m_localizer.PedalWide()), static_cast<const CLocSignList*>(&m_localizer.PedalCompact())})
            for (int k = 0; k < list->GetCount(); ++k)
                if (!m_taken.contains(&list->GetItem(k))) {
                    m_taken.insert(&list->GetItem(k));
                    return TextOf(list->SymbolId());
                }
        return "?";
    }

    // Why `mark` was missed: the trimmed box and the distance to its own
    // class, measured by a recogniser of a fresh localizer.
    std::string WhyMissed(const nlohmann::json& mark, int symbolId)
    {
        CLocalizer fresh;
        CDynamicsRecognizer probe(fresh, m_staves.Page(), m_profile);
        LRect t = Widened(mark);
        if (!probe.Trim(t, mark.value("staff", 0)))
            return "trimming refused it";
        probe.ComputeFeatures(t);
        for (int i = 0; i < kDynamicsLists; ++i) {
            const CLocDynamicsList& list = fresh.Dynamics().List(i);
            if (list.SymbolId() != symbolId)
                continue;
            const int d = list.Distance(probe.Features());
            const int local = list.Localize(t, mark.value("staff", 0), probe.Features());
            char text[160];
            std::snprintf(text, sizeof text, "box %dx%d (%.2f x %.2f spacings), distance %d (radius %d)%s", t.Width(),
                          t.Height(), t.Width() / Spacing(), t.Height() / Spacing(), d, list.Radius(),
                          d <= list.Radius() && local < 0 ? ", size limit or letter check failed"
                          : d > list.Radius()           ? ", beyond the radius"
                                                        : "");
            return text;
        }
        return "no list";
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
            std::printf("  %s: %s at %d,%d read as '%s': %s\n", GetParam(), text.c_str(),
                        CEngravedStaves::Box(mark).left, CEngravedStaves::Box(mark).top, read.c_str(),
                        WhyMissed(mark, SymbolOf(text)).c_str());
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
    for (const auto& [text, floor] : kReadPerClass.at(GetParam()))
        EXPECT_GE(confusion[text][text], floor) << GetParam() << " " << text;
}

// The truth's notes, rests, clefs, accidentals, time signatures, scripts
// and lyrics offered as the marks are: none may be taken for a mark, and
// of all the marks taken, the right ones make the precision.
TEST_P(EngravedDynamics, OtherSymbolsAreNotTakenForMarks)
{
    CDynamicsRecognizer recognizer(m_localizer, m_staves.Page(), m_profile);
    int taken = 0;
    int right = 0;
    for (const auto& mark : m_staves.Truth()["symbols"]["DynamicText"]) {
        const std::string read = Offer(recognizer, Widened(mark), mark.value("staff", 0));
        taken += read.empty() ? 0 : 1;
        right += read == mark.value("glyph", "") ? 1 : 0;
    }
    for (const char* name : {"NoteHead", "Rest", "Clef", "Accidental", "TimeSignature", "Script", "LyricText"}) {
        if (!m_staves.Truth()["symbols"].contains(name))
            continue;
        for (const auto& symbol : m_staves.Truth()["symbols"][name]) {
            const std::string read = Offer(recognizer, Widened(symbol), symbol.value("staff", 0));
            if (!read.empty()) {
                ++taken;
                ADD_FAILURE() << GetParam() << ": a " << name << " at " << CEngravedStaves::Box(symbol).left << ","
                              << CEngravedStaves::Box(symbol).top << " was taken for " << read;
            }
        }
    }
    ASSERT_GT(taken, 0);
    std::printf("%s: precision %d of %d\n", GetParam(), right, taken);
    EXPECT_GE(static_cast<double>(right) / taken, kDynamicsPrecisionFloor);
}

// The sustain pedal marks with the Pedals option: Ped. as the wide mark,
// the release star as the compact one.
TEST_P(EngravedDynamics, PedalMarksWithThePedalsOption)
{
    CDynamicsRecognizer recognizer(m_localizer, m_staves.Page(), m_profile);
    int total = 0;
    int right = 0;
    int taken = 0;
    for (const auto& mark : m_staves.Truth()["symbols"]["SustainPedal"]) {
        const std::string text = mark.value("glyph", "");
        const std::string read = Offer(recognizer, Widened(mark), mark.value("staff", 0));
        ++total;
        taken += read.empty() ? 0 : 1;
        if (read == text) {
            ++right;
        } else {
            CLocalizer fresh;
            CDynamicsRecognizer probe(fresh, m_staves.Page(), m_profile);
            LRect t = Widened(mark);
            const bool trimmed = probe.Trim(t, mark.value("staff", 0));
            probe.ComputeFeatures(t);
            const CLocSignList& list = text == "*" ? static_cast<const CLocSignList&>(fresh.PedalCompact())
                                                   : static_cast<const CLocSignList&>(fresh.PedalWide());
            const auto& f = probe.Features().f;
            std::printf("  %s: '%s' read as '%s': trimmed %d, box %.2f x %.2f spacings, fill %.2f, features %d %d %d "
                        "%d %d %d, distance %d\n",
                        GetParam(), text.c_str(), read.c_str(), trimmed ? 1 : 0, t.Width() / Spacing(),
                        t.Height() / Spacing(), double(probe.Features().area) / (double(t.Width()) * t.Height()), f[0],
                        f[1], f[2], f[3], f[4], f[5], list.Distance(probe.Features()));
        }
    }
    std::printf("%s: pedals %d of %d read right, %d taken\n", GetParam(), right, total, taken);
    ASSERT_GT(total, 0);
    EXPECT_GE(static_cast<double>(right) / total, kPedalRecallFloor);
    if (taken > 0) {
        EXPECT_GE(static_cast<double>(right) / taken, kPedalPrecisionFloor);
    }
}

// Without the option the pedal lists are never tried.
TEST_P(EngravedDynamics, PedalsOffLeavesThePedalListsUntried)
{
    m_localizer.SetSettings({.m_wFlags = 0});
    CDynamicsRecognizer recognizer(m_localizer, m_staves.Page(), m_profile);
    for (const auto& mark : m_staves.Truth()["symbols"]["SustainPedal"])
        recognizer.Recognize(Widened(mark), mark.value("staff", 0));
    EXPECT_EQ(m_localizer.PedalWide().GetCount(), 0);
    EXPECT_EQ(m_localizer.PedalCompact().GetCount(), 0);
}

// The compact mark's size and fill rules on the page's first release star
// (read right above), with its line spacing and its black count set:
// fill 0.40 accepted and 0.39 refused, a width under 0.7 spacings refused;
// the wide mark refuses a candidate 3.9 spacings wide.
TEST_P(EngravedDynamics, PedalSizeAndFillRules)
{
    const nlohmann::json* star = nullptr;
    for (const auto& mark : m_staves.Truth()["symbols"]["SustainPedal"])
        if (mark.value("glyph", "") == "*" && star == nullptr)
            star = &mark;
    ASSERT_NE(star, nullptr);
    const int staff = star->value("staff", 0);
    CDynamicsRecognizer recognizer(m_localizer, m_staves.Page(), m_profile);
    LRect t = Widened(*star);
    ASSERT_TRUE(recognizer.Trim(t, staff));
    recognizer.ComputeFeatures(t);
    ShapeFeatures features = recognizer.Features();
    const CLocPedalCompact& compact = m_localizer.PedalCompact();
    ASSERT_GE(compact.Localize(t, staff, features), 0) << "the star as drawn";
    const double box = static_cast<double>(t.Width()) * t.Height();
    struct Case {
        double fill;
        bool accepted;
    };
    for (const Case c : {Case{0.40, true}, Case{0.39, false}}) {
        features.area = static_cast<int>(std::ceil(c.fill * box));
        if (!c.accepted)
            features.area = static_cast<int>(std::floor(c.fill * box));
        EXPECT_EQ(compact.Localize(t, staff, features) >= 0, c.accepted) << "fill " << c.fill;
    }
    features = recognizer.Features();
    StaffRecord& record = m_staves.Page().StaffTable()->Staves[staff];
    const int spacing = record.LineSpacing;
    record.LineSpacing = static_cast<int>(t.Width() / 0.7) + 1;
    EXPECT_LT(compact.Localize(t, staff, features), 0) << "narrower than 0.7 spacings";
    record.LineSpacing = std::max(1, static_cast<int>(t.Width() / 3.9));
    const LRect wide{t.left, t.top, t.left + static_cast<int>(3.9 * record.LineSpacing) + 1,
                     t.top + static_cast<int>(2.0 * record.LineSpacing)};
    EXPECT_LT(m_localizer.PedalWide().Localize(wide, staff, features), 0) << "3.9 spacings wide";
    record.LineSpacing = spacing;
}

INSTANTIATE_TEST_SUITE_P(Pages, EngravedDynamics, ::testing::ValuesIn(kDynamicsPages), EngravedPageTestName);

} // namespace
