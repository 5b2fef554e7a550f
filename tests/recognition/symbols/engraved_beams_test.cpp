// Beams on pages engraved by LilyPond (groups of 8th, 16th and 32nd notes,
// dotted pairs, rising and falling beams; staff sizes 16, 20 and 26 points
// at 300 and 600 dpi), the stems loaded from the truth's stem boxes: each
// traced end is given to SetBeamEnd as the linking pass gives it, then the
// stubs are counted and held against the written durations that LilyPond's
// event listener reports, and the traced records, merged, against the
// truth's beams.

#include "../barline_truth.h"
#include "../engraved_pages.h"
#include "../staff_truth.h"
#include "../symbol_truth.h"

#include "recognition/symbols/beam_edge_memo.h"
#include "recognition/symbols/loc_stave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The beam lines of each note's written duration, in the order of the
// notes: 1 for an eighth, 2 for a sixteenth, 3 for a thirty-second.
std::vector<int> WrittenBeamCounts(const std::string& page)
{
    const std::string source = page.substr(0, page.find_first_of("-")).substr(0, 8); // beams_NN
    std::vector<int> counts;
    for (const EngravedNote& note : ReadEngravedNotes(EngravedPagePath(source + ".notes"))) {
        int beams = 0;
        for (int v = note.denominator; v >= 8; v /= 2)
            ++beams;
        counts.push_back(beams);
    }
    return counts;
}

// A traced record of one stem end, with the height of the stack of lines
// its stubs measured there.
struct FoundBeam {
    CLocBeam beam;
    int end = 0;
    int height = 0;

    SRect Box() const
    {
        const int top = std::min(beam.m_y0, beam.m_y1);
        const int bottom = std::max(beam.m_y0, beam.m_y1);
        SRect box;
        if (end == kStemTopEnd)
            SetSRect(box, beam.m_x0, top, beam.m_x1 + 1, bottom + std::max(height, beam.m_nStep));
        else
            SetSRect(box, beam.m_x0, top + beam.m_nStep - std::max(height, beam.m_nStep), beam.m_x1 + 1,
                     bottom + beam.m_nStep);
        return box;
    }
};

// What a page must reach. Two pages fall short where a rule of the
// tracing itself loses, and their figures are pinned:
// - beams_16-1 (a 16-point staff at 300 dpi): a trace needs H / 3 columns,
//   22 here, and a note head is 21 to 22 columns wide, so the trace from
//   a stem's head end follows the head and makes a record of it (12
//   records at heads: precision 0.8).
// - beams_20_600-1: where a staff line touches the beam's edge the edge
//   follows the line (the near edge of the merged run), which flattens
//   the fit of a steep beam across the staff (one beam of slope 0.295
//   fitted at 0.241).
struct PageFloor {
    const char* page;
    double precision;
    int slopeMisses;
};
constexpr PageFloor kFloors[] = {
    {"beams_16-1", 0.8, 0},
    {"beams_20_600-1", 0.97, 1},
};
constexpr PageFloor kDefaultFloor{"", 0.97, 0};

const PageFloor& FloorOf(const std::string& page)
{
    for (const PageFloor& floor : kFloors)
        if (page == floor.page)
            return floor;
    return kDefaultFloor;
}

class EngravedBeams : public ::testing::TestWithParam<const char*>
{
protected:
    EngravedBeams()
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

    // Stave s with its parameters set from the staff found.
    std::unique_ptr<CLocStave> NewStave(int s)
    {
        auto stave = std::make_unique<CLocStave>();
        stave->Reset();
        const StaffBreakpoint& middle = m_pTable->Staves[s].Breaks[m_pTable->Staves[s].BreakCount / 2];
        const int h = middle.y[kStaffLineCount - 1] - middle.y[0];
        stave->m_Params.Set(&m_pTable->Staves[s], &m_built.Page().Descriptor(), (h + 2) / 4 + (h + 16) / 32,
                            (h + 8) / 16 + (h + 2) / 4, false);
        return stave;
    }

