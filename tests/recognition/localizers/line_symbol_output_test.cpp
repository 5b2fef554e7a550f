// The line symbols of one engraved staff found and written into a
// document's score that holds the staff's chords: hairpins through the
// hairpin tool in Insert mode on their own side of the staff, the mode word
// given back afterwards; ties on the first pass and slurs only on the
// second; nothing inside a complete tuplet bracket; a volta whose end hook
// spans less than half its bar dropped whole; voltas written only on the
// first stave of a system.

#include "recognition/localizers/line_symbols.h"
#include "recognition/localizers/loc_interface.h"
#include "recognition/localizers/localizer.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editops/stave_walks.h"
#include "images/recognition_options.h"
#include "recognition/symbols/curve_stave.h"
#include "recognition/symbols/stave_selection.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/records/record_view.h"
#include "store/records/staff_records.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"
#include "support/edit_mode_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The finder run over staff `staff` of an engraved page, the staff the
// localizer's only stave, with the staff's clefs from the truth; the score
// of one stave over it holds the staff's chords. The band of a lone stave
// reaches into its neighbours' (two staff heights above, three below), so
// what it finds of their symbols is dropped: only what meets a truth tie,
// slur or hairpin of the staff stays.
class WrittenStaff
{
public:
    WrittenStaff(const char* name, int staff, std::uint16_t flags) : m_stave(name, staff)
    {
        m_localizer.SetSettings({.m_wFlags = flags});
        m_stave.Engraved().SetParams(staff, m_localizer.GetStave(0).m_Params);
        for (const auto& clef : m_stave.Truth()["clefs"]) {
            if (clef.value("staff", 0) != staff)
                continue;
            const SRect rect = ToLineSRect(CEngravedStaves::Box(clef));
            LocAddClef(m_localizer, 0, &rect, 1);
        }
        Set().FindLineSymbols(m_stave.Page(), m_localizer, m_stave.Engraved().Table());
        std::vector<TruthSymbol> own;
        for (const char* kind : {"Tie", "Slur", "Hairpin"})
            for (const TruthSymbol& t : m_stave.Curves(kind))
                own.push_back(t);
        std::erase_if(Set().m_Curves, [&](const auto& c) {
            return std::none_of(own.begin(), own.end(), [&](const TruthSymbol& t) {
                return c->m_rect.left <= t.right && t.left <= c->m_rect.right && c->m_rect.top <= t.bottom &&
                       t.top <= c->m_rect.bottom;
            });
        });
    }

    CLineSymbolSet& Set() { return m_localizer.LineSymbols(); }
    CurveStave& Stave() { return m_stave; }
    // Cursor 0 on the score's page, as the recognition writes a page.
    void SelectThePage()
    {
        ResetCursor(m_stave.Context(), 0);
        EXPECT_NE(SelectScorePart(m_stave.Context(), 0, 0), 0);
        EXPECT_NE(SelectPage(m_stave.Context(), 0, 0), 0);
    }
    void Write()
    {
        SelectThePage();
        Set().WriteToScore(m_stave.Context(), 0, m_stave.Score(), TheEditorState());
    }
    // The stave's records with the tag, the cursor back on the stave.
    std::vector<std::uint8_t*> Records(const char* tag)
    {
        EXPECT_NE(SelectStaveByPageIndex(m_stave.Context(), 0, 0), 0);
        return m_stave.Records(tag);
    }
    // The chords of the stave a hairpin tool's drag over [left, right] marks.
    int ChordsUnder(int left, int right)
    {
        const int origin = GetStaveRect(m_stave.Context(), 0)->left;
        int count = 0;
        for (std::uint8_t* chord : Records("vrte")) {
            const SRect& box = reinterpret_cast<const VovObject*>(chord)->m_rcBox;
            count += box.right + origin >= left && box.left + origin <= right ? 1 : 0;
        }
        return count;
    }
    std::vector<CLineSymbol*> Found(int id)
    {
        std::vector<CLineSymbol*> found;
        for (const auto& c : Set().m_Curves)
            if (c->m_nSymbolId == id)
                found.push_back(c.get());
        return found;
    }

private:
    CurveStave m_stave;
    CLocalizer m_localizer;
};

