#pragma once
// CPainterDC: the device context over QPainter, on any paint device: an
// image, a widget, a printer or a PDF writer. A QGuiApplication must exist.
//
// Fonts are realised when selected: the music font's face
// (MusicFontFaceName) draws and measures the legacy characters through the
// glyphs of music_font.h, loaded from MusicFontPath() once; any other face
// goes to fontconfig, which gives the metric-compatible Liberation faces for
// the common office fonts. Glyphs are drawn unhinted, so that their ink lies
// where the font's outlines put it at every size and on every device.
// Inversions (PatBlt) work on raster devices only.

#include "platform/device_context.h"

#include <cstdint>
#include <memory>
#include <span>

class QImage;
class QPaintDevice;
class QPainter;
class QPoint;
class QPointF;
class QRect;

class CPainterDC : public CDC
{
public:
    // Draws on the device; `printing` for a printer or a PDF writer. The
    // device must outlive the context.
    explicit CPainterDC(QPaintDevice& device, bool printing = false);
    // A context over a new white image of the size at `dpi` dots per inch;
    // null when the image cannot be made.
    static std::unique_ptr<CPainterDC> CreateImageDC(int width, int height, int dpi);
    // A context of the size at `dpi` for measuring and hit-testing, whose
    // pixels nobody reads: its image is neither cleared nor mapped ahead,
    // so making one costs no page faults however large the window; null
    // when the image cannot be made.
    static std::unique_ptr<CPainterDC> CreateMeasuringDC(int width, int height, int dpi);
    // A context over a copy of `image` (its pixels kept); null for a null
    // image.
    static std::unique_ptr<CPainterDC> CreateImageDC(const QImage& image);
    ~CPainterDC() override;
    CPainterDC(const CPainterDC&) = delete;
    CPainterDC& operator=(const CPainterDC&) = delete;

    // Whether painting began on the device.
    bool IsValid() const;
    // The image drawn on, for a context over an image; null otherwise.
    const QImage* Image() const { return m_pImage; }

    const CFont* SelectObject(const CFont* font) override;
    const CPen* SelectObject(const CPen* pen) override;
    const CBrush* SelectObject(const CBrush* brush) override;
    const CFont* GetCurrentFont() const override { return m_pFont; }

    COLORREF SetTextColor(COLORREF colour) override;
    COLORREF GetTextColor() const override { return m_crText; }
    COLORREF SetBkColor(COLORREF colour) override;
    COLORREF GetBkColor() const override { return m_crBackground; }
    int SetBkMode(int mode) override;
    int GetBkMode() const override { return m_nBkMode; }
    unsigned SetTextAlign(unsigned align) override;
    unsigned GetTextAlign() const override { return m_nTextAlign; }

    bool TextOut(int x, int y, std::string_view text) override;
    bool ExtTextOut(int x, int y, unsigned options, const LRect* clip,
                    std::string_view text) override;
    LSize GetTextExtent(std::string_view text) const override;
    bool GetTextMetrics(TextMetrics& metrics) const override;
    bool GetGlyphMetrics(unsigned char character, platform::GlyphMetrics& metrics) const override;

    SPoint MoveTo(int x, int y) override;
    bool LineTo(int x, int y) override;
    bool PolyBezier(std::span<const SPoint> points) override;
    bool Polygon(std::span<const SPoint> points) override;
    bool Rectangle(const LRect& rect) override;
    void FillSolidRect(const LRect& rect, COLORREF colour) override;
    void FillSolidRects(std::span<const LRect> rects, COLORREF colour) override;
    bool PatBlt(const LRect& rect, std::uint32_t rop) override;
    bool BitBlt(int x, int y, int width, int height, const CDC& source, int sourceX, int sourceY,
                std::uint32_t rop) override;
    bool BitBltRows(int x, int y, int width, const CDC& source, int sourceX,
                    std::span<const int> sourceRows) override;
    bool SetDIBitsToDevice(int x, int y, int width, int height, int sourceX, int sourceY,
                           const DibPixels& bitmap) override;
    bool StretchDIBits(const LRect& destination, const LRect& source, const DibPixels& bitmap,
                       std::uint32_t rop) override;

