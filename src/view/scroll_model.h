#pragma once
// CScrollModel: the scroll position of a score view over a zoomed page that
// may be far larger than a 16-bit scroll bar can count. The scroll bars count
// scroll units of several pixels each, so that their range stays below 32767
// at any zoom; an offset inside the current unit keeps scrolling exact to the
// pixel. Drawing and hit testing add GetScrollOffsetExtra to a point after
// the usual conversion from client to view coordinates, for the pixels the
// units hide.
//
// Per axis, with cx the scaled document size and cw the client size:
//   unit      = min((cx + 2 cw old unit) / 32767 + 1, cx / cw + 2)
//   range n   = (cx + (unit - 1) cw) / unit          (what the bar counts)
//   remainder = (cx + (unit - 1) cw) - n unit         (pixels of the last unit)
//   limit     = max(n - cw, 0)                        (the bar's last position)
// so that the last position with the remainder as offset shows the document's
// far edge. The cap of the unit keeps it from growing without bound each
// time the extent is set again while the client is wider than 16383 pixels;
// ordinary sizes never reach it.
//
// Qt-free: the view moves its scroll bars to the positions this model gives.

#include "platform/rect.h"

// One axis of the model.
struct ScrollAxis {
    int m_nUnit = 1;   // pixels per scroll unit
    int m_nPos = 0;    // position in units, 0..limit
    int m_nOff = 0;    // pixels inside the unit; at the limit 0..remainder
    int m_nRange = 0;  // range n in units
    int m_nRem = 0;    // pixels of the last unit
    int m_nClient = 0; // client size in pixels
    int m_nPage = 20;  // page step in pixels
    int m_nLine = 10;  // line step in pixels

    // The last unit position, 0 when the document fits the client.
    int Limit() const;
    // Whether the axis scrolls at all (its scroll bar is enabled).
    bool Enabled() const { return Limit() > 0; }
    int PixelPos() const { return m_nPos * m_nUnit + m_nOff; }
    int OffsetExtra() const { return m_nPos * (m_nUnit - 1) + m_nOff; }
    int ScaledSize() const { return m_nRange * m_nUnit + m_nRem - m_nClient * (m_nUnit - 1); }
};

class CScrollModel
{
public:
    // The largest range a scroll bar counts.
    static constexpr int kMaxRange = 32767;

    // Sets the scaled document size and the client size. A zero width or
    // height sets zero sizes with the default page and line steps on both
    // axes. The positions are held to the new limits.
    void SetExtent(LSize scaled, LSize client);

    // Scrolls by (dx, dy): pixels, or units with `inUnits` (thumb tracking,
    // which drops the offset except at the limit, where it becomes the
    // remainder). An axis that does not scroll ignores its delta. Returns
    // whether a position changed, and puts the exact pixel distance moved
    // in `moved` when given.
    bool ScrollBy(int dx, int dy, bool inUnits, SPoint* moved = nullptr);
    // Scrolls so that the pixel position becomes (x, y), within the limits.
    bool ScrollToPixel(int x, int y, SPoint* moved = nullptr);

    // Puts `centre` (old scaled pixels) at the middle of the client after
    // the scaled size changed from `oldSize`, on each axis whose new size is
    // larger than the client; the other axes keep their positions.
    void Recentre(SPoint centre, LSize oldSize);

    SPoint PixelPos() const { return {m_X.PixelPos(), m_Y.PixelPos()}; }
    SPoint OffsetExtra() const { return {m_X.OffsetExtra(), m_Y.OffsetExtra()}; }
    LSize ScaledSize() const { return {m_X.ScaledSize(), m_Y.ScaledSize()}; }
    const ScrollAxis& X() const { return m_X; }
    const ScrollAxis& Y() const { return m_Y; }

private:
    ScrollAxis m_X;
    ScrollAxis m_Y;
};

// The unit rule of one axis; `oldUnit` is the unit the axis had.
int ScrollUnit(int scaled, int client, int oldUnit);