// The hairpins found, and how many of them lie over a single chord.
struct FoundHairpins {
    int all = 0;
    int overOneChord = 0;
};
FoundHairpins Hairpins(WrittenStaff& staff)
{
    FoundHairpins found;
    for (int id : {kCrescendoSymbolId, kDecrescendoSymbolId}) {
        for (const CLineSymbol* h : staff.Found(id)) {
            ++found.all;
            found.overOneChord += staff.ChordsUnder(h->m_rect.left, h->m_rect.right) == 1 ? 1 : 0;
        }
    }
    return found;
}

// Hairpins of the first staff stand under it, those of the second over it
// (\dynamicUp). Written from another tool mode, each becomes a "dyna" and
// "dyn-" pair in the band on its own side, which only Insert mode makes;
// the mode word, other bits included, is as it was afterwards. The
// decrescendo under a whole note goes in too (the hairpin tool follows two
// marked chords: the note's and the one after it), as wide as drawn.
TEST(LineSymbolWriter, HairpinsGoInInInsertModeOnTheirSide)
{
    struct Case {
        int staff;
        bool below;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE("staff " + std::to_string(c.staff));
        WrittenStaff staff("line_symbols-1", c.staff, kRecEndings | kRecTriplets);
        const FoundHairpins hairpins = Hairpins(staff);
        ASSERT_EQ(hairpins.all, 4);
        ASSERT_EQ(hairpins.overOneChord, 1);
        const int found = hairpins.all;
        constexpr std::uint32_t kOtherBit = 0x4000;
        const CEditModeScope mode(kModeChange | kOtherBit);
        staff.Write();
        EXPECT_EQ(EditModeWord(), kModeChange | kOtherBit);
        const std::vector<std::uint8_t*> records = staff.Records("dyna");
        EXPECT_EQ(static_cast<int>(records.size()), found);
        EXPECT_EQ(static_cast<int>(staff.Records("dyn-").size()), found);
        const int height = staff.Stave().Height();
        for (std::uint8_t* record : records) {
            const SRect& box = reinterpret_cast<const VovObject*>(record)->m_rcBox;
            const int origin = GetStaveRect(staff.Stave().Context(), 0)->left;
            bool asDrawn = false;
            for (int id : {kCrescendoSymbolId, kDecrescendoSymbolId})
                for (const CLineSymbol* h : staff.Found(id))
                    asDrawn = asDrawn || (std::abs(h->m_rect.left - origin - box.left) <= 1 &&
                                          std::abs(h->m_rect.right - origin - box.right) <= 1);
            EXPECT_TRUE(asDrawn) << "hairpin at " << box.left << " as wide as drawn";
            if (c.below)
                EXPECT_GT(box.top, height) << "hairpin at " << box.left;
            else
                EXPECT_LT(box.bottom, 0) << "hairpin at " << box.left;
        }
    }
}

// "c2~ c4 d( | e f g a) | b2~ b4 a( | g f e d)": a slur is refused on the
// first pass and taken on the second; the page's ties and slurs all read
// back as record pairs.
TEST(LineSymbolWriter, SlursOnlyOnTheSecondPass)
{
    WrittenStaff staff("line_symbols-4", 0, kRecEndings | kRecTriplets);
    const std::vector<CLineSymbol*> slurs = staff.Found(kSlurSymbolId);
    ASSERT_FALSE(slurs.empty());
    staff.SelectThePage();
    CLineSymbol& first = *slurs[0];
    EXPECT_EQ(first.WriteToScore(staff.Stave().Context(), 0, staff.Stave().Score(), staff.Set(), 0), 0);
    EXPECT_TRUE(staff.Records("slur").empty());

    WrittenStaff whole("line_symbols-4", 0, kRecEndings | kRecTriplets);
    whole.Write();
    std::size_t ties = 0;
    std::size_t slursWritten = 0;
    for (const auto& c : whole.Set().m_Curves) {
        ties += c->m_nSymbolId == kTieSymbolId && c->m_nWriteResult != 0 ? 1 : 0;
        slursWritten += c->m_nSymbolId == kSlurSymbolId && c->m_nWriteResult != 0 ? 1 : 0;
    }
    EXPECT_EQ(slursWritten, whole.Found(kSlurSymbolId).size()) << "every slur found is written";
    EXPECT_GT(slursWritten, 0u);
    EXPECT_EQ(whole.Records("slur").size(), slursWritten);
    EXPECT_EQ(whole.Records("slu-").size(), slursWritten);
    EXPECT_EQ(whole.Records("tieb").size(), ties);
    EXPECT_EQ(whole.Records("tie-").size(), ties);
}

