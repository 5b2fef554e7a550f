// The localizer's interface driven in the sign driver's order on engraved
// pages (replayed_signs.h: the recognition driver's analysis, systems and
// barlines, the truth's clefs, keys and time signatures, the real stem
// collector): what masking leaves on the page, and what the localizer
// writes held against the page's truth. The floors and ceilings are
// measured on the pages.

#include "engraved_sign_run.h"
#include "replayed_signs.h"

#include "recognition/staff_truth.h"
#include "recognition/symbol_truth.h"

#include "images/recognition_options.h"
#include "recognition/driver/recognize_files.h"
#include "recognition/localizers/dynamics_lists.h"
#include "recognition/localizers/line_symbols.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/loc_stave.h"
#include "recognition/symbols/run_reads.h"
#include "store/object_stream.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace localizer_replay
{
namespace
{

// A pixel within a sixth of the line spacing of a staff line's row lies in
// the line's strip, which masking keeps (rows).
constexpr int kStripDivisor = 6;

// Black pixels of `box` on the page (runs as the page holds them now);
// with `table`, those outside every staff strip only.
int BlackIn(const CRecognitionPage& page, const LRect& box, const PageStaffTable* table = nullptr)
{
    const int left = std::max(0, box.left);
    const int right = std::min(page.Width(), box.right);
    int black = 0;
    for (int y = std::max(0, box.top); y < std::min(page.Height(), box.bottom); ++y) {
        bool inStrip = false;
        for (int s = 0; table != nullptr && s < table->Count && !inStrip; ++s) {
            const StaffRecord& staff = table->Staves[s];
            const int half = std::max(1, staff.LineSpacing / kStripDivisor);
            for (int k = 0; k < kStaffLineCount && !inStrip; ++k)
                inStrip = std::abs(y - staff.Breaks[0].y[k]) <= half;
        }
        if (inStrip)
            continue;
        for (int x = left; x < right;) {
            const PageRun run = RowRunAt(page, x, y);
            const int end = std::min(right, std::max(run.end, x + 1));
            if (run.black)
                black += end - x;
            x = end;
        }
    }
    return black;
}

LRect ToLRect(const SRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

SRect ToSRect(const LRect& r)
{
    SRect box;
    SetSRect(box, r.left, r.top, r.right, r.bottom);
    return box;
}

// The heads and stems the localizer holds, in page coordinates.
struct Held {
    std::vector<SRect> heads;
    std::vector<SRect> stems;
    std::vector<SRect> rests;
};

Held HeldBy(const CLocalizer& localizer)
{
    Held held;
    for (int s = 0; s < localizer.CountStaves(); ++s) {
        const CLocStave* stave = localizer.AllocatedStave(s);
        if (stave == nullptr)
            continue;
        for (int k = 0; k < stave->GetStemCount(); ++k) {
            const CLocStem& stem = stave->m_Stems[static_cast<std::size_t>(k)];
            if (stem.m_nNotes <= 0)
                continue;
            // A chord of whole notes off the staff has heads and no stem.
            if (stem.m_bHeadOnly == 0)
                held.stems.push_back(ToSRect(stem.m_rcStem));
            for (int n = 0; n < stem.m_nNotes; ++n)
                held.heads.push_back(ToSRect(stem.GetNote(n).m_rcHead));
        }
    }
    for (int i = 0; i < localizer.Rests().GetCount(); ++i)
        held.rests.push_back(ToSRect(localizer.Rests().GetItem(i).m_rc));
    return held;
}

// The heads written into the score part.
int WrittenHeads(ScoreContext* context, int part)
{
    int heads = 0;
    ForEachPartRecord(context, part, [] {}, [&](const std::uint8_t* o) { heads += HasTag(o, "not~") ? 1 : 0; });
    return heads;
}

struct ClassFloor {
    double recall;
    double precision;
};

struct ReplayPage {
    const char* page;
    // The staves' time signature (0 / 4 the common-time sign).
    int numerator;
    int denominator;
    // Heads, stems and rests the localizer writes, against the truth.
    ClassFloor heads;
    ClassFloor stems;
    ClassFloor rests;
    // Of the heads held, the share written as head records.
    double headsWritten;
    // Of the ink of what the localizer does not hold (slurs, ties, text),
    // the share masking keeps.
    double unheldKept;
};

class LocalizerReplay : public ::testing::TestWithParam<ReplayPage>
{
};

// After LocMaskRecognised no ink of a head, stem or rest the localizer
// holds is left outside the staff strips (where the truth's heads, stems
// and rests had ink before), the ink of what it does not hold (slurs, ties, text) stays,
// and every staff line runs through every column of its staff.
TEST_P(LocalizerReplay, MaskingBlanksWhatTheLocalizerHolds)
{
    const ReplayPage& param = GetParam();
    SignRun run;
    CReplayedSigns replay(param.page, param.numerator, param.denominator);
    std::vector<TruthSymbol> held;
    for (const char* kind : {"NoteHead", "Stem", "Rest"})
        for (const TruthSymbol& t : TruthSymbols(replay.Truth(), kind))
            held.push_back(t);
    std::vector<TruthSymbol> unheld;
    for (const char* kind : {"Slur", "Tie", "LyricText", "DynamicText"})
        for (const TruthSymbol& t : TruthSymbols(replay.Truth(), kind))
            unheld.push_back(t);
    int heldInk = 0;
    int heldLeft = 0;
    int freeInk = 0;
    int freeLeft = 0;
    int lineColumns = 0;
    int lineBlack = 0;
    replay.m_BeforePasses = [&](const CRecognitionPage& page) {
        for (const TruthSymbol& t : held)
            heldInk += BlackIn(page, ToLRect(t.Rounded()), page.StaffTable());
        for (const TruthSymbol& t : unheld)
            freeInk += BlackIn(page, ToLRect(t.Rounded()));
    };
    replay.m_AfterMasking = [&](const CRecognitionPage& page, const CLocalizer& localizer) {
        const PageStaffTable& table = *page.StaffTable();
        const Held boxes = HeldBy(localizer);
        for (const std::vector<SRect>* list : {&boxes.heads, &boxes.stems, &boxes.rests})
            for (const SRect& box : *list)
                heldLeft += BlackIn(page, ToLRect(box), &table);
        for (const TruthSymbol& t : unheld)
            freeLeft += BlackIn(page, ToLRect(t.Rounded()));
        // A line runs through a column where one of its three middle rows
        // is black there.
        for (int s = 0; s < table.Count; ++s) {
            const StaffRecord& staff = table.Staves[s];
            for (int k = 0; k < kStaffLineCount; ++k) {
                lineColumns += staff.XEnd - staff.XStart;
                for (int x = staff.XStart; x < staff.XEnd; ++x) {
                    bool black = false;
                    for (int dy = -1; dy <= 1 && !black; ++dy)
                        black = RowRunAt(page, x, staff.Breaks[0].y[k] + dy).black;
                    lineBlack += black ? 1 : 0;
                }
            }
        }
    };
    CEngravedPages list({param.page});
    ASSERT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}, replay), 1);
    std::cout << param.page << ": head, stem and rest ink outside the strips " << heldInk << " px, of what is held "
              << heldLeft << " px left; unheld ink kept " << freeLeft << " of " << freeInk << " px; staff lines through "
              << lineBlack << " of " << lineColumns << " columns\n";
    EXPECT_GT(heldInk, 0);
    EXPECT_EQ(heldLeft, 0);
    EXPECT_GE(freeLeft, param.unheldKept * freeInk);
    EXPECT_GT(lineColumns, 0);
    EXPECT_EQ(lineBlack, lineColumns);
}

