// Marks found above and below the chords of the symbols pages engraved by
// LilyPond (accents, tenutos and staccatos at 16, 20 and 25 points), the
// stems loaded from the truth and localized first, held per kind against
// the truth's Script boxes.

#include "engraved_staves.h"

#include "recognition/symbols/chord_marks.h"
#include "recognition/symbols/loc_stave.h"

#include <gtest/gtest.h>

#include <bit>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

namespace
{

// A kind of mark: the truth's glyph and the two bits that find it.
// Floors as measured over the three pages. Accents: recall 64 of 66,
// precision 64 of 65 (45 of 66 while the stems were LilyPond's boxes:
// a half note's stem box ends five rows below its hollow head's middle,
// so the head search's top limit left the head's space untried and the
// chord, with its marks, was lost).
struct MarkKind {
    const char* glyph;
    std::uint32_t bits;
    double recall;
    double precision;
};
constexpr MarkKind kMarkKinds[] = {{"sforzato", kMarkAccentAbove | kMarkAccentBelow, 0.96, 0.98},
                                   {"tenuto", kMarkTenutoAbove | kMarkTenutoBelow, 1.0, 1.0},
                                   {"staccato", kMarkStaccatoAbove | kMarkStaccatoBelow, 1.0, 1.0}};

struct KindFigures {
    int truths = 0;
    int found = 0;
    int matched = 0;
};

// Each valid stem's marks on the page's staves, the stems loaded from the
// truth and localized first: `take` (stem) for each stem with a mark.
template <typename Take> void ForEachMarkedStem(CEngravedStaves& pages, Take take)
{
    const nlohmann::json& truth = pages.Truth();
    for (int s = 0; s < pages.StaffCount(); ++s) {
        const auto stave = pages.MakeStave(s);
        std::vector<std::int16_t> candidates{0};
        for (const auto& stem : truth["symbols"]["Stem"]) {
            if (stem["staff"].get<int>() != s)
                continue;
            const LRect r = CEngravedStaves::StemThroughInk(pages.Page(), CEngravedStaves::Box(stem));
            candidates.insert(candidates.end(), {static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                                                 static_cast<std::int16_t>(r.right),
                                                 static_cast<std::int16_t>(r.bottom)});
            ++candidates[0];
        }
        stave->AddStemCandidates(pages.Page(), pages.Buffers(), candidates);
        stave->LocalizeStems(pages.Page(), false);
        for (int i = 0; i < stave->GetStemCount(); ++i) {
            CLocStem& stem = stave->GetStem(i);
            if (stem.m_bValid != 0 && stem.FindNoteMarks(pages.Page(), stave->m_Params, false) != 0)
                take(stem);
        }
    }
}

// The marks of `pages` found over the stems loaded from the truth, per kind
// against the truth's Script boxes, each held at the floors of `kinds`.
void HoldMarksAgainstTruth(std::initializer_list<const char*> pages, const MarkKind (&kinds)[3])
{
    KindFigures all[std::size(kMarkKinds)]{};
    for (const char* name : pages) {
        CEngravedStaves engraved(name);
        const nlohmann::json& truth = engraved.Truth();
        const double spacing = TruthLineSpacing(truth["staves"][0]["lines"]);
        std::vector<std::vector<SRect>> found(std::size(kinds));
        ForEachMarkedStem(engraved, [&](const CLocStem& stem) {
            for (std::size_t k = 0; k < std::size(kinds); ++k)
                for (std::uint32_t rest = stem.m_dwMarks & kinds[k].bits; rest != 0; rest &= rest - 1) {
                    const LRect& r = stem.m_rcMark[static_cast<std::size_t>(std::countr_zero(rest))];
                    SRect box{};
                    SetSRect(box, r.left, r.top, r.right, r.bottom);
                    found[k].push_back(box);
                }
        });
        for (std::size_t k = 0; k < std::size(kinds); ++k) {
            const SymbolMatch match = MatchSymbols(TruthSymbols(truth, "Script", kinds[k].glyph), found[k], spacing);
            std::cout << name << " " << kinds[k].glyph << ": " << match.matched << " of " << match.truths << " ("
                      << match.found << " found)\n";
            all[k].truths += match.truths;
            all[k].found += match.found;
            all[k].matched += match.matched;
        }
    }
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        const KindFigures& f = all[k];
        std::cout << kinds[k].glyph << ": recall " << f.matched << "/" << f.truths << ", precision " << f.matched
                  << "/" << f.found << "\n";
        EXPECT_GE(f.matched, kinds[k].recall * f.truths) << kinds[k].glyph;
        EXPECT_GE(f.matched, kinds[k].precision * f.found) << kinds[k].glyph;
    }
}

TEST(EngravedMarks, MarksOfTheSymbolsPagesAgainstTheirTruth)
{
    HoldMarksAgainstTruth({"symbols_16-1", "symbols_20-1", "symbols_25-1"}, kMarkKinds);
}

// The symbols pages scanned at 300 and 400 dpi, floors as measured: accents
// 38 of 44, none false; tenutos 6 of 6 and staccatos 8 of 8. A scanned
// accent's thick upper arm was read as a tenuto over the chord too (6 of 7).
constexpr MarkKind kScannedMarkKinds[] = {{"sforzato", kMarkAccentAbove | kMarkAccentBelow, 0.85, 1.0},
                                          {"tenuto", kMarkTenutoAbove | kMarkTenutoBelow, 1.0, 1.0},
                                          {"staccato", kMarkStaccatoAbove | kMarkStaccatoBelow, 1.0, 1.0}};

TEST(EngravedMarks, MarksOfTheScannedSymbolsPagesAgainstTheirTruth)
{
    HoldMarksAgainstTruth({"symbols_20_scan300-1", "symbols_16_scan400-1"}, kScannedMarkKinds);
}

// Pages with no scripts, scanned or speckled. A dynamic letter between two
// staves, taller than it is long, was taken for an accent of the chord
// above it and of the chord below it (an accent opens less than a head is
// wide); a staff line under a head, broken by white specks, was a tenuto,
// and so was the bottom of a speckled half note whose head box ended two
// rows short of its ink. A pedal release's star between two staves, its
// top tracing as a wedge, was a wedge accent of the chord below it. The
// top of a head on ledger lines above a stave, cut by the tenuto window's
// bottom row under a stem ending over it, was a tenuto of the stem's chord.
TEST(EngravedMarks, NoAccentOrTenutoOnPagesWithoutScripts)
{
    for (const char* name :
         {"dynamics_20_scan300-1", "chords_20_scan300-1", "piano_noisy-1", "orchestra_noisy-1", "dynamics_16-1"}) {
        CEngravedStaves pages(name);
        int accents = 0;
        int tenutos = 0;
        ForEachMarkedStem(pages, [&](const CLocStem& stem) {
            accents += std::popcount(stem.m_dwMarks &
                                     (kMarkAccentAbove | kMarkAccentBelow | kMarkWedgeAbove | kMarkWedgeBelow));
            tenutos += std::popcount(stem.m_dwMarks & (kMarkTenutoAbove | kMarkTenutoBelow));
        });
        EXPECT_EQ(accents, 0) << name;
        EXPECT_EQ(tenutos, 0) << name;
    }
}

} // namespace