// A slur inside a complete tuplet bracket is not written.
TEST(LineSymbolWriter, NoSlurInsideACompleteBracket)
{
    struct Case {
        const char* name;
        bool bracket;
    };
    for (const Case& c : {Case{"alone", false}, Case{"inside a bracket", true}}) {
        SCOPED_TRACE(c.name);
        WrittenStaff staff("line_symbols-4", 0, kRecEndings | kRecTriplets);
        const std::vector<CLineSymbol*> slurs = staff.Found(kSlurSymbolId);
        ASSERT_FALSE(slurs.empty());
        // Only the first slur stays, with what the case adds.
        CLineSymbol slur = *slurs[0];
        staff.Set().m_Curves.clear();
        staff.Set().m_Curves.push_back(std::make_unique<CLineSymbol>(slur));
        if (c.bracket) {
            auto bracket = std::make_unique<CTupletBracket>();
            bracket->m_pSet = &staff.Set();
            bracket->m_nSide = 1;
            bracket->m_rect = slur.m_area;
            bracket->SetLeftHook({slur.m_area.left, slur.m_area.top, slur.m_area.left + 2, slur.m_area.bottom});
            bracket->SetRightHook(
                {slur.m_area.right - 2, slur.m_area.top, slur.m_area.right, slur.m_area.bottom});
            ASSERT_TRUE(bracket->IsComplete());
            staff.Set().m_Brackets.push_back(std::move(bracket));
        }
        staff.Write();
        EXPECT_EQ(staff.Set().m_Curves[0]->m_nWriteResult, c.bracket ? 0 : 1);
        EXPECT_EQ(staff.Records("slur").size(), c.bracket ? 0u : 1u);
    }
}

// Barlines at stave x 400 and 800: a volta with an end hook that spans
// less than half the bar it starts in is no ending and loses both hooks; a
// longer one keeps them. After the last barline the bar reaches the
// stave's right end (it was left unmeasured, so a short volta there was
// never dropped).
TEST(LineSymbolWriter, AVoltaShorterThanHalfItsBarIsDropped)
{
    struct Case {
        const char* name;
        int left;  // stave x
        int width; // pixels
        bool kept;
    };
    for (const Case& c : {Case{"short, in a bar of 400", 405, 100, false}, Case{"over half the bar", 405, 300, true},
                          Case{"short, after the last barline", 805, 100, false},
                          Case{"long, after the last barline", 805, 1000, true}}) {
        SCOPED_TRACE(c.name);
        WrittenStaff staff("line_symbols-2", 0, kRecEndings | kRecTriplets);
        ScoreContext* context = staff.Stave().Context();
        ASSERT_NE(SelectStaveByPageIndex(context, 0, 0), 0);
        const int height = staff.Stave().Height();
        for (int x : {400, 800}) {
            std::uint8_t* bar = InsertObjectAtX(context, 0, x, sizeof(BarlineRecord), OT_BARL);
            ASSERT_NE(bar, nullptr);
            reinterpret_cast<VovObject*>(bar)->m_rcBox = {static_cast<std::int16_t>(x - 1), 0,
                                                         static_cast<std::int16_t>(x + 1),
                                                         static_cast<std::int16_t>(height)};
        }
        const StaffRecord& record = staff.Stave().Engraved().Staff(0);
        CVoltaLine volta;
        volta.m_nStave = 0;
        volta.m_bStartHook = 1;
        volta.m_bEndHook = 1;
        const int top = record.Breaks[0].y[0] - 2 * record.LineSpacing;
        volta.m_rect = {record.XStart + c.left, top, record.XStart + c.left + c.width, top + record.LineSpacing};
        staff.SelectThePage();
        volta.WriteStart(context, 0, staff.Stave().Score(), staff.Set());
        EXPECT_EQ(volta.m_bStartHook != 0 && volta.m_bEndHook != 0, c.kept);
    }
}

