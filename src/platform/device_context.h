#pragma once
// CDC: the device context that every drawing routine draws through: the
// screen, a printer, a PDF file or an image in memory. This header is free of
// Qt, so that the geometry kernel and the score store can draw; the one
// implementation over QPainter is CPainterDC (painter_dc.h).
//
// Coordinates are logical units: device pixels moved by the viewport origin.
// Fonts, pens and brushes are descriptions made by the caller and selected
// into the context; SelectObject answers the object it replaces, which the
// caller selects again to restore the context (CSelectObject does so on every
// way out). A selected object must outlive its selection. Texts are
// single-byte Windows-1252, as records hold them; with the music font
// selected each byte names a character of the legacy music font
// (music_font.h).

#include "platform/music_font_map.h"
#include "platform/rect.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// A colour 0x00BBGGRR.
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int red, int green, int blue)
{
    return static_cast<COLORREF>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c)
{
    return static_cast<int>(c >> 8 & 0xFF);
}
constexpr int GetBValue(COLORREF c)
{
    return static_cast<int>(c >> 16 & 0xFF);
}

// Text alignment: one horizontal and one vertical choice, or'ed.
inline constexpr unsigned TA_LEFT = 0;
inline constexpr unsigned TA_RIGHT = 2;
inline constexpr unsigned TA_CENTER = 6;
inline constexpr unsigned TA_TOP = 0;
inline constexpr unsigned TA_BOTTOM = 8;
inline constexpr unsigned TA_BASELINE = 24;
inline constexpr unsigned kTextAlignHorizontal = 6;
inline constexpr unsigned kTextAlignVertical = 24;

// Background modes of text output.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Text output options.
inline constexpr unsigned ETO_CLIPPED = 4;

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;

// Raster operations of PatBlt, BitBlt and the bitmap drawing.
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;
inline constexpr std::uint32_t SRCAND = 0x008800C6;
inline constexpr std::uint32_t PATINVERT = 0x005A0049;
inline constexpr std::uint32_t DSTINVERT = 0x00550009;

// Device capabilities.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// The weight of a bold font.
inline constexpr int FW_BOLD = 700;

// The description of a font: the height in logical units (negative: the
// character height, the em; positive: the cell height; 0: a default size),
// the average character width (0: the face's own, else the characters are
// stretched or narrowed to it), the weight (0 the default, 700 bold),
// italic, and the face name of at most 31 characters.
struct LogFont {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfWeight = 0;
    bool lfItalic = false;
    bool lfUnderline = false;
    std::string lfFaceName;

    bool operator==(const LogFont&) const = default;
};

class CDC;

// A device-independent bitmap in memory, as page images keep it: `height`
// rows of `stride` bytes, the bottom row first. 1-, 4- and 8-bit pixels are
// indices into `palette` (packed from the most significant bit), 24-bit
// pixels are blue, green, red. The palette holds `paletteSize` entries of
// four bytes: blue, green, red, unused.
struct DibPixels {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::int64_t stride = 0;
    const std::uint8_t* bits = nullptr;
    const std::uint8_t* palette = nullptr;
    int paletteSize = 0;
};

// A font made for drawing. Each created font has a serial number of its own,
// so that a measurement kept for one font is never taken for another.
class CFont
{
public:
    static constexpr int kMaxFaceName = 31;
    // The largest height a font is made at; larger ones are refused.
    static constexpr int kMaxHeight = 16384;

    // Makes the font from the description; false (and no font) when the face
    // name is empty or the height is beyond kMaxHeight.
    bool CreateFontIndirect(const LogFont& description);
    // The same with the height given in tenths of a point, converted at the
    // vertical resolution of `dc` (72 points to the inch).
    bool CreatePointFontIndirect(const LogFont& description, const CDC& dc);
    bool IsCreated() const { return m_nSerial != 0; }
    const LogFont& Description() const { return m_Description; }
    std::uint64_t Serial() const { return m_nSerial; }

private:
    LogFont m_Description;
    std::uint64_t m_nSerial = 0;
};

// A pen: style, width in logical units (0 draws one pixel wide), colour.
struct CPen {
    int m_nStyle = PS_SOLID;
    int m_nWidth = 0;
    COLORREF m_crColour = 0;
};

// A solid brush of one colour; a null brush fills nothing.
struct CBrush {
    COLORREF m_crColour = RGB(255, 255, 255);
    bool m_bNull = false;
};

