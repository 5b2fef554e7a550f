#pragma once
// A score of one system drawn offscreen: staves placed on their page, a
// score object with its renderer, writers of the staves' records, and an
// image with the device context the renderer draws into; the ink of the
// drawing is found again in the image's pixels.

#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "platform/painter_dc.h"
#include "store/staff_row.h"
#include "platform/vov_document_block.h"
#include "support/stave_stream_fixture.h"
#include "view/renderer_seams.h"
#include "view/score_renderer.h"
#include "vovdoc/score_object.h"

#include <QImage>
#include <QRect>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The staff height of most drawings: four spaces of 100 units, so that at
// 1:1 a space is 100 pixels and a unit (1/32 of the height) 13.
inline constexpr int kStaffHeight = 400;
inline constexpr int kStaffSpace = 100;
inline constexpr int kStaffUnit = 13;
// Where the fixture's first staff lies on its page by default.
inline constexpr int kStaffLeft = 100;
inline constexpr int kStaffTop = 600;

// A record's box in stave units.
inline SRect StaveBox(int left, int top, int right, int bottom)
{
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
            static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}

struct StaffDrawing {
    // `staves` staves of the height, each `gap` below the previous one, from
    // (left, top) of the page, `width` wide; every staff-table row shows its
    // own part. With more than one system the systems' staves follow one
    // another down the page, and stave n below names the n-th of them all
    // (system n / staves, stave n % staves).
    explicit StaffDrawing(int staves = 1, int width = 1200, int left = kStaffLeft, int top = kStaffTop,
                          int height = kStaffHeight, int gap = 600, int systems = 1);

    TestScore store;
    CScore score;
    CScoreRenderer renderer{score};
    CScaleRatio ratio{1, 1};

    // A writer of the records of stave n (selected in cursor 1 while it
    // writes).
    StaveWriter Writer(int stave = 0);
    std::uint8_t* Record(int stave, int offset);
    // The metrics of stave n in cursor `cursor` (selected there) at the
    // ratio.
    CStaffMetrics Metrics(int stave = 0, int cursor = 1);

    // A white image of the page part the staves take (with `margin` around
    // them) at the ratio, its device context with the origin at the page's
    // (left - margin, top - margin) scaled.
    void NewImage(int margin = 450);
    // Draws stave n's row through the dispatcher; its result.
    int DrawRow(int stave = 0);

    std::unique_ptr<QImage> image;
    std::unique_ptr<CPainterDC> dc;
    SPoint origin{};

    // The box of pixels that pass the test, in page pixels (origin added
    // back); nothing when none do. `within` limits the search (page pixels).
    std::optional<QRect> Ink(const std::function<bool(QRgb)>& test = {},
                             std::optional<QRect> within = std::nullopt) const;
    // The columns (page x) with a dark pixel on the row y.
    std::vector<int> DarkColumns(int y) const;
    // Whether the pixel at the page point is dark.
    bool DarkAt(int x, int y) const;

private:
    int m_nLeft;
    int m_nTop;
    int m_nWidth;
    int m_nHeight;
    int m_nGap;
    int m_nStaves;
    int m_nSystems;

    // Selects stave n (counted over the systems) in the cursor.
    bool selectRow(int cursor, int n);
};

// Puts the document's first option word back as it was when the test ends.
struct DocumentOptions {
    std::uint16_t saved = g_VovDocBlock.OptionWord1();
    ~DocumentOptions() { g_VovDocBlock.SetOptionWord1(saved); }
};

// The ink of a glyph of the notation at a staff space of `space` pixels, as
// the music font's metadata gives its glyphs' boxes; nothing for a glyph the
// metadata does not know.
std::optional<QSizeF> MetadataInk(int glyph, double space);

// Dark: what the notation draws in black over white.
bool IsDark(QRgb pixel);
// Any ink at all, the faintest edge of a glyph included.
bool AnyInk(QRgb pixel);
// Exactly the colour.
std::function<bool(QRgb)> IsColour(COLORREF colour);

// The seams of the kinds drawn elsewhere, recording which records reach
// them and in what order.
struct RecordingSeams : IRendererSeams {
    std::vector<std::string> calls;
    void note(const char* routine, int offset)
    {
        calls.push_back(std::string(routine) + "@" + std::to_string(offset));
    }
    void DrawBeam(int, CDC&, int offset, const CStaffMetrics&) override { note("beam", offset); }
    void DrawSlurOrTie(int, CDC&, int offset, const CStaffMetrics&) override
    {
        note("slur", offset);
    }
    void DrawChord(int, CDC&, int offset, const CStaffMetrics&) override { note("chord", offset); }
    void DrawChordDiagram(CDC&, int, int offset, const LRect& rect, COLORREF, std::uint8_t,
                          std::uint8_t) override
    {
        note("diagram", offset);
        diagramRect = rect;
    }
    LRect diagramRect{};
    int FindPlayedChord(int, int offset) override { return offset == playedChord ? played : -1; }
    int playedChord = -1;
    int played = -1;
};
