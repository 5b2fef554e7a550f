/*
 * Wraps another device context and passes every call on to it, so the picture comes out as the
 * inner context draws it, while the painting calls also leave an entry in a log. Pens, fonts,
 * colours, clipping and the viewport origin live in the inner context alone; the wrapper keeps
 * only the log. An entry is written before the call is forwarded, so it stands even when the inner
 * call fails or is clipped away. Tests paint through the wrapper, then read the log by name or by
 * position.
 */
#pragma once
// A device context that draws through another and writes down each call
// that paints: fills, copies, lines, texts and the memory surfaces it makes,
// so that a test sees which way a paint went.

#include "platform/device_context.h"

#include <string>
#include <vector>

class CRecordingDC : public CDC
{
public:
    // The inner context is borrowed, not owned, and must outlive this object.
    explicit CRecordingDC(CDC& inner) : m_Inner(inner) {}

    // Coordinates are logical, as the caller gave them, before the viewport origin is applied. The
    // rectangle stays all zero for curves and polygons, and the colour means something only for
    // "fill"; other entries leave it 0.
    struct Call {
        std::string name;
        LRect rect{};
        COLORREF colour = 0;
    };
    // Mutable because CreateCompatibleDC is const and yet must add its entry.
    mutable std::vector<Call> m_aCalls;

    // Names are compared exactly, so a misspelt one counts 0 and would satisfy a test that expects
    // no such call.
    int Count(const std::string& name) const
    {
        int count = 0;
        for (const Call& call : m_aCalls)
            count += call.name == name ? 1 : 0;
        return count;
    }
    void Clear() { m_aCalls.clear(); }

