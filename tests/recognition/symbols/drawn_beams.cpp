/*
 * Paints slanted beam stacks column by column and prepares a one-staff page on which stems can be
 * traced. Drawing comes first, then Build, then AddStems: Build makes the recognition page from
 * the pixels and empties the stave, so stems must be added again after each Build.
 */
#include "drawn_beams.h"

#include <cmath>

int DrawnBeam::TopAt(int x) const
{
    return y0 + static_cast<int>(std::lround((x - x0) * slope));
}

void DrawBeam(CTestPage& page, const DrawnBeam& beam)
{
    for (int x = beam.x0; x < beam.x1; ++x)
        for (int line = 0; line < beam.lines; ++line) {
            // Lines repeat every thickness plus gap rows: with 4 and 2, a stack starting at row
            // 100 has its second line at 106.
            const int top = beam.TopAt(x) + line * (beam.thickness + beam.gap);
            FillBlack(page, x, top, x + 1, top + beam.thickness);
        }
}

CBeamPage::CBeamPage(int width, int height, const RasterStaff& staff)
    : m_pixels(width, height), m_staff(staff), m_pStave(std::make_unique<CLocStave>())
{
    DrawStaff(m_pixels, staff);
    m_record = MakeStaffRecord(staff, staff.thickness);
    const std::size_t size = static_cast<std::size_t>(std::max(width, height)) * 2 + 16;
    m_storage.assign(kTransferBufferCount, std::vector<std::int16_t>(size));
    // These pointers lead into m_storage, so its vectors must not be resized afterwards.
    for (int k = 0; k < kTransferBufferCount; ++k)
        m_buffers[k] = m_storage[k].data();
}

void CBeamPage::Build()
{
    m_pBuilt = std::make_unique<CBuiltPage>(m_pixels);
    m_pStave->Reset();
    const int h = StaffHeight();
    m_pStave->m_Params.Set(&m_record, &m_pBuilt->Page().Descriptor(), (h + 2) / 4 + (h + 16) / 32,
                           (h + 8) / 16 + (h + 2) / 4, false);
    m_pStave->m_Params.m_pTrBuf = &m_buffers;
}

void CBeamPage::AddStems(const std::vector<LRect>& stems)
{
    // The list opens with the stem count, followed by four values a stem, so two stems make nine
    // values.
    std::vector<std::int16_t> candidates{static_cast<std::int16_t>(stems.size())};
    for (const LRect& r : stems)
        candidates.insert(candidates.end(),
                          {static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                           static_cast<std::int16_t>(r.right), static_cast<std::int16_t>(r.bottom)});
    m_pStave->AddStemCandidates(Page(), m_buffers, candidates);
}