    // The stem candidates of stave s from the truth's stem boxes (a count,
    // then rectangles), the truth's index of each stem into `notes`.
    std::vector<std::int16_t> StemCandidates(int s, std::vector<int>& notes) const
    {
        const auto& stems = m_truth["symbols"]["Stem"];
        std::vector<std::int16_t> candidates{0};
        for (std::size_t k = 0; k < stems.size(); ++k) {
            if (stems[k]["staff"].get<int>() != s)
                continue;
            const auto& b = stems[k]["box"];
            TruthSymbol stem{b[0], b[1], b[2], b[3], s, ""};
            const SRect r = stem.Rounded();
            candidates.insert(candidates.end(), {r.left, r.top, r.right, r.bottom});
            notes.push_back(static_cast<int>(k));
        }
        candidates[0] = static_cast<std::int16_t>(notes.size());
        return candidates;
    }

    CTestPage m_page;
    nlohmann::json m_truth;
    CBuiltPage m_built;
    PageStaffTable* m_pTable = nullptr;
    std::vector<std::vector<std::int16_t>> m_storage;
    TransferBuffers m_buffers{};
};

TEST_P(EngravedBeams, StubsCountTheDurationsAndTracesFindTheBeams)
{
    const auto& stems = m_truth["symbols"]["Stem"];
    const std::vector<int> written = WrittenBeamCounts(GetParam());
    ASSERT_EQ(written.size(), stems.size()) << "one stem a note";
    const double spacing = TruthLineSpacing(m_truth["staves"][0]["lines"]);

    int beamed = 0;
    int counted = 0;
    std::string wrong;
    std::vector<SRect> found;
    std::vector<CLocBeam> foundBeams;
    for (int s = 0; s < m_pTable->Count; ++s) {
        const std::unique_ptr<CLocStave> stave = NewStave(s);
        CLocStaveParams& params = stave->m_Params;
        std::vector<int> notes; // the note of each candidate
        const std::vector<std::int16_t> candidates = StemCandidates(s, notes);
        stave->AddStemCandidates(m_built.Page(), m_buffers, candidates);
        ASSERT_EQ(stave->GetStemCount(), static_cast<int>(notes.size()));

        std::vector<FoundBeam> records;
        for (int i = 0; i < stave->GetStemCount(); ++i) {
            CLocStem& stem = stave->GetStem(i);
            const int centre = (stem.m_rcStem.left + stem.m_rcStem.right) / 2;
            int count = 0;
            for (int e = 0; e < 2; ++e) {
                const CLocBeam beam = stem.m_Beam[e];
                if (beam.m_bValid == 0)
                    continue;
                if (stem.SetBeamEnd(beam.GetYAt(centre), beam.m_x0, beam.m_x1, beam.m_nStep, beam.m_dSlope, e) ==
                    0)
                    continue;
                stem.FindBeamStubs(m_built.Page(), e, params);
                const CLocStemEnd& end = stem.m_End[e];
                count = std::max({count, end.m_nLeft, end.m_nRight});
                const int height = std::max(std::abs(end.m_yLeft - end.m_y), std::abs(end.m_yRight - end.m_y));
                records.push_back({beam, e, height});
            }
            const auto& truthStem = stems[notes[i]];
            if (!truthStem.contains("beam"))
                continue;
            ++beamed;
            if (count == written[notes[i]])
                ++counted;
            else
                wrong += " staff " + std::to_string(s) + " x " + std::to_string(stem.m_rcStem.left) + ": " +
                         std::to_string(count) + " for " + std::to_string(written[notes[i]]) + ";";
        }

        // The records of neighbouring stems merged into beams, as the linking
        // pass merges them.
        for (std::size_t a = 0; a < records.size(); ++a)
            for (std::size_t b = a + 1; b < records.size();) {
                if (records[a].end == records[b].end &&
                    records[a].beam.Merge(m_built.Page(), records[b].beam, params.m_nHeadWidthA, params) != 0) {
                    records[a].height = std::max(records[a].height, records[b].height);
                    records.erase(records.begin() + static_cast<std::ptrdiff_t>(b));
                    b = a + 1;
                    continue;
                }
                ++b;
            }
        for (const FoundBeam& record : records) {
            found.push_back(record.Box());
            foundBeams.push_back(record.beam);
        }
    }

    const double stubShare = beamed == 0 ? 1.0 : double(counted) / beamed;
    std::cout << GetParam() << ": stubs give the written beam count for " << counted << " of " << beamed
              << " beamed stems (" << stubShare << ")\n";
    EXPECT_GE(stubShare, 0.95) << wrong;

    const std::vector<TruthSymbol> truthBeams = TruthSymbols(m_truth, "Beam");
    const PageFloor& floor = FloorOf(GetParam());
    ExpectSymbolMatch(MatchSymbols(truthBeams, found, spacing), 0.95, floor.precision,
                      std::string(GetParam()) + " beams");

    // Each truth beam's slope against the found beam that overlaps it most.
    int sloped = 0;
    int slopeMisses = 0;
    for (std::size_t t = 0; t < truthBeams.size(); ++t) {
        const auto& entry = m_truth["symbols"]["Beam"][t];
        if (!entry.contains("slope"))
            continue;
        const SRect box = truthBeams[t].Rounded();
        int best = -1;
        int bestOverlap = 0;
        for (std::size_t f = 0; f < found.size(); ++f) {
            const int w = std::min(box.right, found[f].right) - std::max(box.left, found[f].left);
            const int hh = std::min(box.bottom, found[f].bottom) - std::max(box.top, found[f].top);
            if (w > 0 && hh > 0 && w * hh > bestOverlap) {
                bestOverlap = w * hh;
                best = static_cast<int>(f);
            }
        }
        if (best < 0)
            continue;
        ++sloped;
        const double want = entry["slope"].get<double>();
        if (std::fabs(foundBeams[best].m_dSlope - want) > 0.03) {
            ++slopeMisses;
            std::cout << "  beam at " << box.left << "," << box.top << ": slope " << foundBeams[best].m_dSlope
                      << " for " << want << "\n";
        }
    }
    std::cout << GetParam() << ": " << slopeMisses << " of " << sloped << " beams off their slope by more than 0.03\n";
    EXPECT_LE(slopeMisses, floor.slopeMisses);
}

