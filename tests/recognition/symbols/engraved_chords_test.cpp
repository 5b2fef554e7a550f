// Stems made chords on the chords pages engraved by LilyPond (piano
// systems and single staves; chords, seconds, ledger lines, dots,
// accidentals and flags; 16, 20 and 26 points at 300 and 600 dpi), the
// stems loaded from the truth: the heads, their positions and fills, the
// directions, flags and dots held against what LilyPond engraved.

#include "engraved_staves.h"

#include "recognition/staff_truth.h"
#include "recognition/symbols/loc_stave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace
{

// A truth head: its box, staff position code and fill.
struct TruthHead {
    TruthSymbol box;
    int pos = 0;
    int filled = 0;
};

double Number(const nlohmann::json& symbol, const char* key)
{
    return std::stod(symbol[key].get<std::string>());
}

std::vector<TruthHead> StemHeads(const nlohmann::json& truth)
{
    std::vector<TruthHead> heads;
    for (const auto& h : truth["symbols"]["NoteHead"]) {
        const int log = static_cast<int>(Number(h, "duration-log"));
        if (log < 1)
            continue; // whole notes have no stem
        const auto& b = h["box"];
        heads.push_back({TruthSymbol{b[0], b[1], b[2], b[3], h["staff"].get<int>(), ""},
                         132 + static_cast<int>(std::lround(Number(h, "staff-position"))), log >= 2 ? 1 : 0});
    }
    return heads;
}

// The truth head whose box holds the centre of `found`, or null.
const TruthHead* TruthAt(const std::vector<TruthHead>& heads, const LRect& found)
{
    const double x = (found.left + found.right) / 2.0;
    const double y = (found.top + found.bottom) / 2.0;
    for (const TruthHead& h : heads)
        if (x >= h.box.left && x <= h.box.right && y >= h.box.top && y <= h.box.bottom)
            return &h;
    return nullptr;
}

// A truth accidental: its box and the code its alteration gives.
struct TruthAccidental {
    TruthSymbol box;
    int code = 0;
};

int AccidentalCode(double alteration)
{
    const int halves = static_cast<int>(std::lround(2 * alteration));
    switch (halves) {
    case -2: return 48;
    case -1: return 32;
    case 0: return 8;
    case 1: return 128;
    case 2: return 192;
    default: return 0;
    }
}

std::vector<TruthAccidental> Accidentals(const nlohmann::json& truth)
{
    std::vector<TruthAccidental> accidentals;
    for (const auto& a : truth["symbols"]["Accidental"]) {
        const auto& b = a["box"];
        const int code = AccidentalCode(Number(a, "alteration"));
        accidentals.push_back({TruthSymbol{b[0], b[1], b[2], b[3], a["staff"].get<int>(), std::to_string(code)}, code});
    }
    return accidentals;
}

struct FoundAccidental {
    LRect box;
    int code = 0;
};

struct Tally {
    int right = 0;
    int all = 0;
    std::string misses;
    double Share() const { return all == 0 ? 1.0 : double(right) / all; }
    void Count(bool ok, const std::string& where)
    {
        ++all;
        if (ok)
            ++right;
        else
            misses += where;
    }
};

// What the chords of one page gave, summed over the pages.
struct ChordFigures {
    SymbolMatch heads;
    SymbolMatch dots;
    SymbolMatch accidentals;
    Tally code;
    Tally place;
    Tally direction;
    Tally flags;

    void Add(const ChordFigures& page)
    {
        for (const auto& [to, from] : {std::pair{&heads, &page.heads}, std::pair{&dots, &page.dots},
                                     std::pair{&accidentals, &page.accidentals}}) {
            to->truths += from->truths;
            to->found += from->found;
            to->matched += from->matched;
        }
        for (const auto& [to, from] :
             {std::pair{&place, &page.place}, std::pair{&direction, &page.direction}, std::pair{&flags, &page.flags},
              std::pair{&code, &page.code}}) {
            to->right += from->right;
            to->all += from->all;
        }
    }
};

// Found accidentals held against the truth's, each truth taken once: a
// find matches when its middle row lies in the truth's box and its middle
// column within half a line spacing of the truth's (an accidental's box is
// laid around its head's row, while a flat's ink reaches far above it).
// The matched finds' codes are tallied in `code`.
SymbolMatch MatchAccidentals(const std::vector<TruthAccidental>& truth, const std::vector<FoundAccidental>& found,
                             double spacing, Tally& code, const std::string& name)
{
    SymbolMatch match;
    match.truths = static_cast<int>(truth.size());
    match.found = static_cast<int>(found.size());
    std::vector<bool> taken(truth.size(), false);
    for (const FoundAccidental& f : found) {
        const double cx = (f.box.left + f.box.right) / 2.0;
        const double cy = (f.box.top + f.box.bottom) / 2.0;
        int best = -1;
        double bestDistance = 0;
        for (std::size_t k = 0; k < truth.size(); ++k) {
            const TruthSymbol& t = truth[k].box;
            const double distance = std::abs(cx - (t.left + t.right) / 2);
            if (taken[k] || cy < t.top || cy > t.bottom || distance > spacing / 2)
                continue;
            if (best < 0 || distance < bestDistance) {
                best = static_cast<int>(k);
                bestDistance = distance;
            }
        }
        if (best < 0) {
            match.extras.push_back(SRect{static_cast<std::int16_t>(f.box.left), static_cast<std::int16_t>(f.box.top),
                                         static_cast<std::int16_t>(f.box.right),
                                         static_cast<std::int16_t>(f.box.bottom)});
            continue;
        }
        taken[static_cast<std::size_t>(best)] = true;
        ++match.matched;
        const int want = truth[static_cast<std::size_t>(best)].code;
        code.Count(want == f.code, " " + name + " x " + std::to_string(f.box.left) + ": " + std::to_string(f.code) +
                                       " for " + std::to_string(want) + ";");
    }
    for (std::size_t k = 0; k < truth.size(); ++k)
        if (!taken[k])
            match.misses.push_back(truth[k].box);
    return match;
}

ChordFigures LocalizePage(const char* name)
{
    ChordFigures figures;
    CEngravedStaves pages(name);
    const nlohmann::json& truth = pages.Truth();
    const std::vector<TruthHead> heads = StemHeads(truth);
    const double spacing = TruthLineSpacing(truth["staves"][0]["lines"]);
    std::vector<TruthSymbol> headBoxes;
    for (const TruthHead& h : heads)
        headBoxes.push_back(h.box);

    std::vector<SRect> foundHeads;
    std::vector<SRect> foundDots;
    std::vector<FoundAccidental> foundAccidentals;
    for (int s = 0; s < pages.StaffCount(); ++s) {
        const auto stave = pages.MakeStave(s);
        std::vector<std::int16_t> candidates{0};
        std::vector<const nlohmann::json*> stems;
        for (const auto& stem : truth["symbols"]["Stem"]) {
            if (stem["staff"].get<int>() != s)
                continue;
            const LRect r = CEngravedStaves::Box(stem);
            candidates.insert(candidates.end(), {static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                                                 static_cast<std::int16_t>(r.right),
                                                 static_cast<std::int16_t>(r.bottom)});
            stems.push_back(&stem);
        }
        candidates[0] = static_cast<std::int16_t>(stems.size());
        stave->AddStemCandidates(pages.Page(), pages.Buffers(), candidates);
        EXPECT_EQ(stave->GetStemCount(), static_cast<int>(stems.size())) << name;
        stave->LocalizeStems(pages.Page(), false);
        for (int i = 0; i < stave->GetStemCount(); ++i) {
            const CLocStem& stem = stave->GetStem(i);
            const nlohmann::json& t = *stems[static_cast<std::size_t>(i)];
            const std::string where = " staff " + std::to_string(s) + " x " + std::to_string(stem.m_rcStem.left);
            for (int k = 0; k < stem.m_nNotes; ++k) {
                const CLocNote& note = stem.m_Note[k];
                SRect r;
                SetSRect(r, note.m_rcHead.left, note.m_rcHead.top, note.m_rcHead.right, note.m_rcHead.bottom);
                foundHeads.push_back(r);
                if (const TruthHead* h = TruthAt(heads, note.m_rcHead))
                    figures.place.Count(h->pos == note.m_nPos && h->filled == note.m_bFilled,
                                        where + " pos " + std::to_string(note.m_nPos) + " for " +
                                            std::to_string(h->pos) + " fill " + std::to_string(note.m_bFilled) + ";");
                if (note.m_nAcc != kNoAccidental)
                    foundAccidentals.push_back({note.m_rcAcc, note.m_nAcc});
                if (note.m_nDots > 0) {
                    SetSRect(r, note.m_rcDots.left, note.m_rcDots.top, note.m_rcDots.right, note.m_rcDots.bottom);
                    foundDots.push_back(r);
                }
            }
            if (stem.m_bValid == 0)
                continue;
            const bool up = Number(t, "direction") > 0;
            figures.direction.Count(up == (stem.m_bDown == 0), where + (up ? " up;" : " down;"));
            const int log = static_cast<int>(Number(t, "duration-log"));
            if (!t.contains("beam"))
                figures.flags.Count(stem.m_nFlags == std::max(0, log - 2), where + ": " +
                                                                               std::to_string(stem.m_nFlags) + " for " +
                                                                               std::to_string(log - 2) + ";");
        }
    }
    figures.heads = MatchSymbols(headBoxes, foundHeads, spacing);
    figures.dots = MatchSymbols(TruthSymbols(truth, "Dots"), foundDots, spacing);
    figures.accidentals = MatchAccidentals(Accidentals(truth), foundAccidentals, spacing, figures.code, name);
    std::cout << name << ": heads " << figures.heads.matched << " of " << figures.heads.truths << " ("
              << figures.heads.found << " found), place " << figures.place.right << "/" << figures.place.all
              << ", direction " << figures.direction.right << "/" << figures.direction.all << ", flags "
              << figures.flags.right << "/" << figures.flags.all << ", dots " << figures.dots.matched << " of "
              << figures.dots.truths << " (" << figures.dots.found << " found), accidentals "
              << figures.accidentals.matched << " of " << figures.accidentals.truths << " ("
              << figures.accidentals.found << " found), codes " << figures.code.right << "/" << figures.code.all
              << "\n";
    return figures;
}

// Over the ten pages the heads, their places, the directions, the flags
// and the dots' recall reach their floors; heads recall 0.96 (0.956 while
// a sharp left of a chord going down took the place of the head it alters
// on the stem's other side). The accidentals: recall 0.96 (0.80 while the
// barline test read the staff's rows for chords high on ledger lines, whose
// signs a stem or barline crossing the staff below then cut off; 0.947
// while a sharp was taken for a head, and never searched), precision 0.99,
// the code right for 0.97 of the matched (a sharp
// on a line also passes the double sharp's points and the double sharp
// wins; double flats read as one flat where the second flat ends too far
// left). The dots: recall 0.96, precision 0.92 (0.89 while the window
// for every dot was the first one's, 3u / 2 wide with a dot ending u / 5
// short of its right edge: LilyPond's second dot of a double dot ends
// about 2u right of the heads, and the first dot alone was no match for
// the truth's box of both; a further dot is now sought up to u past the
// last).
TEST(EngravedChords, StemsBecomeTheirChords)
{
    ChordFigures all;
    for (const char* name : kChordPages)
        all.Add(LocalizePage(name));
    std::cout << "all: heads recall " << all.heads.Recall() << " precision " << all.heads.Precision() << ", place "
              << all.place.Share() << ", direction " << all.direction.Share() << ", flags " << all.flags.Share()
              << ", dots recall " << all.dots.Recall() << " precision " << all.dots.Precision()
              << ", accidentals recall " << all.accidentals.Recall() << " precision " << all.accidentals.Precision()
              << " codes " << all.code.Share() << "\n";
    EXPECT_GE(all.heads.Recall(), 0.96);
    EXPECT_GE(all.heads.Precision(), 0.95);
    EXPECT_GE(all.place.Share(), 0.95);
    EXPECT_GE(all.direction.Share(), 0.97);
    EXPECT_GE(all.flags.Share(), 0.9);
    EXPECT_GE(all.dots.Recall(), 0.95);
    EXPECT_GE(all.dots.Precision(), 0.91);
    EXPECT_GE(all.accidentals.Recall(), 0.96);
    EXPECT_GE(all.accidentals.Precision(), 0.99);
    EXPECT_GE(all.code.Share(), 0.97);
}

} // namespace
