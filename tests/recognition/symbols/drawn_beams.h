#pragma once
// Beamed stems drawn pixel by pixel on a page with one staff, and a stave
// store set up on the page in recognition made from it.

#include "../staff_raster.h"
#include "../test_page.h"

#include "recognition/symbols/loc_stave.h"

#include <cstdint>
#include <memory>
#include <vector>

// A stack of `lines` beam lines, each `thickness` rows thick and `gap`
// rows apart, over columns [x0, x1); the top line's first row at x is
// TopAt(x).
struct DrawnBeam {
    int x0 = 0;
    int x1 = 0;
    int y0 = 0; // the top edge at x0
    double slope = 0.0;
    int thickness = 4;
    int gap = 2;
    int lines = 1;

    int TopAt(int x) const;
    // The row past the stack's last row at x.
    int BottomAt(int x) const { return TopAt(x) + lines * thickness + (lines - 1) * gap; }
};

void DrawBeam(CTestPage& page, const DrawnBeam& beam);

// A page with one staff of height 4 x `spacing`, its stave store and the
// buffers lent to it.
class CBeamPage
{
public:
    CBeamPage(int width, int height, const RasterStaff& staff);

    CTestPage& Pixels() { return m_pixels; }
    const RasterStaff& Staff() const { return m_staff; }
    int StaffHeight() const { return 4 * m_staff.spacing; }
    // Builds the page in recognition from the pixels drawn so far and sets
    // the stave's parameters from it; call again after drawing more.
    void Build();
    CRecognitionPage& Page() { return m_pBuilt->Page(); }
    CLocStave& Stave() { return *m_pStave; }
    CLocStaveParams& Params() { return m_pStave->m_Params; }
    const TransferBuffers& Buffers() const { return m_buffers; }
    // Stems from rectangles, through AddStemCandidates.
    void AddStems(const std::vector<LRect>& stems);

private:
    CTestPage m_pixels;
    RasterStaff m_staff;
    StaffRecord m_record{};
    std::unique_ptr<CBuiltPage> m_pBuilt;
    std::unique_ptr<CLocStave> m_pStave;
    std::vector<std::vector<std::int16_t>> m_storage;
    TransferBuffers m_buffers{};
};