    const CFont* SelectObject(const CFont* font) override { return m_Inner.SelectObject(font); }
    const CPen* SelectObject(const CPen* pen) override { return m_Inner.SelectObject(pen); }
    const CBrush* SelectObject(const CBrush* brush) override { return m_Inner.SelectObject(brush); }
    const CFont* GetCurrentFont() const override { return m_Inner.GetCurrentFont(); }
    COLORREF SetTextColor(COLORREF colour) override { return m_Inner.SetTextColor(colour); }
    COLORREF GetTextColor() const override { return m_Inner.GetTextColor(); }
    COLORREF SetBkColor(COLORREF colour) override { return m_Inner.SetBkColor(colour); }
    COLORREF GetBkColor() const override { return m_Inner.GetBkColor(); }
    int SetBkMode(int mode) override { return m_Inner.SetBkMode(mode); }
    int GetBkMode() const override { return m_Inner.GetBkMode(); }
    unsigned SetTextAlign(unsigned align) override { return m_Inner.SetTextAlign(align); }
    unsigned GetTextAlign() const override { return m_Inner.GetTextAlign(); }
    bool TextOut(int x, int y, std::string_view text) override
    {
        // Only the reference point is known here, so the rectangle has no extent: left equals
        // right and top equals bottom.
        m_aCalls.push_back({"text", {x, y, x, y}});
        return m_Inner.TextOut(x, y, text);
    }
    bool ExtTextOut(int x, int y, unsigned options, const LRect* clip, std::string_view text) override
    {
        // Logged under the same name as TextOut, so a count of "text" covers both; the options and
        // the clip rectangle are not kept.
        m_aCalls.push_back({"text", {x, y, x, y}});
        return m_Inner.ExtTextOut(x, y, options, clip, text);
    }
    LSize GetTextExtent(std::string_view text) const override { return m_Inner.GetTextExtent(text); }
    bool GetTextMetrics(TextMetrics& metrics) const override { return m_Inner.GetTextMetrics(metrics); }
    bool GetGlyphMetrics(unsigned char character, platform::GlyphMetrics& metrics) const override
    {
        return m_Inner.GetGlyphMetrics(character, metrics);
    }
    // Moving the pen position paints nothing, so it leaves no entry.
    SPoint MoveTo(int x, int y) override { return m_Inner.MoveTo(x, y); }
    bool LineTo(int x, int y) override
    {
        m_aCalls.push_back({"line", {x, y, x, y}});
        return m_Inner.LineTo(x, y);
    }
    bool PolyBezier(std::span<const SPoint> points) override
    {
        m_aCalls.push_back({"curve"});
        return m_Inner.PolyBezier(points);
    }
    bool Polygon(std::span<const SPoint> points) override
    {
        m_aCalls.push_back({"polygon"});
        return m_Inner.Polygon(points);
    }
    bool Rectangle(const LRect& rect) override
    {
        m_aCalls.push_back({"rectangle", rect});
        return m_Inner.Rectangle(rect);
    }
    void FillSolidRect(const LRect& rect, COLORREF colour) override
    {
        m_aCalls.push_back({"fill", rect, colour});
        m_Inner.FillSolidRect(rect, colour);
    }
    bool PatBlt(const LRect& rect, std::uint32_t rop) override
    {
        m_aCalls.push_back({"patblt", rect});
        return m_Inner.PatBlt(rect, rop);
    }
    bool BitBlt(int x, int y, int width, int height, const CDC& source, int sourceX, int sourceY,
                std::uint32_t rop) override
    {
        // Width and height become right and bottom edges: a copy to 137, 211 of 1154 by 766 is
        // logged as {137, 211, 1291, 977}. The source position and the raster operation are not
        // kept.
        m_aCalls.push_back({"bitblt", {x, y, x + width, y + height}});
        return m_Inner.BitBlt(x, y, width, height, source, sourceX, sourceY, rop);
    }
    bool SetDIBitsToDevice(int x, int y, int width, int height, int sourceX, int sourceY,
                           const DibPixels& bitmap) override
    {
        m_aCalls.push_back({"dib", {x, y, x + width, y + height}});
        return m_Inner.SetDIBitsToDevice(x, y, width, height, sourceX, sourceY, bitmap);
    }
    bool StretchDIBits(const LRect& destination, const LRect& source, const DibPixels& bitmap,
                       std::uint32_t rop) override
    {
        // Only the destination is logged; the source rectangle goes to the inner context alone.
        m_aCalls.push_back({"stretch", destination});
        return m_Inner.StretchDIBits(destination, source, bitmap, rop);
    }
    bool RectVisible(const LRect& rect) const override
    {
        // The box is widened on all four sides by this object's own ink reach, so that a sign
        // whose ink spills past its box is still drawn. With a reach of 5, {10, 20, 30, 40} is
        // asked as {5, 15, 35, 45}.
        return m_Inner.RectVisible({rect.left - InkReach(), rect.top - InkReach(),
                                    rect.right + InkReach(), rect.bottom + InkReach()});
    }
    LRect GetClipBox() const override { return m_Inner.GetClipBox(); }
    void IntersectClipRect(const LRect& rect) override { m_Inner.IntersectClipRect(rect); }
    void SelectClipRect(const LRect& rect) override { m_Inner.SelectClipRect(rect); }
    SPoint SetViewportOrg(int x, int y) override { return m_Inner.SetViewportOrg(x, y); }
    SPoint LPtoDP(SPoint point) const override { return m_Inner.LPtoDP(point); }
    SPoint DPtoLP(SPoint point) const override { return m_Inner.DPtoLP(point); }
    bool IsPrinting() const override { return m_Inner.IsPrinting(); }
    bool IsRaster() const override { return m_Inner.IsRaster(); }
    int GetDeviceCaps(int index) const override { return m_Inner.GetDeviceCaps(index); }
    std::unique_ptr<CDC> CreateCompatibleDC(int width, int height) const override
    {
        // The surface comes from the inner context and is not wrapped: what is drawn on it leaves
        // no entries here, and only its creation and the "bitblt" that copies it back show up.
        // That is how a test tells a paint through the surface from a direct one.
        m_aCalls.push_back({"surface", {0, 0, width, height}});
        return m_Inner.CreateCompatibleDC(width, height);
    }

private:
    CDC& m_Inner;
};