// The ending bits of every barline of the page's staves.
int StaveEndingBits(ScoreContext* context)
{
    int bits = 0;
    for (int stave = 0; SelectStaveByPageIndex(context, 0, stave) != 0; ++stave)
        for (std::uint8_t* o = FirstObject(context, 0); o != nullptr; o = NextObject(context, 0))
            if (HasTag(o, "barl"))
                bits |= BarlineView(o).m_bRepeats;
    return bits;
}

// Barlines on the selected stave at each stave x, a pixel either side,
// the stave's height tall, with no column key (as the recognition writes
// them).
void AddBarlines(ScoreContext* context, std::initializer_list<int> xs, int height)
{
    for (int x : xs) {
        std::uint8_t* bar = InsertObjectAtX(context, 0, x, sizeof(BarlineRecord), OT_BARL);
        ASSERT_NE(bar, nullptr);
        reinterpret_cast<VovObject*>(bar)->m_rcBox = {static_cast<std::int16_t>(x - 1), 0,
                                                     static_cast<std::int16_t>(x + 1),
                                                     static_cast<std::int16_t>(height)};
    }
}

// The first stave of line_symbols-2 with barlines at the stave x given and
// its line-symbol set attached; `Volta` makes one over its stave x span,
// hooks as asked; `SelectThePage` puts cursor 0 where a page is written.
class StaveWithBarlines
{
public:
    StaveWithBarlines(std::initializer_list<int> xs) : m_score("line_symbols-2", 0)
    {
        m_score.Engraved().SetParams(0, m_localizer.GetStave(0).m_Params);
        Set().Attach(m_score.Page(), m_localizer, m_score.Engraved().Table());
        EXPECT_NE(SelectStaveByPageIndex(Context(), 0, 0), 0);
        AddBarlines(Context(), xs, m_score.Height());
    }
    CurveStave& Score() { return m_score; }
    ScoreContext* Context() { return m_score.Context(); }
    CLineSymbolSet& Set() { return m_localizer.LineSymbols(); }
    CVoltaLine Volta(int left, int width, bool startHook, bool endHook)
    {
        const StaffRecord& record = m_score.Engraved().Staff(0);
        const int top = record.Breaks[0].y[0] - 2 * record.LineSpacing;
        CVoltaLine volta;
        volta.m_nStave = 0;
        volta.m_bStartHook = startHook ? 1 : 0;
        volta.m_bEndHook = endHook ? 1 : 0;
        volta.m_rect = {record.XStart + left, top, record.XStart + left + width, top + record.LineSpacing};
        return volta;
    }
    void SelectThePage()
    {
        ResetCursor(Context(), 0);
        EXPECT_NE(SelectScorePart(Context(), 0, 0), 0);
        EXPECT_NE(SelectPage(Context(), 0, 0), 0);
    }

private:
    CurveStave m_score;
    CLocalizer m_localizer;
};

