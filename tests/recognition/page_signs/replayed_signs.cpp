/*
 * Drives one localizer over a page, with the signs taken from a JSON truth rather than searched
 * for in the pixels. RecognizeSigns is the core: it builds the work lists, feeds in the truth's
 * signs and stem candidates, runs the passes and writes the score. The lists in m_lists own the
 * storage and m_buffers holds views into it, so the two must be rebuilt together. Barlines arrive
 * separately through AddBarline and go to the same localizer.
 */
#include "replayed_signs.h"

#include "recognition/barline_truth.h"
#include "recognition/symbol_truth.h"

#include "recognition/localizers/candidate_scanner.h"
#include "recognition/localizers/loc_interface.h"
#include "recognition/localizers/loc_passes.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/pages/score_records/staff_sizes.h"
#include "recognition/symbols/loc_exceptions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace replayed_signs
{
namespace
{

// The sizes of the sign driver's work lists, in 16-bit values: the column
// lists, the per-staff and per-gap blocks, and the projections per pixel of
// the page's larger side.
constexpr std::size_t kColumnList = 1004;
constexpr std::size_t kStaffRows = 36;
// Staves and gaps alternate down the page, with a gap at both ends, so 36 staves give 37 gaps.
constexpr std::size_t kGaps = kStaffRows + 1;
constexpr std::size_t kProjectionPerSide = 4;

// The ten lists' sizes, in list order, for `page`.
std::vector<std::size_t> WorkListSizes(const CRecognitionPage& page)
{
    // A page of 2480 by 3508 pixels gets 4 * 3508 = 14032 values, so these lists depend on the
    // page and are sized anew for each one.
    const std::size_t projection =
        kProjectionPerSide * static_cast<std::size_t>(std::max(page.Width(), page.Height()));
    // RecognizeSigns hands the lists to SignWorkBuffers by index, so the positions here
    // (projections at 4 and 5, staff blocks at 8, gap blocks at 9) must match its initializer.
    return {kColumnList, kColumnList, kColumnList, kColumnList, projection, projection,
            kColumnList, kColumnList, kStaffRows * kStaffBlockValues, kGaps * kStaffBlockValues};
}

SRect Box(int left, int top, int right, int bottom)
{
    SRect box;
    SetSRect(box, left, top, right, bottom);
    return box;
}

nlohmann::json ReadTruth(const std::string& page)
{
    // A missing file is not checked here: parse then throws on the empty input, and as this runs
    // in the constructor's initializers no object is made.
    std::ifstream in(std::filesystem::path(ORVANTA_RECOGNITION_PAGES) / (page + ".json"));
    return nlohmann::json::parse(in);
}

// A band reaches two staff heights beyond the page's outer staves.
constexpr int kOuterBandHeights = 2;

} // namespace
} // namespace replayed_signs

CReplayedSigns::CReplayedSigns(const std::string& page, int numerator, int denominator)
    : m_truth(replayed_signs::ReadTruth(page)), m_nNumerator(numerator), m_nDenominator(denominator),
      m_pLocalizer(std::make_unique<CLocalizer>())
{
}

CReplayedSigns::~CReplayedSigns() = default;

void CReplayedSigns::AddBarline(int staff, const SRect& rect, int spaceRow)
{
    LocAddBarline(*m_pLocalizer, staff, &rect, spaceRow);
}

// The clefs, key signatures and time signatures the truth shows, as the
// sign searches hand them over.
void CReplayedSigns::AddTruthSigns(int staves)
{
    // Truth and table are matched by staff index alone. Signs on staves past `staves` are dropped,
    // which matters when the analysis found fewer staves than the truth has.
    CLocalizer& localizer = *m_pLocalizer;
    for (const auto& clef : m_truth["clefs"]) {
        const int stave = clef["staff"].get<int>();
        const SRect rect = RoundedBox(clef["box"]);
        if (stave < staves)
            LocAddClef(localizer, stave, &rect, TruthClefCode(clef["glyph"].get<std::string>()));
    }
    for (const TruthKey& key : TruthKeySignatures(m_truth))
        if (key.staff < staves)
            LocAddKeySignature(localizer, key.staff, key.flats ? 1 : 0, key.count, key.accidentals.data());
    // The truth supplies only staff and box here; every time signature on the page gets the
    // constructor's numerator and denominator.
    for (const TruthSymbol& time : TruthSymbols(m_truth, "TimeSignature")) {
        const SRect rect = time.Rounded();
        if (time.staff < staves)
            LocAddTimeSignature(localizer, 1, time.staff, &rect, m_nNumerator, m_nDenominator);
    }
}

