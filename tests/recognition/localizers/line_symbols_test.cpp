// The line-symbol finder on pages engraved by LilyPond (one kind of line
// symbol a page), unmasked, with the staff table and the clefs from the
// truth, as the sign recognition leaves them: what it finds held against
// the truth's ties, slurs, hairpins, voltas and tuplet brackets.

#include "recognition/localizers/line_symbols.h"
#include "recognition/localizers/loc_interface.h"
#include "recognition/localizers/localizer.h"

#include "images/recognition_options.h"
#include "recognition/symbols/engraved_staves.h"

#include <gtest/gtest.h>

namespace
{

// A page with a localizer whose staves carry the staff table's staves and
// whose clef list the truth's clefs.
struct LinePage {
    LinePage(const char* name, std::uint16_t flags) : staves(name)
    {
        localizer.SetSettings({.m_wFlags = flags});
        for (int s = 0; s < staves.StaffCount(); ++s)
            staves.SetParams(s, localizer.GetStave(s).m_Params);
        for (const auto& clef : staves.Truth()["clefs"]) {
            const LRect box = CEngravedStaves::Box(clef);
            const SRect rect = ToLineSRect(box);
            LocAddClef(localizer, clef.value("staff", 0), &rect, 1);
        }
    }
    CLineSymbolSet& Find()
    {
        localizer.LineSymbols().FindLineSymbols(staves.Page(), localizer, staves.Table());
        return localizer.LineSymbols();
    }
    double Spacing() const { return staves.Staff(0).LineSpacing; }
    SymbolMatch Match(const char* truthClass, const std::vector<SRect>& found) const
    {
        return MatchSymbols(TruthSymbols(staves.Truth(), truthClass), found, Spacing());
    }