// The metrics of the selected font, in logical units.
struct TextMetrics {
    int tmHeight = 0; // ascent + descent
    int tmAscent = 0;
    int tmDescent = 0;
    int tmAveCharWidth = 0;
};

class CDC
{
public:
    virtual ~CDC() = default;

    // ---- Selected objects -------------------------------------------------------
    // Each answers the object it replaces; a null argument changes nothing and
    // answers the current one.
    virtual const CFont* SelectObject(const CFont* font) = 0;
    virtual const CPen* SelectObject(const CPen* pen) = 0;
    virtual const CBrush* SelectObject(const CBrush* brush) = 0;
    virtual const CFont* GetCurrentFont() const = 0;

    // ---- Text attributes ----------------------------------------------------------
    // Each setter answers the previous value.
    virtual COLORREF SetTextColor(COLORREF colour) = 0;
    virtual COLORREF GetTextColor() const = 0;
    virtual COLORREF SetBkColor(COLORREF colour) = 0;
    virtual COLORREF GetBkColor() const = 0;
    virtual int SetBkMode(int mode) = 0;
    virtual int GetBkMode() const = 0;
    virtual unsigned SetTextAlign(unsigned align) = 0;
    virtual unsigned GetTextAlign() const = 0;

    // ---- Text ---------------------------------------------------------------------
    // Draws the text at the reference point that the alignment names, in the
    // text colour; an opaque background fills the text's cell first. False
    // when nothing could be drawn.
    virtual bool TextOut(int x, int y, std::string_view text) = 0;
    // The same; with ETO_CLIPPED nothing is drawn outside `clip`.
    virtual bool ExtTextOut(int x, int y, unsigned options, const LRect* clip,
                            std::string_view text) = 0;
    // Width of the text's advances and height of the font's cell.
    virtual LSize GetTextExtent(std::string_view text) const = 0;
    virtual bool GetTextMetrics(TextMetrics& metrics) const = 0;
    // The black box of one character of the selected font and where it sits:
    // left of the box from the pen, top of the box above the baseline, and
    // the advance. False when the font has no such character.
    virtual bool GetGlyphMetrics(unsigned char character, platform::GlyphMetrics& metrics) const = 0;

    // ---- Lines and areas ----------------------------------------------------------
    // The current position; MoveTo answers the previous one.
    virtual SPoint MoveTo(int x, int y) = 0;
    // A line in the selected pen from the current position to the point,
    // which becomes the current position.
    virtual bool LineTo(int x, int y) = 0;
    // Cubic Bézier curves: a start point, then three points per curve.
    virtual bool PolyBezier(std::span<const SPoint> points) = 0;
    // A closed polygon outlined with the pen and filled with the brush.
    virtual bool Polygon(std::span<const SPoint> points) = 0;
    // The area [left, right) x [top, bottom) filled with the brush and
    // outlined with the pen inside that area.
    virtual bool Rectangle(const LRect& rect) = 0;
    virtual void FillSolidRect(const LRect& rect, COLORREF colour) = 0;
    // Many areas in one colour, as one FillSolidRect each unless the device
    // can do better in one call.
    virtual void FillSolidRects(std::span<const LRect> rects, COLORREF colour);
    // DSTINVERT inverts the area, PATINVERT exclusive-ors it with the brush's
    // colour. Only a raster device inverts; others answer false.
    virtual bool PatBlt(const LRect& rect, std::uint32_t rop) = 0;
    // Copies pixels (SRCCOPY) from a context over an image in memory.
    virtual bool BitBlt(int x, int y, int width, int height, const CDC& source, int sourceX,
                        int sourceY, std::uint32_t rop) = 0;
    // Copies pixels (SRCCOPY) from a context over an image in memory, a row
    // at a time: row i from (x, y) on takes `width` pixels of the source's
    // row `sourceRows[i]` from `sourceX`. A stretched picture whose rows
    // repeat is drawn so from its distinct rows alone.
    virtual bool BitBltRows(int x, int y, int width, const CDC& source, int sourceX,
                            std::span<const int> sourceRows);
    // Copies the bitmap's width x height pixels whose top-left is (sourceX,
    // sourceY), counted from the bitmap's top row, one to one to (x, y);
    // what lies outside the bitmap is left out. False when nothing could be
    // drawn (an unknown bit count, nothing inside the bitmap).
    virtual bool SetDIBitsToDevice(int x, int y, int width, int height, int sourceX, int sourceY,
                                   const DibPixels& bitmap) = 0;
    // Stretches the bitmap's rectangle `source` (rows counted from the top)
    // over `destination`, nearest pixel by nearest pixel. SRCCOPY paints the
    // pixels; SRCAND ands them into the device's, so that white leaves the
    // device as it was (raster devices only). The part of `source` outside
    // the bitmap is left out, with its share of `destination`.
    virtual bool StretchDIBits(const LRect& destination, const LRect& source,
                               const DibPixels& bitmap, std::uint32_t rop) = 0;