    bool RectVisible(const LRect& rect) const override;
    LRect GetClipBox() const override;
    void IntersectClipRect(const LRect& rect) override;
    void SelectClipRect(const LRect& rect) override;
    SPoint SetViewportOrg(int x, int y) override;
    SPoint LPtoDP(SPoint point) const override;
    SPoint DPtoLP(SPoint point) const override;
    bool IsPrinting() const override { return m_bPrinting; }
    bool IsRaster() const override;
    int GetDeviceCaps(int index) const override;
    std::unique_ptr<CDC> CreateCompatibleDC(int width, int height) const override;

protected:
    // Ends painting, so that a printer or PDF writer finishes its output;
    // nothing can be drawn afterwards.
    bool EndPainting();

private:
    struct RealisedFont;
    struct PreparedCharacter;
    struct KeptFonts;

    explicit CPainterDC(std::unique_ptr<QImage> image);

    // The selected font as Qt draws it, realised on first use.
    const RealisedFont& realised() const;
    // A font as Qt draws it, made from its description.
    static std::shared_ptr<const RealisedFont> realise(const LogFont& description);
    // A legacy character of the music font at the realised size; null when
    // the table or the font has no glyph for it.
    PreparedCharacter* prepared(unsigned char character) const;
    // The device rectangle of a logical one.
    QRect device(const LRect& rect) const;
    QPoint device(int x, int y) const;
    // The clip in device pixels: the device's area, narrowed by every
    // IntersectClipRect since the last SelectClipRect.
    QRect clipBox() const;
    // The clip box in device pixels, right and bottom excluded; kept for a
    // device whose size stays, as every record drawn asks for it.
    LRect deviceClip() const;
    void keepClip();
    // Whether any glyph of a text of that many characters at the baseline,
    // in the font, can lie inside the clip.
    bool textReachesClip(const RealisedFont& font, QPointF baseline,
                         std::size_t characters) const;
    void applyPen();
    void applyBrush();
    bool drawText(int x, int y, const LRect* clip, std::string_view text);
    // The image in memory the painter writes one to one (ImageRows).
    struct ImageRows;
    // False where the painter draws elsewhere (a printer, a PDF writer) or
    // otherwise (scaled, blended, into an image shared with a copy).
    bool imageRows(ImageRows& rows) const;
    // Copies the pixels of `source` from `from` on over `target` (device
    // pixels) row by row in memory, where the painter draws into an image
    // in memory and would put the same pixels there (BitBlt); false, and
    // nothing drawn, elsewhere. With `sourceRows`, row i of `target` takes
    // the source's row `sourceRows[i]` (counted from `from`'s row) rather
    // than the one below the last.
    bool copyRows(const QRect& target, const QImage& source, const QPoint& from,
                  std::span<const int> sourceRows = {});
    // Writes the colour over the pixels of the rectangles (logical) within
    // the clip, where the painter draws into an image in memory and would
    // write the same pixels; false, and nothing drawn, elsewhere.
    bool fillRows(std::span<const LRect> rects, COLORREF colour);
    // Draws a text of a text font from the glyph runs it was shaped into
    // before, in the pen's colour; false, drawing nothing, where only the
    // painter can draw it as it would.
    bool drawShapedText(const RealisedFont& font, QPointF baseline, std::string_view text);
    bool drawMusicText(QPointF baseline, std::string_view text);

    std::unique_ptr<QImage> m_pOwnedImage;
    QPaintDevice* m_pDevice;
    // The device's size when it cannot change while painted (a window, an
    // image, a pixmap); -1 for a printer or PDF writer.
    int m_nFixedWidth = -1;
    int m_nFixedHeight = -1;
    QImage* m_pImage = nullptr;
    std::unique_ptr<QPainter> m_pPainter;
    bool m_bPrinting;

    CFont m_StockFont;
    const CPen m_StockPen;
    const CBrush m_StockBrush;
    const CFont* m_pFont;
    const CPen* m_pPen;
    const CBrush* m_pBrush;
    COLORREF m_crText = 0;
    COLORREF m_crBackground = RGB(255, 255, 255);
    int m_nBkMode = OPAQUE;
    unsigned m_nTextAlign = TA_LEFT | TA_TOP;
    SPoint m_ptCurrent{0, 0};
    SPoint m_ptViewport{0, 0};
    std::unique_ptr<QRect> m_pClip;
    LRect m_rcKeptClip;

    // The selected font's realisation, kept by the font's serial; the
    // realisations themselves are kept across contexts (KeptFonts).
    mutable std::uint64_t m_nRealisedSerial = 0;
    mutable std::shared_ptr<const RealisedFont> m_pRealised;
};