// Each staff's stem candidates, measure by measure between the truth's
// barlines, in bands reaching halfway to the neighbouring staves; then the
// staff's parameters and its stems.
void CReplayedSigns::CollectStems(CRecognitionPage& page, PageStaffTable& table)
{
    auto truthTable = std::make_unique<PageStaffTable>();
    FillStaffTableFromTruth(page, *truthTable, m_truth);
    CLocalizer& localizer = *m_pLocalizer;
    // Bands are cut from the truth's table while rows and parameters come from the detected one,
    // so the smaller count keeps s valid in both.
    const int staves = std::min(table.Count, truthTable->Count);
    for (int s = 0; s < staves; ++s) {
        const StaffRecord& staff = truthTable->Staves[s];
        SetCurrentStaff(table, s);
        const StaffRowSet rows{s, &table.Staves[s], s > 0 ? &table.Staves[s - 1] : nullptr,
                               s + 1 < table.Count ? &table.Staves[s + 1] : nullptr};
        const int top = staff.Breaks[0].y[0];
        const int bottom = staff.Breaks[0].y[kStaffLineCount - 1];
        const int h = bottom - top;
        // Two neighbouring staves compute the same midpoint, so their bands meet without gap or
        // overlap: a bottom line at 300 and a next top line at 400 both give 350. The first staff,
        // with top 100 and h 80, would reach -60 and is clamped to 0.
        const int above = s > 0 ? (truthTable->Staves[s - 1].Breaks[0].y[kStaffLineCount - 1] + top) / 2
                                : std::max(0, top - replayed_signs::kOuterBandHeights * h);
        const int below = s + 1 < staves ? (bottom + truthTable->Staves[s + 1].Breaks[0].y[0]) / 2
                                         : std::min(page.Height(), bottom + replayed_signs::kOuterBandHeights * h);
        // Cuts must rise by more than a pixel and stay inside the staff, so no band is empty. With
        // XStart 100, XEnd 900 and bars at 101, 400 and 900, only 400 is kept, giving measures
        // 100-400 and 400-900.
        std::vector<int> cuts{staff.XStart};
        for (const TruthBarline& bar : TruthBarlinesOf(m_truth, s))
            if (bar.x > cuts.back() + 1 && bar.x < staff.XEnd)
                cuts.push_back(static_cast<int>(bar.x));
        cuts.push_back(staff.XEnd);
        for (std::size_t m = 0; m + 1 < cuts.size(); ++m) {
            using replayed_signs::Box;
            LocMergeRects(localizer, page, rows, m_buffers, Box(cuts[m], above, cuts[m + 1], top),
                          Box(cuts[m], top, cuts[m + 1], bottom), Box(cuts[m], bottom, cuts[m + 1], below), s);
        }
        const int height = StaffHeight(table.Staves[s]);
        // A rounded quarter of the height plus a rounded 32nd, or a 16th for t2: height 64 gives
        // t1 = 16 + 2 = 18 and t2 = 16 + 4 = 20.
        const int t1 = ((height + 2) >> 2) + ((height + 16) >> 5);
        const int t2 = ((height + 2) >> 2) + ((height + 8) >> 4);
        // Selects this staff's own block before the calls below use m_buffers. The list holds
        // kStaffRows blocks, so s must stay below that.
        m_buffers.m_StaffBlock = m_buffers.m_StaffBlocks.subspan(static_cast<std::size_t>(s) * kStaffBlockValues,
                                                                 kStaffBlockValues);
        try {
            LocSetStaveParams(localizer, s, &table.Staves[s], &page.Descriptor(), t1, t2);
        } catch (const CLocExc_BadStaveParamsCut&) {
            // Only this staff goes without stem candidates; uncaught, the exception would reach
            // RecognizeSigns and fail the whole page.
            continue;
        }
        LocLoadStemCandidates(localizer, page, s, m_buffers);
    }
}

int CReplayedSigns::RecognizeSigns(CRecognitionPage& page, ScoreContext* context, PageStaffTable& table,
                                   PageBarlines& /*barlines*/, RecognitionJob& job)
{
    if (m_BeforeHandOver)
        m_BeforeHandOver();
    CLocalizer& localizer = *m_pLocalizer;
    localizer.SetSettings(job.m_Settings);
    // Clearing leaves the views in m_buffers from an earlier call dangling until they are
    // reassigned below.
    m_lists.clear();
    for (const std::size_t size : replayed_signs::WorkListSizes(page))
        m_lists.emplace_back(size, std::int16_t{0});
    m_buffers = SignWorkBuffers{m_lists[0], m_lists[1], m_lists[2], m_lists[3], m_lists[4],
                                m_lists[5], m_lists[6], m_lists[7], m_lists[8], m_lists[9], {}};
    for (const auto& list : {m_buffers.m_Strokes, m_buffers.m_AboveColumns, m_buffers.m_StaffColumns,
                             m_buffers.m_BelowColumns, m_buffers.m_ChordDiagrams, m_buffers.m_Excluded})
        RectList(list).Clear();
    // Each block is a rect list of its own, so the header goes at every multiple of
    // kStaffBlockValues, not just at the front.
    for (std::size_t b = 0; b < m_buffers.m_StaffBlocks.size(); b += kStaffBlockValues)
        m_buffers.m_StaffBlocks[b] = kRectListHeader;
    for (std::size_t b = 0; b < m_buffers.m_GapBlocks.size(); b += kStaffBlockValues)
        m_buffers.m_GapBlocks[b] = kRectListHeader;

    int result = 1;
    try {
        AddTruthSigns(table.Count);
        ClassifySignCandidates(page, table, localizer);
        CollectStems(page, table);
        if (m_BeforePasses)
            m_BeforePasses(page);
        LocMarkSystemBoundaries(localizer, context, 0);
        LocPrepareStaves(localizer, page);
        LocRunPasses(localizer, page);
        job.m_nStaveValue = LocMeanHeadWidth(localizer);
        LocMaskRecognised(localizer, page, job, table);
        if (m_AfterMasking)
            m_AfterMasking(page, localizer);
        LocScanSigns(localizer, page, table);
        LocReconcileMarks(localizer);
        LocFindLineSymbols(localizer, page, table);
        if (m_BeforeWrite)
            m_BeforeWrite(localizer);
        // Coming last, the write is skipped when any earlier step or hook inside the try throws.
        LocWriteToScore(localizer, context, 0);
    } catch (...) {
        // Whatever the localizer throws fails the replayed page; the
        // localizer is freed all the same.
        result = 0;
    }
    LocFree(localizer);
    // Runs after a failed page too, so the hook cannot assume that the passes finished.
    if (m_AfterFree)
        m_AfterFree();
    return result;
}