    // ---- Clip, origin and device ------------------------------------------------
    // Whether any part of the rectangle, widened by InkReach, lies inside the
    // clip area.
    virtual bool RectVisible(const LRect& rect) const = 0;
    // How far, in device pixels, the ink drawn for a rectangle RectVisible
    // is asked about may reach past it (a glyph's tail past its record's
    // box): a repaint of part of a window then draws what lies that near,
    // so that nothing reaching in from outside is cut. 0 unless such a
    // repaint sets it (CInkReachScope).
    void SetInkReach(int pixels) { m_nInkReach = pixels; }
    int InkReach() const { return m_nInkReach; }
    // The smallest rectangle around the clip area, in logical units: the
    // device's area narrowed by every IntersectClipRect.
    virtual LRect GetClipBox() const = 0;
    virtual void IntersectClipRect(const LRect& rect) = 0;
    // Replaces the clip area by the rectangle (logical units), within the
    // device's area.
    virtual void SelectClipRect(const LRect& rect) = 0;
    // The logical point that lands on device pixel (0, 0) is -origin; answers
    // the previous origin.
    virtual SPoint SetViewportOrg(int x, int y) = 0;
    virtual SPoint LPtoDP(SPoint point) const = 0;
    virtual SPoint DPtoLP(SPoint point) const = 0;
    // Whether the context draws on a printer or into a PDF file.
    virtual bool IsPrinting() const = 0;
    // Whether pixels can be read and inverted (an image or a window).
    virtual bool IsRaster() const = 0;
    virtual int GetDeviceCaps(int index) const = 0;
    // A context over a new image in memory of the size, at this context's
    // resolution, white; null when it cannot be made.
    virtual std::unique_ptr<CDC> CreateCompatibleDC(int width, int height) const = 0;

private:
    int m_nInkReach = 0;
};

// The resolution at which sizes in points become logical units on `dc`: its
// own, but the screen's (96) on a printer or in a PDF file, whose drawing's
// ratio already scales every size to the device.
int PointSizeDpi(const CDC& dc);

// Narrows the clip to a rectangle for the life of the scope and puts the
// clip that was there back. The viewport origin must not change meanwhile.
class CClipScope
{
public:
    CClipScope(CDC& dc, const LRect& rect) : m_dc(dc), m_rcSaved(dc.GetClipBox())
    {
        dc.IntersectClipRect(rect);
    }
    ~CClipScope() { m_dc.SelectClipRect(m_rcSaved); }
    CClipScope(const CClipScope&) = delete;
    CClipScope& operator=(const CClipScope&) = delete;

private:
    CDC& m_dc;
    LRect m_rcSaved;
};

// Sets the ink reach of `dc` for the life of the scope and puts the one
// that was there back.
class CInkReachScope
{
public:
    CInkReachScope(CDC& dc, int pixels) : m_dc(dc), m_nSaved(dc.InkReach())
    {
        dc.SetInkReach(pixels);
    }
    ~CInkReachScope() { m_dc.SetInkReach(m_nSaved); }
    CInkReachScope(const CInkReachScope&) = delete;
    CInkReachScope& operator=(const CInkReachScope&) = delete;

private:
    CDC& m_dc;
    int m_nSaved;
};

// Selects an object for the life of the scope and puts the previous one back.
template <class Object> class CSelectObject
{
public:
    CSelectObject(CDC& dc, const Object* object) : m_dc(dc), m_pPrevious(dc.SelectObject(object)) {}
    ~CSelectObject() { m_dc.SelectObject(m_pPrevious); }
    CSelectObject(const CSelectObject&) = delete;
    CSelectObject& operator=(const CSelectObject&) = delete;

private:
    CDC& m_dc;
    const Object* m_pPrevious;
};
