#pragma once
// CPageRenderer: the drawing of a score's pages at the level of the score
// object: the header of a score part's first page (title, composer line,
// initial tempo mark), every system with its staff lines, brackets, braces
// and controller bands, the part names or numbers at the left of the
// systems, the page number and the margin frame; and one staff drawn alone
// for the controller windows. The records of each staff are drawn by the
// staff renderer it is given. Everything goes through CDC, so the same code
// paints the screen, a printer, a PDF file and an image in tests.
//
// Coordinates are the score's page units turned into device units through
// the view's ratio. What the drawing reads of the view ("VOVView") is the
// staff renderer's m_Options.
//
// The brace is the music font's brace glyph stretched to the height of its
// staves, where the first design used a text font's "{", which cannot reach
// over a whole system.

#include "geometry/scale_ratio.h"
#include "platform/device_context.h"
#include "platform/service_slot.h"
#include "store/score_tree.h"

#include <functional>
#include <memory>
#include <string>

class CScore;
class CScoreRenderer;
struct ViewDrawOptions;

// The legacy music-font character of the brace.
inline constexpr unsigned char kBraceCharacter = 196;
// The characters of a bracket's ends, and the glyph-table entries that give
// their sizes.
inline constexpr char kBracketTopCharacter = '$';
inline constexpr char kBracketBottomCharacter = '%';
inline constexpr int kBracketTopGlyph = 92;
inline constexpr int kBracketBottomGlyph = 93;
// The "%s - Part %d" title of a score part's first page, formatted.
std::string FormatPartTitle(const std::string& pattern, const std::string& title, int number);

// The share of a staff's band that the velocity or tempo controller shown
// takes, from the band sizes of the view (in eighths): (k h + 4) / 8, and
// its inverse 4 h / (k + 4). k is 0 when no controller kind is shown.
int ControllerBandHeight(int height, const ViewDrawOptions& options);
int ControllerBandUnscale(int height, const ViewDrawOptions& options);

// The brace glyph with its black box from the rectangle's left and top,
// stretched to the rectangle's height (its width follows the glyph's
// proportions), in the colour.
void DrawBrace(CDC& dc, const LRect& rect, COLORREF colour);

// The frame of the margins and of a system: one pixel of the grey stock
// brush.
void FrameRectangle(CDC& dc, const LRect& rect);

// A device context for measuring when the caller has none: the main
// window's. The application installs it; without one nothing is measured.
using MeasureDCSource = std::function<std::unique_ptr<CDC>()>;
MeasureDCSource SetMeasureDCSource(MeasureDCSource source);
platform::CServiceSlot<MeasureDCSource>& MeasureDCSourceSlot();
// The installed source's device context; null without one.
std::unique_ptr<CDC> MakeMeasureDC();

class CPageRenderer
{
public:
    CPageRenderer(CScore& score, CScoreRenderer& staves);
    CPageRenderer(const CPageRenderer&) = delete;
    CPageRenderer& operator=(const CPageRenderer&) = delete;

    // Set by the view for one drawing that shows only the header: the
    // systems, part names and page number are skipped and the flag cleared.
    bool m_bHeaderOnlyOnce = false;

    // One page row: the header on a score part's first page, every system,
    // part names, page number, margin frame. The cursor is put back. 1.
    int DrawPage(int cursor, CDC* dc, const CScaleRatio& ratio, int highlight);
    // The staves of the system selected in the cursor; with `highlight` the
    // system cursor 0 selects is filled with the view's highlight colour.
    int DrawSystem(int cursor, CDC* dc, const CScaleRatio& ratio, int highlight);
    // The lines of the stave selected in the cursor; 0 when it has no band
    // or (not previewing) its band is outside the clip.
    int DrawStaffFrame(int cursor, CDC* dc, const CScaleRatio& ratio, int type, int override,
                       int preview, int x, int y);
    void DrawBrackets(int cursor, CDC* dc, const CScaleRatio& ratio);
    void DrawPartNames(int cursor, CDC* dc, const CScaleRatio& ratio);
    // The widest label of the parts of the cursor's score part, in the font:
    // full names (16 characters) on a score part's first system, else the
    // abbreviations as they are drawn (6 characters).
    int GetNameColumnWidth(int cursor, const CFont& font, CDC* dc);
    // How far the labels reach past the left margin, score units; 0 when
    // they fit or the score part shows no header.
    int GetNameOverhang(int cursor, CDC* dc);
    void DrawTempoMark(int cursor, CDC* dc, const CScaleRatio& ratio, int x, int y);
    // The stave at the tagged position alone, centred in the rectangle, in
    // the dimmed colour.
    void DrawStavePreview(CDC* dc, const LRect& rect, ScorePos position, const CScaleRatio& ratio);

private:
    const ViewDrawOptions& options() const;
    void drawHeader(int cursor, CDC& dc, const CScaleRatio& ratio, int left, int right);
    void drawPageNumber(int cursor, CDC& dc, const CScaleRatio& ratio, int left, int right);
    void drawControllerBands(int cursor, CDC& dc, const CScaleRatio& ratio);
    // The Error Check's measure, under the stave's lines and objects, when
    // the cursor's stave is the one the check stopped at.
    void drawErrorHighlight(int cursor, CDC& dc, const CScaleRatio& ratio);
    // DrawStaffFrame once the stave's band is known.
    int drawStaffLines(int cursor, CDC& dc, const CScaleRatio& ratio, int type, int override,
                       int preview, int x, int y, const SRect& band);
    // The band of each stave of the system selected in a cursor (the page
    // between its neighbours' lines), read once for the system's drawing.
    struct StaveBands {
        SRect m_aBands[kMaxStaves];
        int m_nCount = 0;
    };
    StaveBands staveBands(int cursor);
    // Whether the records of stave `stave` of the bands' system can reach
    // into the clip of `dc`.
    static bool staveReachesClip(const StaveBands& bands, int stave, const CDC& dc,
                                 const CScaleRatio& ratio);
    // The width of the widest label of `length` characters, in the font.
    int widestLabel(int cursor, const CFont& font, CDC& dc, bool fullNames, std::size_t length);

    CScore& m_Score;
    CScoreRenderer& m_Staves;
};