    CEngravedStaves staves;
    CLocalizer localizer;
};

SRect Box(int left, int top, int right, int bottom)
{
    return ToLineSRect({left, top, right, bottom});
}

// A curve's box: its ends and its stroke.
SRect CurveBox(const CLineSymbol& c)
{
    return Box(c.m_left.x, std::min({c.m_rect.top, c.m_left.y, c.m_right.y}), c.m_right.x + 1,
               std::max({c.m_rect.bottom, c.m_left.y, c.m_right.y}) + 1);
}

std::vector<SRect> Hairpins(const CLineSymbolSet& set)
{
    std::vector<SRect> boxes;
    for (const auto& c : set.m_Curves)
        if (c->IsHairpin())
            boxes.push_back(Box(c->m_rect.left, c->m_rect.top, c->m_rect.right + 1, c->m_rect.bottom + 1));
    return boxes;
}

std::vector<SRect> Curves(const CLineSymbolSet& set, int id)
{
    std::vector<SRect> boxes;
    for (const auto& c : set.m_Curves)
        if (c->m_nSymbolId == id)
            boxes.push_back(CurveBox(*c));
    return boxes;
}

std::vector<SRect> Voltas(const CLineSymbolSet& set)
{
    std::vector<SRect> boxes;
    for (const auto& v : set.m_Endings)
        boxes.push_back(Box(v->m_rect.left, v->m_rect.top, v->m_rect.right, v->m_rect.bottom + 1));
    return boxes;
}

std::vector<SRect> Brackets(const CLineSymbolSet& set)
{
    std::vector<SRect> boxes;
    for (const auto& b : set.m_Brackets)
        if (b->IsComplete())
            boxes.push_back(Box(b->m_rect.left, b->m_rect.top, b->m_rect.right, b->m_rect.bottom + 1));
    return boxes;
}

constexpr std::uint16_t kEndingsAndTriplets = kRecEndings | kRecTriplets;

// Crescendos and decrescendos above and below the staff, long and short;
// each stands in the band of its own stave.
TEST(EngravedLineSymbols, Hairpins)
{
    LinePage page("line_symbols-1", kEndingsAndTriplets);
    const CLineSymbolSet& set = page.Find();
    ExpectSymbolMatch(page.Match("Hairpin", Hairpins(set)), 0.9, 0.95, "hairpins");
    for (const auto& t : TruthSymbols(page.staves.Truth(), "Hairpin")) {
        for (const auto& c : set.m_Curves) {
            if (c->IsHairpin() && c->m_rect.left <= t.right && t.left <= c->m_rect.right &&
                c->m_rect.top <= t.bottom && t.top <= c->m_rect.bottom) {
                EXPECT_EQ(c->m_nStave, t.staff) << c->m_rect.left << "," << c->m_rect.top;
            }
        }
    }
}

// First and second endings, each stored once: the run one row under a
// volta's top row reaches the pixel where the left hook begins, one column
// left of the stored volta, and was stored again as a second volta
// (precision 0.545) until "inside a stored volta" allowed a line thickness
// at its ends.
TEST(EngravedLineSymbols, Endings)
{
    LinePage page("line_symbols-2", kEndingsAndTriplets);
    const CLineSymbolSet& set = page.Find();
    ExpectSymbolMatch(page.Match("VoltaBracket", Voltas(set)), 1.0, 1.0, "endings");
    for (const auto& v : set.m_Endings)
        EXPECT_TRUE(v->m_bStartHook != 0 || v->m_bEndHook != 0);
}

// Bracketed triplets above and below, and curved ones. The curved brackets
// LilyPond draws span their three notes: their flat tops are longer than
// 2 U, they are wider than 10 U, and the numeral box began on the curve's
// own stroke, so they were kept as ties and slurs (recall 0.6).
TEST(EngravedLineSymbols, TupletBrackets)
{
    LinePage page("line_symbols-3", kEndingsAndTriplets);
    const CLineSymbolSet& set = page.Find();
    ExpectSymbolMatch(page.Match("TupletBracket", Brackets(set)), 1.0, 1.0, "tuplet brackets");
    for (const auto& t : TruthSymbols(page.staves.Truth(), "TupletBracket"))
        for (const auto& c : set.m_Curves)
            EXPECT_FALSE(c->m_rect.left <= t.right && t.left <= c->m_rect.right && c->m_rect.top <= t.bottom &&
                         t.top <= c->m_rect.bottom)
                << "a tuplet kept as a curve at " << c->m_rect.left << "," << c->m_rect.top;
}

// Ties and slurs together. "c2~ c4" arches over the top line with its ends
// inside the staff, so its runs are tried outside the staff, where the
// band-limited tracers stop at the top line, 5 pixels below the arch's
// run, short of the 0.6 T (6 pixels) a curve must bend: it was lost (2 of
// 5) until a curve refused outside within a spacing of the staff was
// traced as one in it. Recall of ties pinned at 3 of 5: a tie into a note
// head is traced into it, so its ends differ by T or more and it is kept
// as a slur (the writer still makes it a tie: the line-symbol page's score
// test).
TEST(EngravedLineSymbols, TiesAndSlurs)
{
    LinePage page("line_symbols-4", kEndingsAndTriplets);
    const CLineSymbolSet& set = page.Find();
    ExpectSymbolMatch(page.Match("Tie", Curves(set, kTieSymbolId)), 0.6, 1.0, "ties");
    ExpectSymbolMatch(page.Match("Slur", Curves(set, kSlurSymbolId)), 1.0, 0.75, "slurs");
    for (const auto& c : set.m_Curves) {
        const bool flat = std::abs(c->m_left.y - c->m_right.y) < set.Units().T;
        EXPECT_EQ(c->m_nSymbolId, flat ? kTieSymbolId : kSlurSymbolId);
    }
}

// Endings or Triplets off: nothing of that kind, the rest as before.
TEST(EngravedLineSymbols, OptionsOffFindNothingOfTheirKind)
{
    LinePage endings("line_symbols-2", kRecTriplets);
    EXPECT_TRUE(endings.Find().m_Endings.empty());
    LinePage triplets("line_symbols-3", kRecEndings);
    EXPECT_TRUE(triplets.Find().m_Brackets.empty());
    LinePage hairpins("line_symbols-1", 0);
    EXPECT_EQ(Hairpins(hairpins.Find()).size(), TruthSymbols(hairpins.staves.Truth(), "Hairpin").size());
}

} // namespace