// What the localizer writes, held against the truth: the heads, stems and
// rests it holds as the write begins, and the head records they become.
TEST_P(LocalizerReplay, WritesTheHeadsStemsAndRestsOfThePage)
{
    const ReplayPage& param = GetParam();
    SignRun run;
    CReplayedSigns replay(param.page, param.numerator, param.denominator);
    Held held;
    replay.m_BeforeWrite = [&](const CLocalizer& localizer) { held = HeldBy(localizer); };
    CEngravedPages list({param.page});
    ASSERT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}, replay), 1);
    const nlohmann::json& truth = replay.Truth();
    const double spacing = TruthLineSpacing(truth["staves"][0]["lines"]);
    const std::string page = param.page;
    ExpectSymbolMatch(MatchSymbols(TruthSymbols(truth, "NoteHead"), held.heads, spacing), param.heads.recall,
                      param.heads.precision, page + " heads");
    ExpectSymbolMatch(MatchSymbols(TruthSymbols(truth, "Stem"), held.stems, spacing), param.stems.recall,
                      param.stems.precision, page + " stems");
    ExpectSymbolMatch(MatchSymbols(TruthSymbols(truth, "Rest"), held.rests, spacing), param.rests.recall,
                      param.rests.precision, page + " rests");
    const int written = WrittenHeads(run.score.context, 1);
    std::cout << page << ": " << written << " head records of " << held.heads.size() << " heads held\n";
    EXPECT_GE(written, param.headsWritten * static_cast<double>(held.heads.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, LocalizerReplay,
    ::testing::Values(ReplayPage{"piano-1", 0, 4, {0.98, 1.0}, {0.98, 1.0}, {1.0, 1.0}, 0.99, 1.0},
                      ReplayPage{"chords_20-1", 0, 4, {0.95, 0.99}, {0.97, 0.99}, {0.75, 1.0}, 0.98, 1.0},
                      ReplayPage{"symbols_20-1", 0, 4, {1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}, 1.0, 0.98},
                      ReplayPage{"rests-1", 0, 4, {1.0, 1.0}, {1.0, 1.0}, {0.66, 1.0}, 1.0, 1.0}),
    [](const ::testing::TestParamInfo<ReplayPage>& info) {
        std::string name = info.param.page;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The boxes of the localizer's marks of a truth class, as the write
// begins: dynamics, arpeggios, hairpins, slurs and ties.
std::vector<SRect> HeldMarks(const CLocalizer& localizer, const std::string& cls)
{
    std::vector<SRect> boxes;
    if (cls == "DynamicText") {
        for (int i = 0; i < kDynamicsLists; ++i)
            for (int k = 0; k < localizer.Dynamics().List(i).GetCount(); ++k)
                boxes.push_back(ToSRect(localizer.Dynamics().List(i).GetItem(k).m_rc));
    } else if (cls == "Arpeggio") {
        for (int k = 0; k < localizer.Arpeggios().GetCount(); ++k)
            boxes.push_back(ToSRect(localizer.Arpeggios().GetRect(k)));
    } else {
        for (const auto& curve : localizer.LineSymbols().m_Curves) {
            const bool wanted = cls == "Hairpin" ? curve->IsHairpin()
                                : cls == "Slur"  ? curve->m_nSymbolId == kSlurSymbolId
                                                 : curve->m_nSymbolId == kTieSymbolId;
            // A curve's box is its area (its ends and its extreme).
            if (wanted)
                boxes.push_back(ToSRect(curve->IsHairpin() ? curve->m_rect : curve->m_area));
        }
    }
    return boxes;
}

struct MarkFloor {
    const char* page;
    const char* cls; // the truth's class
    ClassFloor floor;
};

class LocalizerReplayMarks : public ::testing::TestWithParam<MarkFloor>
{
};

// The marks the localizer writes besides the chords, held against the
// page's truth as the write begins. The floors are as measured, the
// arpeggios' and ties' below their targets for the recognisers' own rules
// (an arpeggio's height and peaks; a tie traced into a head goes on as one
// of the two extra slurs).
TEST_P(LocalizerReplayMarks, AgainstTheTruth)
{
    const MarkFloor& param = GetParam();
    SignRun run;
    CReplayedSigns replay(param.page, 0, 4);
    std::vector<SRect> held;
    replay.m_BeforeWrite = [&](const CLocalizer& localizer) { held = HeldMarks(localizer, param.cls); };
    CEngravedPages list({param.page});
    RecognitionSettings settings;
    settings.m_wFlags |= kRecEndings | kRecTriplets | kRecPedals;
    ASSERT_EQ(RecognizeFiles(run.score.header, list, settings, replay), 1);
    const nlohmann::json& truth = replay.Truth();
    ExpectSymbolMatch(MatchSymbols(TruthSymbols(truth, param.cls), held, TruthLineSpacing(truth["staves"][0]["lines"])),
                      param.floor.recall, param.floor.precision, std::string(param.page) + " " + param.cls);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, LocalizerReplayMarks,
    ::testing::Values(MarkFloor{"dynamics_20-1", "DynamicText", {0.9, 1.0}},
                      MarkFloor{"arpeggios-1", "Arpeggio", {0.5, 1.0}},
                      MarkFloor{"line_symbols-1", "Hairpin", {1.0, 1.0}},
                      MarkFloor{"line_symbols-4", "Slur", {1.0, 0.75}},
                      MarkFloor{"line_symbols-4", "Tie", {0.4, 1.0}}),
    [](const ::testing::TestParamInfo<MarkFloor>& info) {
        std::string name = std::string(info.param.page) + "_" + info.param.cls;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
} // namespace localizer_replay
