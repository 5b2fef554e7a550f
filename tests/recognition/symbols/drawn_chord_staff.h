#pragma once
// A staff drawn on a tall page for the stem tests, heads, accidentals and
// stems drawn on it from the music font before Build; a stave whose
// parameters are set from it as the sign driver sets them.

#include "recognition/drawn_glyphs.h"
#include "drawn_shapes.h"
#include "transfer_storage.h"

#include "recognition/staff_raster.h"
#include "recognition/symbols/loc_stave.h"

#include <memory>
#include <vector>

class CDrawnChordStaff
{
public:
    // A staff of `height` (spacing height / 4) from x 40 to 760 at row 400.
    explicit CDrawnChordStaff(int height = 48)
        : m_height(height), m_staff{40, 760, 400, height / 4, 2}, m_image(800, 1000)
    {
        DrawStaff(m_image, m_staff);
    }

    int Y(int pos) const { return CLocStem::YOfPosition(pos, m_staff.LineY(0), m_staff.Bottom()); }
    int Spacing() const { return m_staff.spacing; }
    int Height() const { return m_height; }
    CTestPage& Image() { return m_image; }

    // A glyph of the staff's size at position `pos`, its left edge at x; its box.
    LRect Glyph(char32_t glyph, int x, int pos) { return DrawMusicGlyph(m_image, glyph, m_height, x, Y(pos)); }
    LRect Head(char32_t glyph, int x, int pos) { return Glyph(glyph, x, pos); }
    // A stem [left, left + 2) from row top to bottom.
    LRect Stem(int left, int top, int bottom)
    {
        DrawBar(m_image, left, top, left + 2, bottom);
        return {left, top, left + 2, bottom};
    }

    // The page built and a stave holding `stems`.
    CLocStave& Build(const std::vector<LRect>& stems)
    {
        m_built = std::make_unique<CBuiltPage>(m_image);
        m_record = MakeStaffRecord(m_staff, 10);
        m_descriptor = m_built->Page().Descriptor();
        m_stave = std::make_unique<CLocStave>();
        m_stave->Reset();
        const int h = m_height;
        m_stave->m_Params.Set(&m_record, &m_descriptor, (h + 2) / 4 + (h + 16) / 32, (h + 8) / 16 + (h + 2) / 4,
                              false);
        m_stave->m_Params.m_pTrBuf = m_transfer.Buffers();
        for (const LRect& r : stems)
            m_stave->NewStem().m_rcStem = r;
        return *m_stave;
    }
    CRecognitionPage& Page() { return m_built->Page(); }
    const StaffRecord& Record() const { return m_record; }

private:
    int m_height;
    RasterStaff m_staff;
    CTestPage m_image;
    std::unique_ptr<CBuiltPage> m_built;
    StaffRecord m_record{};
    PageDescriptor m_descriptor{};
    CTransferStorage m_transfer;
    std::unique_ptr<CLocStave> m_stave;
};