// A system of two staves, barlines at stave x 400 and 800 in each: a volta over
// the first stave marks its barline; over the second it is never written
// (nothing marked, and a short one is not even measured against its bar).
// Numbered barlines carry their column's key and their measure number apart:
// the column's barlines are found by the key.
TEST(LineSymbolWriter, VoltasOnlyOnASystemsFirstStave)
{
    struct Case {
        const char* name;
        int stave;
        int width; // pixels, from stave x 405
        bool marked;
        bool hooksKept;
        bool numbered = false;
    };
    for (const Case& c : {Case{"long, first stave", 0, 300, true, true}, Case{"long, second stave", 1, 300, false, true},
                          Case{"short, first stave", 0, 100, false, false},
                          Case{"short, second stave", 1, 100, false, true},
                          Case{"long, first stave, numbered barlines", 0, 300, true, true, true}}) {
        SCOPED_TRACE(c.name);
        CurveStave score("line_symbols-2", 0);
        score.AddStave(1);
        CLocalizer localizer;
        for (int s : {0, 1})
            score.Engraved().SetParams(s, localizer.GetStave(s).m_Params);
        CLineSymbolSet& set = localizer.LineSymbols();
        set.Attach(score.Page(), localizer, score.Engraved().Table());
        ScoreContext* context = score.Context();
        for (int s : {0, 1}) {
            ASSERT_NE(SelectStaveByPageIndex(context, 0, s), 0);
            for (int x : {400, 800}) {
                std::uint8_t* bar = InsertObjectAtX(context, 0, x, sizeof(BarlineRecord), OT_BARL);
                ASSERT_NE(bar, nullptr);
                reinterpret_cast<VovObject*>(bar)->m_rcBox = {static_cast<std::int16_t>(x - 1), 0,
                                                             static_cast<std::int16_t>(x + 1),
                                                             static_cast<std::int16_t>(score.Height())};
                if (c.numbered) {
                    BarlineView(bar).m_nX = static_cast<std::int16_t>(x - 1);
                    BarlineView(bar).m_nMeasure = static_cast<std::int16_t>(x / 400 + 1);
                }
            }
        }
        ASSERT_EQ(StaveEndingBits(context), 0);
        const StaffRecord& record = score.Engraved().Staff(c.stave);
        CVoltaLine volta;
        volta.m_nStave = c.stave;
        volta.m_bStartHook = 1;
        volta.m_bEndHook = 1;
        const int top = record.Breaks[0].y[0] - 2 * record.LineSpacing;
        volta.m_rect = {record.XStart + 405, top, record.XStart + 405 + c.width, top + record.LineSpacing};
        ResetCursor(context, 0);
        ASSERT_NE(SelectScorePart(context, 0, 0), 0);
        ASSERT_NE(SelectPage(context, 0, 0), 0);
        volta.WriteStart(context, 0, score.Score(), set);
        EXPECT_EQ(StaveEndingBits(context) != 0, c.marked);
        EXPECT_EQ(volta.m_bStartHook != 0 && volta.m_bEndHook != 0, c.hooksKept);
    }
}

// The recognition writes a page's barlines with no column key (every one
// 0), and the barline operations find a system's barlines by that key: a
// volta starting at the second of two barlines marked the first (the first
// with key 0) and moved it onto the second. Each volta now marks the barline
// nearest its end, and the others stay where they stand.
TEST(LineSymbolWriter, AVoltaMarksItsOwnBarlineOfARecognisedPage)
{
    struct Case {
        const char* name;
        int left; // stave x
        bool startHook;
        int marked; // stave x of the barline marked
        std::uint8_t bits;
    };
    for (const Case& c : {Case{"start at the second barline", 805, true, 800, 0x0F},
                          Case{"start at the first barline", 405, true, 400, 0x0F},
                          Case{"end at the second barline", 405, false, 800, 0xF0}}) {
        SCOPED_TRACE(c.name);
        StaveWithBarlines stave({400, 800});
        CurveStave& score = stave.Score();
        CVoltaLine volta = stave.Volta(c.left, 390, c.startHook, !c.startHook);
        stave.SelectThePage();
        ScoreContext* context = stave.Context();
        CLineSymbolSet& set = stave.Set();
        if (c.startHook)
            volta.WriteStart(context, 0, score.Score(), set);
        else
            volta.WriteEnd(context, 0, score.Score(), set);
        ASSERT_NE(SelectStaveByPageIndex(context, 0, 0), 0);
        std::vector<std::pair<int, int>> barlines; // (centre, ending bits)
        for (std::uint8_t* bar : score.Records("barl")) {
            const SRect& box = reinterpret_cast<const VovObject*>(bar)->m_rcBox;
            barlines.emplace_back((box.left + box.right) / 2, BarlineView(bar).m_bRepeats);
        }
        ASSERT_EQ(barlines.size(), 2U);
        for (const auto& [centre, bits] : barlines) {
            const bool own = std::abs(centre - c.marked) < std::abs(centre - (1200 - c.marked));
            EXPECT_EQ(bits, own ? c.bits : 0) << "barline at " << centre;
        }
        EXPECT_LT(std::abs(barlines[0].first - 400), std::abs(barlines[0].first - 800)) << "the first stays";
        EXPECT_LT(std::abs(barlines[1].first - 800), std::abs(barlines[1].first - 400)) << "the second stays";
    }
}

