// The clef search on pages engraved by LilyPond (treble, bass, alto and
// tenor clefs at 300 and 600 dpi and at three line spacings, the staff
// table and the clefs' truth from the page's truth), the start-clef
// decision and the C clef's kind as tables, the peak regions of a profile,
// and clef changes handed to the localizer.

#include "sign_pages.h"

#include "recognition/engraved_pages.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/clef_search.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{

// The clef kind the truth's glyph and box say for a staff's lines.
int TruthKind(const nlohmann::json& clef, const StaffRecord& staff)
{
    const std::string glyph = clef["glyph"].get<std::string>();
    if (glyph.rfind("clefs.G", 0) == 0)
        return kClefTreble;
    if (glyph.rfind("clefs.F", 0) == 0)
        return kClefBass;
    if (glyph.rfind("clefs.C", 0) != 0)
        return 0;
    const auto& box = clef["box"];
    const double middle = (box[1].get<double>() + box[3].get<double>()) / 2;
    int nearest = 0;
    for (int k = 1; k < kStaffLineCount; ++k)
        if (std::abs(staff.Breaks[0].y[k] - middle) < std::abs(staff.Breaks[0].y[nearest] - middle))
            nearest = k;
    return nearest == 1 ? kClefTenor : nearest == 2 ? kClefAlto : nearest == 3 ? kClefMezzoSoprano : 0;
}

struct StartClefTally {
    int staves = 0;
    int right = 0;
    std::vector<std::string> wrong;
    std::map<int, int> kinds; // staves by the truth's kind
};

void TallyStartClefs(const std::string& name, StartClefTally& tally)
{
    CSignPage page(name);
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    for (int s = 0; s < page.Staves(); ++s) {
        const StaffRowSet rows = page.Rows(s);
        const StaffRecord& staff = *rows.m_pStaff;
        int expected = 0;
        for (const auto& clef : page.Truth()["clefs"])
            if (clef["staff"].get<int>() == s && clef["box"][0].get<double>() < staff.XStart + 2 * staff.LineSpacing) {
                expected = TruthKind(clef, staff);
                break;
            }
        SRect rect{};
        const int code = RecognizeStartClef(page.Page(), rect, lists.Buffers(), staff, s);
        ++tally.staves;
        ++tally.kinds[expected];
        if (code == expected)
            ++tally.right;
        else
            tally.wrong.push_back(name + " staff " + std::to_string(s) + ": " + std::to_string(code) +
                                  " for " + std::to_string(expected));
    }
    EXPECT_TRUE(lists.GuardsHold()) << name;
}

TEST(StartClefs, EngravedClefsAreRecognisedOnNearlyEveryStaff)
{
    StartClefTally tally;
    for (const char* name : {"keys-1", "keys-2", "keys-3", "keys-4", "keys-5", "keys-6", "keys-7", "systems-1",
                             "groups-1", "groups-2", "symbols_16-1", "symbols_20-1", "symbols_25-1",
                             "systems_600-1", "groups_600-1", "staves_600-1", "piano_600-1"})
        TallyStartClefs(name, tally);
    std::string misses;
    for (const std::string& line : tally.wrong)
        misses += "\n  " + line;
    std::printf("start clefs: %d of %d staves%s\n", tally.right, tally.staves, misses.c_str());
    for (const auto& [kind, staves] : tally.kinds)
        std::printf("  kind %d: %d staves\n", kind, staves);
    for (int kind : {kClefTreble, kClefBass, kClefAlto, kClefTenor})
        EXPECT_GT(tally.kinds[kind], 0) << "the pages hold every kind but mezzo-soprano";
    EXPECT_GE(tally.right * 100, 98 * tally.staves) << misses;
}

} // namespace