// The stems of a stave traced in one pass share what their walks read of
// each column; a pass must give what tracing each stem alone gives, to the
// last bit of every beam record and of the stave's beam thickness, in the
// loading pass and the one after it.
class BeamTracePasses : public EngravedBeams
{
};

bool SameBeam(const CLocBeam& a, const CLocBeam& b)
{
    return a.m_bValid == b.m_bValid && a.m_x0 == b.m_x0 && a.m_y0 == b.m_y0 && a.m_x1 == b.m_x1 &&
           a.m_y1 == b.m_y1 && a.m_nStep == b.m_nStep && a.m_nCount == b.m_nCount &&
           std::bit_cast<std::uint64_t>(a.m_dSlope) == std::bit_cast<std::uint64_t>(b.m_dSlope) &&
           std::bit_cast<std::uint64_t>(a.m_dOffset) == std::bit_cast<std::uint64_t>(b.m_dOffset);
}

TEST_P(BeamTracePasses, StemsTracedInOnePassGiveWhatEachGivesAlone)
{
    const CRecognitionPage& page = m_built.Page();
    int beams = 0;
    for (int s = 0; s < m_pTable->Count; ++s) {
        std::vector<int> notes;
        const std::vector<std::int16_t> candidates = StemCandidates(s, notes);
        const std::unique_ptr<CLocStave> pass = NewStave(s);
        const std::unique_ptr<CLocStave> alone = NewStave(s);
        pass->AddStemCandidates(page, m_buffers, candidates);
        const std::vector<std::int16_t> none{0};
        alone->AddStemCandidates(page, m_buffers, none);
        for (std::size_t k = 0; k < notes.size(); ++k) {
            CLocStem& stem = alone->NewStem();
            const std::int16_t* r = &candidates[1 + 4 * k];
            stem.m_rcStem = stem.m_rcBounds = LRect{r[0], r[1], r[2], r[3]};
            CBeamEdgeMemo memo;
            stem.TraceBeams(page, alone->m_Params, memo);
        }
        for (const bool again : {false, true}) {
            if (again) {
                pass->TraceStemBeams(page);
                for (int i = 0; i < alone->GetStemCount(); ++i) {
                    CBeamEdgeMemo memo;
                    alone->GetStem(i).TraceBeams(page, alone->m_Params, memo);
                }
            }
            ASSERT_EQ(pass->GetStemCount(), alone->GetStemCount());
            for (int i = 0; i < pass->GetStemCount(); ++i) {
                const CLocStem& a = pass->GetStem(i);
                const CLocStem& b = alone->GetStem(i);
                EXPECT_TRUE(a.m_rcStem.top == b.m_rcStem.top && a.m_rcStem.bottom == b.m_rcStem.bottom)
                    << "staff " << s << " stem " << i << (again ? " again" : "");
                for (int e = 0; e < 2; ++e) {
                    EXPECT_TRUE(SameBeam(a.m_Beam[e], b.m_Beam[e]))
                        << "staff " << s << " stem " << i << " end " << e << (again ? " again" : "") << ": x "
                        << a.m_Beam[e].m_x0 << ".." << a.m_Beam[e].m_x1 << " for " << b.m_Beam[e].m_x0 << ".."
                        << b.m_Beam[e].m_x1;
                    beams += a.m_Beam[e].m_bValid;
                }
            }
            EXPECT_EQ(pass->m_Params.m_nBeamThickness, alone->m_Params.m_nBeamThickness) << "staff " << s;
        }
    }
    EXPECT_GT(beams, 0);
}