// A first ending from the barline at 400 to the one at 800 and a second
// from 800 on, as a page prints "1." and "2.": written, they are numbered
// as the ending tool numbers them (before, every start kept all four
// ending bits, drawn "15." and handed to playback as ending 15).
TEST(LineSymbolWriter, ThePagesEndingsAreNumbered)
{
    StaveWithBarlines stave({400, 800, 1200});
    for (const auto& [left, endHook] : {std::pair{405, true}, std::pair{805, false}})
        stave.Set().m_Endings.push_back(std::make_unique<CVoltaLine>(stave.Volta(left, 385, true, endHook)));
    stave.SelectThePage();
    stave.Set().WriteToScore(stave.Context(), 0, stave.Score().Score(), TheEditorState());
    ASSERT_NE(SelectStaveByPageIndex(stave.Context(), 0, 0), 0);
    std::vector<int> labels; // the number drawn over each barline an ending starts at
    for (std::uint8_t* bar : stave.Score().Records("barl"))
        if ((BarlineView(bar).m_bRepeats & 0x0F) != 0)
            labels.push_back(BarlineView(bar).m_bRepeats & 0x0F);
    EXPECT_EQ(labels, (std::vector<int>{1, 2}));
}

// "c2~ c4 d( | e f g a) | b2~ b4 a( | g f e d)", its ties drawn over the
// notes: with the notes untied and the "tieb"/"tie-" pairs left, the pair
// walk ties each pair's notes again the way the tie is drawn, which the
// page beside the second note tells.
TEST(LineSymbolWriter, ATiePairTiesItsNotesTheWayTheTieIsDrawn)
{
    WrittenStaff staff("line_symbols-4", 0, kRecEndings | kRecTriplets);
    staff.Write();
    const std::size_t pairs = staff.Records("tieb").size();
    ASSERT_GT(pairs, 0u);
    std::vector<int> seconds;
    for (std::uint8_t* note : staff.Records("not~")) {
        if ((NoteView(note).m_bTies & 0x0F) != 0)
            seconds.push_back(static_cast<int>(note - GetObjectStream(staff.Stave().Context(), 0)));
        NoteView(note).m_bTies = 0;
    }
    ASSERT_EQ(seconds.size(), pairs);
    // Read off the page: over, or nothing where the page beside the note
    // cannot tell (a note in a space, between two staff lines; the walk
    // then ties over the group's highest note); never under.
    std::size_t read = 0;
    for (const int second : seconds) {
        const int direction = staff.Set().TieDirection(staff.Stave().Score(), second);
        EXPECT_NE(direction, 1) << "read off the page: under";
        read += direction == -1 ? 1 : 0;
    }
    // "c2~ c4" in the third space tells nothing; "b2~ b4" on the middle
    // line is read as over.
    EXPECT_EQ(read, pairs - 1);

    staff.SelectThePage();
    staff.Set().TieNotes(staff.Stave().Context(), 0, staff.Stave().Score());
    std::size_t starts = 0;
    std::size_t ends = 0;
    for (std::uint8_t* note : staff.Records("not~")) {
        const int ties = NoteView(note).m_bTies;
        if ((ties & 0xF0) != 0) {
            ++starts;
            EXPECT_EQ(ties & 0xF0, 0x80) << "a tie over its notes";
        }
        ends += (ties & 0x0F) != 0 ? 1 : 0;
    }
    EXPECT_EQ(starts, pairs);
    EXPECT_EQ(ends, pairs);
}

} // namespace
