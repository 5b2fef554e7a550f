// Half notes beside their stems on pages engraved by LilyPond (orchestral
// systems, single staves, grouped systems; 300 and 600 dpi), the stems
// loaded from the truth: each half note's head found hollow at its
// position, in a space and on a line alike.

#include "engraved_staves.h"
#include "recognition/symbols/loc_stave.h"

#include <cmath>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <vector>

namespace
{

// A truth head of a half note, and the stem it hangs from.
struct HalfNote {
    LRect head;
    int stem = -1; // index among the staff's stems
    bool onLine = false;
};

// A half note's head reaches its stem within this many pixels.
constexpr int kStemReach = 3;

struct Recall {
    int found = 0;
    int all = 0;
    std::string misses;
    double Share() const { return all == 0 ? 1.0 : static_cast<double>(found) / all; }
};

// The half notes of staff `s` whose stems are in `stems`, each on a line
// or in a space of the truth staff.
std::vector<HalfNote> HalfNotes(const nlohmann::json& truth, int s, const std::vector<LRect>& stems)
{
    const auto& lines = truth["staves"][static_cast<std::size_t>(s)]["lines"];
    const double top = lines[0]["y"].get<double>();
    const double space = (lines[4]["y"].get<double>() - top) / 4;
    std::vector<HalfNote> notes;
    for (const auto& h : truth["symbols"]["NoteHead"]) {
        if (h["staff"].get<int>() != s || h.value("log", "") != "1")
            continue;
        HalfNote note;
        note.head = CEngravedStaves::Box(h);
        const double middle = (note.head.top + note.head.bottom) / 2.0;
        note.onLine = std::lround((middle - top) / (space / 2)) % 2 == 0;
        for (std::size_t k = 0; k < stems.size(); ++k) {
            const LRect& stem = stems[k];
            const bool beside = stem.left <= note.head.right + kStemReach &&
                                stem.right >= note.head.left - kStemReach;
            const bool along = stem.top <= note.head.bottom && stem.bottom >= note.head.top;
            if (beside && along)
                note.stem = static_cast<int>(k);
        }
        if (note.stem >= 0)
            notes.push_back(note);
    }
    return notes;
}

// Every staff's truth stems localized; each half note counted in `space`
// or `line` as its stem found a hollow head holding its head's centre.
void CountHalfNotes(const char* name, Recall& space, Recall& line)
{
    CEngravedStaves pages(name);
    const nlohmann::json& truth = pages.Truth();
    for (int s = 0; s < pages.StaffCount(); ++s) {
        std::vector<LRect> stems;
        std::vector<std::int16_t> candidates{0};
        for (const auto& stem : truth["symbols"]["Stem"]) {
            if (stem["staff"].get<int>() != s)
                continue;
            const LRect r =
                CEngravedStaves::StemThroughInk(pages.Page(), CEngravedStaves::Box(stem));
            stems.push_back(r);
            candidates.insert(candidates.end(),
                              {static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                               static_cast<std::int16_t>(r.right),
                               static_cast<std::int16_t>(r.bottom)});
        }
        candidates[0] = static_cast<std::int16_t>(stems.size());
        const auto stave = pages.MakeStave(s);
        stave->AddStemCandidates(pages.Page(), pages.Buffers(), candidates);
        stave->LocalizeStems(pages.Page(), false);
        for (const HalfNote& note : HalfNotes(truth, s, stems)) {
            const CLocStem& stem = stave->GetStem(note.stem);
            const int x = (note.head.left + note.head.right) / 2;
            const int y = (note.head.top + note.head.bottom) / 2;
            bool found = false;
            for (int k = 0; k < stem.m_nNotes; ++k) {
                const LRect& r = stem.m_Note[k].m_rcHead;
                found = found || (stem.m_Note[k].m_bFilled == 0 && x >= r.left && x < r.right &&
                                  y >= r.top && y < r.bottom);
            }
            Recall& recall = note.onLine ? line : space;
            ++recall.all;
            recall.found += found ? 1 : 0;
            if (!found)
                recall.misses += std::string(" ") + name + " x " + std::to_string(x) + " y " +
                                 std::to_string(y) + ";";
        }
    }
}

// The half notes of each page, in a space and on a line, found at least
// as often as their floors. The hollow test's rim shapes have no upper
// bound: LilyPond's half note in a space at 300 dpi has a slanted hole
// whose rim turns over more columns than the head has rows (rim shape
// 1.11 of the height), and a bound of 1.0 rated it 0 and lost the head
// (before: orchestra-1 30 of 44 in a space, staves-1 19 of 36,
// orchestra_600-1 11 of 44). The walk that follows the hole climbs a row
// per missed column at 300 dpi and a row per two at 600 dpi: there the
// rim is twice as many columns wide, and climbing a row per rim column
// passed above the hole (before: orchestra_600-1 35 of 44 in a space and
// 27 of 32 on a line, staves_600-1 26 of 36 and 22 of 24, groups_600-1 30
// of 38 and 24 of 32).
struct HollowPageFloor {
    const char* page;
    double inSpace;
    double onLine;
};
constexpr HollowPageFloor kHollowFloors[] = {
    {"orchestra-1", 0.95, 0.95},     {"staves-1", 0.95, 0.95},     {"groups-1", 0.95, 0.95},
    {"orchestra_600-1", 0.95, 0.95}, {"staves_600-1", 0.95, 0.95}, {"groups_600-1", 0.95, 0.95},
};

TEST(EngravedHollowHeads, HalfNotesAreFoundBesideTheirStems)
{
    for (const HollowPageFloor& floor : kHollowFloors) {
        Recall space;
        Recall line;
        CountHalfNotes(floor.page, space, line);
        std::cout << floor.page << ": half notes in a space " << space.found << " of " << space.all
                  << ", on a line " << line.found << " of " << line.all << "\n";
        EXPECT_GE(space.Share(), floor.inSpace) << floor.page << " missed:" << space.misses;
        EXPECT_GE(line.Share(), floor.onLine) << floor.page << " missed:" << line.misses;
    }
}

} // namespace
