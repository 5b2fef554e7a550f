// The ledger-line note recogniser's entry: the candidate cut into slices a
// head high, each slice tried as a head (once more from its lightest
// column when it fails), and the seconds beside each head found.

#include "recognition/symbols/ledger_note_recognizer.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/head_shape.h"

#include <algorithm>

namespace
{

// The highest staff index a candidate may name.
constexpr int kNoteMaxStaff = 35;
// A head slot is 0.9 spacings high (spacings).
constexpr double kNoteSlot = 0.9;
// A slice wider than 2 pixels is tried again from its lightest column.
constexpr int kNoteRetryWidth = 2;
// A neighbour lies half a head down or up, or 0.7 of a head aside.
constexpr double kNeighbourAside = 0.7;

} // namespace

CLedgerNoteRecognizer::CLedgerNoteRecognizer(const CRecognitionPage& page, const PageStaffTable& staves,
                                             std::span<std::int16_t> work)
    : m_page(page), m_runs(page), m_staves(staves), m_work(work)
{
}

bool CLedgerNoteRecognizer::BindNoteStaff(int staff)
{
    if (staff < 0 || staff > kNoteMaxStaff)
        return false;
    m_staff = m_staves.Staves[staff];
    m_nSpacing = m_staff.LineSpacing;
    return m_nSpacing > 0;
}

StaffBreakpoint CLedgerNoteRecognizer::LinesAt(int x) const
{
    StaffBreakpoint lines{};
    lines.x = x;
    GetStaffLinesAt(lines, m_staff);
    return lines;
}

int CLedgerNoteRecognizer::RowCount(int y, int from, int to) const
{
    if (y < 0 || y >= m_page.Height())
        return 0;
    return CountBlackInRecord(std::max(from, 0), std::min(to, m_page.Width()),
                              m_runs.RowRecordAt(y));
}

bool CLedgerNoteRecognizer::Black(int x, int y) const
{
    return x >= 0 && x < m_page.Width() && RowCount(y, x, x + 1) > 0;
}

bool CLedgerNoteRecognizer::RecognizeOutsideStaffNote(const LRect& rect, int staff, int& restClass,
                                                      const CLocStaveParams& params)
{
    restClass = 0;
    m_nFound = 0;
    if (!BindNoteStaff(staff) || rect.IsEmpty())
        return false;
    m_pParams = &params;
    m_nSlots = static_cast<int>(rect.Height() / (kNoteSlot * m_nSpacing));
    LRect candidate = rect;
    while (candidate.top < candidate.bottom && RowCount(candidate.top, candidate.left, candidate.right) == 0)
        ++candidate.top;
    if (m_nSlots <= 0)
        return false;
    const int g = candidate.Height() / m_nSlots;
    for (int k = 0; k < m_nSlots && g > 0; ++k) {
        LRect slice{candidate.left, candidate.top + k * g, candidate.right, candidate.top + (k + 1) * g};
        if (AcceptHead(slice, &candidate)) {
            FindNeighbourHeads(slice, candidate);
            continue;
        }
        if (slice.Width() <= kNoteRetryWidth || static_cast<std::size_t>(slice.Width()) > m_work.size())
            continue;
        int min = 0;
        int max = 0;
        int mean = 0;
        ProjectRect(m_page, HeadSRect(slice), min, max, mean, m_work.data(), PageColumnRuns(m_page));
        const auto lightest = std::min_element(m_work.begin(), m_work.begin() + slice.Width());
        slice.left += static_cast<int>(lightest - m_work.begin()) + 1;
        if (AcceptHead(slice, &candidate))
            FindNeighbourHeads(slice, candidate);
    }
    return m_nFound > 0;
}

bool CLedgerNoteRecognizer::AcceptHead(LRect& box, const LRect* holder)
{
    int code = 0;
    // A slice's head lies in its candidate's columns: the fit may leave
    // them (a slice of an arpeggio's wave, widened to a head's width, moves
    // its left edge over the wave's short runs onto the chord's head
    // beside it, and the wave was then taken for that head's candidate).
    const auto held = [&] { return holder == nullptr || (box.left < holder->right && box.right > holder->left); };
    const bool ok = FitHeadOnce(box) && held() && TestWholeHead(box, code);
    if (!ok)
        return false;
    if (m_nFound < kMaxFoundHeads)
        m_Found[static_cast<std::size_t>(m_nFound++)] = {box, code};
    return true;
}

bool CLedgerNoteRecognizer::FitHeadOnce(LRect& box)
{
    if (const SFit* kept = m_Fits.Find(box, m_nSpacing, m_nAccepted)) {
        box = kept->box;
        return kept->ok;
    }
    const LRect given = box;
    const bool ok = FitHead(box);
    m_Fits.Keep(given, m_nSpacing, m_nAccepted, SFit{box, ok});
    return ok;
}

bool CLedgerNoteRecognizer::MeasureHeadOnce(const LRect& box)
{
    if (const SMeasures* kept = m_Measures.Find(box, m_nSpacing, m_staff.strokeBase)) {
        m_bLine = kept->line;
        m_nLineY = kept->lineY;
        m_nHoleWidth = kept->holeWidth;
        m_nHoleHeight = kept->holeHeight;
        m_dMeanHoleWidth = kept->meanHoleWidth;
        m_dRoughness = kept->roughness;
        return kept->ok;
    }
    const bool ok = MeasureHead(box);
    m_Measures.Keep(box, m_nSpacing, m_staff.strokeBase,
                    SMeasures{ok, m_bLine, m_nLineY, m_nHoleWidth, m_nHoleHeight, m_dMeanHoleWidth, m_dRoughness});
    return ok;
}

void CLedgerNoteRecognizer::FindNeighbourHeads(const LRect& head, const LRect& candidate)
{
    // `head`, just accepted, is the last found (with the list full no
    // third is looked for).
    const int code = m_nFound > 0 ? m_Found[static_cast<std::size_t>(m_nFound - 1)].code : 0;
    const int f = head.Height() / 2;
    const int w = head.Width();
    const int aside = static_cast<int>(kNeighbourAside * w);
    const auto moved = [&](int dx, int dy) { return LRect{head.left + dx, head.top + dy, head.right + dx, head.bottom + dy}; };
    const auto tryBox = [&](LRect box) { return AcceptHead(box); };
    if (!tryBox(moved(-w, f)))
        tryBox(moved(-aside, f));
    if (!tryBox(moved(w, f)))
        tryBox(moved(aside, f));
    if (tryBox(moved(w, -f)) || tryBox(moved(aside, -f))) {
        if (!tryBox(moved(-w, -f)))
            tryBox(moved(-aside, -f));
    }
    // Heads a third apart touch rim to rim, a spacing from middle to
    // middle: the candidate's even slices cut through them, so each head
    // found is looked for a third below and above within the candidate, at
    // that position only, and so on along the stack (a position already
    // found is refused).
    for (const int direction : {1, -1}) {
        LRect third = moved(0, direction * m_nSpacing);
        if (code == 0 || m_nFound >= kMaxFoundHeads || third.top < candidate.top || third.bottom > candidate.bottom)
            continue;
        m_nWantedCode = code - 2 * direction;
        const bool found = AcceptHead(third, &candidate);
        m_nWantedCode = 0;
        if (found)
            FindNeighbourHeads(third, candidate);
    }
}

void CLedgerNoteRecognizer::UpdateHeadMeans(const LRect& box)
{
    ++m_nAccepted;
    m_dMeanHeight += (box.Height() - m_dMeanHeight) / m_nAccepted;
    m_dMeanWidth += (box.Width() - m_dMeanWidth) / m_nAccepted;
}