// Any traces may share a memo: from each stem's ends both ways, with the
// stack of lines on either side of the edge, over the page's staves under
// their limits, then again under those of beams twice as thick; each gives
// what it gives with a memo of its own.
TEST_P(BeamTracePasses, AnyTracesSharingAMemoGiveWhatEachGivesAlone)
{
    const CRecognitionPage& page = m_built.Page();
    CBeamEdgeMemo shared;
    int traced = 0;
    for (int s = 0; s < m_pTable->Count; ++s) {
        std::vector<int> notes;
        const std::vector<std::int16_t> candidates = StemCandidates(s, notes);
        const std::unique_ptr<CLocStave> stave = NewStave(s);
        const std::vector<std::int16_t> none{0};
        stave->AddStemCandidates(page, m_buffers, none);
        CLocStaveParams thick = stave->m_Params;
        thick.m_nBeamThickness = 2 * thick.m_nBeamThickness;
        for (const CLocStaveParams* limits : {&stave->m_Params, &thick})
            for (std::size_t k = 0; k < notes.size(); ++k) {
                const std::int16_t* r = &candidates[1 + 4 * k];
                for (const int y : {r[1], r[3]})
                    for (const int dx : {1, -1})
                        for (const int side : {1, -1}) {
                            const int x = dx > 0 ? r[2] : r[0];
                            CLocStaveParams sharedParams = *limits;
                            CLocStaveParams aloneParams = *limits;
                            CBeamEdgeMemo own;
                            CLocBeam withShared;
                            CLocBeam alone;
                            withShared.Trace(page, x, y, x + dx, y + side, sharedParams, shared);
                            alone.Trace(page, x, y, x + dx, y + side, aloneParams, own);
                            EXPECT_TRUE(SameBeam(withShared, alone))
                                << "staff " << s << " stem " << k << " at " << x << "," << y << " dx " << dx
                                << " side " << side << (limits == &thick ? " thick" : "");
                            traced += alone.m_bValid;
                        }
            }
    }
    EXPECT_GT(traced, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, BeamTracePasses,
                         ::testing::Values("beams_20-1", "beams_26_600-1", "piano-1", "piano_dense-1",
                                           "orchestra_noisy-1"),
                         EngravedPageTestName);

INSTANTIATE_TEST_SUITE_P(Pages, EngravedBeams,
                         ::testing::Values("beams_16-1", "beams_20-1", "beams_26-1", "beams_16_600-1",
                                           "beams_20_600-1", "beams_26_600-1"),
                         EngravedPageTestName);

} // namespace
