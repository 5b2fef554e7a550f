/*
 * Keeps the scroll position of a scaled document on two independent axes. Each axis holds a
 * position in whole units of one or more pixels plus a pixel offset, so that a long document fits
 * a limited scroll range. SetExtent fixes unit, range and remainder first; the scrolling calls
 * then move the position and clamp it against them. After a zoom, Recentre must follow SetExtent,
 * because it reads the new size from the axis and takes the old one as an argument.
 */
#include "view/scroll_model.h"

#include <algorithm>
#include <cstdint>

namespace
{

constexpr int kMinPageStep = 20;
constexpr int kMinLineStep = 10;
// A page step leaves this much of the previous page on screen.
constexpr int kPageOverlap = 20;
constexpr int kLineFraction = 10;

// The range is chosen so that the end is reached to the pixel. Scaled 1000, client 300 and unit 3
// give span 1600, range 533 and remainder 1; the limit is 533 - 300 = 233, and 233 * 3 + 1 = 700 =
// 1000 - 300. The position isn't touched here, so SetExtent clamps afterwards.
void setAxis(ScrollAxis& axis, int scaled, int client)
{
    axis.m_nClient = client;
    axis.m_nUnit = ScrollUnit(scaled, client, axis.m_nUnit);
    const std::int64_t span = static_cast<std::int64_t>(scaled) +
                              static_cast<std::int64_t>(axis.m_nUnit - 1) * client;
    axis.m_nRange = static_cast<int>(span / axis.m_nUnit);
    axis.m_nRem = static_cast<int>(span - static_cast<std::int64_t>(axis.m_nRange) * axis.m_nUnit);
    // The minimums keep small windows scrolling: a client of 30 gives a page of 20 and a line of
    // 10.
    axis.m_nPage = std::max(client - kPageOverlap, kMinPageStep);
    axis.m_nLine = std::max(client / kLineFraction, kMinLineStep);
}

void clearAxis(ScrollAxis& axis, int client)
{
    axis = ScrollAxis{};
    axis.m_nClient = client;
}

// Holds the position to 0..limit, with the offset at most the remainder at
// the limit.
void clampAxis(ScrollAxis& axis)
{
    const int limit = axis.Limit();
    if (axis.m_nPos < 0) {
        axis.m_nPos = 0;
        axis.m_nOff = 0;
    }
    if (axis.m_nPos > limit || (axis.m_nPos == limit && axis.m_nOff > axis.m_nRem)) {
        axis.m_nPos = limit;
        axis.m_nOff = limit > 0 ? axis.m_nRem : 0;
    }
}

bool scrollAxisInUnits(ScrollAxis& axis, int delta)
{
    const int limit = axis.Limit();
    const int pos = std::clamp(axis.m_nPos + delta, 0, limit);
    // Unit steps drop the pixel offset, except at the limit, where the remainder is needed to
    // reach the true end. Even a delta of 0 can therefore change the position.
    const int off = pos == limit && limit > 0 ? axis.m_nRem : 0;
    if (pos == axis.m_nPos && off == axis.m_nOff)
        return false;
    axis.m_nPos = pos;
    axis.m_nOff = off;
    return true;
}

bool scrollAxisInPixels(ScrollAxis& axis, int delta)
{
    const int before = axis.PixelPos();
    // Whole units carried into the position by floor division: a negative
    // offset borrows a unit.
    const std::int64_t off = static_cast<std::int64_t>(axis.m_nOff) + delta;
    // With unit 3, offset 1 and delta -5, off is -4: the division gives carry -1 and rest -1,
    // corrected to -2 and 2, and -2 * 3 + 2 = -4.
    std::int64_t carry = off / axis.m_nUnit;
    std::int64_t rest = off % axis.m_nUnit;
    if (rest < 0) {
        rest += axis.m_nUnit;
        --carry;
    }
    // One step beyond either end is let through so that clampAxis sees the overrun and resets the
    // offset too; the bound also keeps the value within int.
    const std::int64_t pos = std::clamp<std::int64_t>(axis.m_nPos + carry, -1, axis.Limit() + 1);
    axis.m_nPos = static_cast<int>(pos);
    axis.m_nOff = static_cast<int>(rest);
    clampAxis(axis);
    return axis.PixelPos() != before;
}

// Scales the centre from the old size to the new, rounding halves away from zero, then steps back
// half a window. Centre 100, sizes 200 to 500 and client 80 give 250 - 40 = 210. Without an old
// size the centre is used unscaled.
int centredPosition(int centre, int newSize, int oldSize, int client)
{
    if (oldSize <= 0)
        return centre - client / 2;
    const std::int64_t product = static_cast<std::int64_t>(centre) * newSize;
    const std::int64_t half = oldSize / 2;
    const std::int64_t scaled = product >= 0 ? (product + half) / oldSize : (product - half) / oldSize;
    return static_cast<int>(scaled) - client / 2;
}

void recentreAxis(ScrollAxis& axis, int centre, int oldSize)
{
    const int size = axis.ScaledSize();
    // A document that fits the window has nothing to centre, so its position is left alone.
    if (size <= axis.m_nClient)
        return;
    const int pixel = std::max(centredPosition(centre, size, oldSize, axis.m_nClient), 0);
    axis.m_nPos = pixel / axis.m_nUnit;
    axis.m_nOff = pixel % axis.m_nUnit;
    clampAxis(axis);
}

} // namespace

// The largest position in units, 0 when the range fits the client.
int ScrollAxis::Limit() const
{
    return std::max(m_nRange - m_nClient, 0);
}

int ScrollUnit(int scaled, int client, int oldUnit)
{
    const std::int64_t unit =
        (static_cast<std::int64_t>(scaled) + 2LL * client * oldUnit) / CScrollModel::kMaxRange + 1;
    if (client <= 0)
        return static_cast<int>(std::max<std::int64_t>(unit, 1));
    // The cap also bounds the effect of the old unit fed into the estimate: scaled 1000 and client
    // 300 allow at most 5.
    const std::int64_t cap = scaled / client + 2;
    return static_cast<int>(std::clamp<std::int64_t>(unit, 1, cap));
}

void CScrollModel::SetExtent(LSize scaled, LSize client)
{
    // One empty dimension clears both axes, positions included; only the client sizes are kept.
    if (scaled.cx <= 0 || scaled.cy <= 0) {
        clearAxis(m_X, client.cx);
        clearAxis(m_Y, client.cy);
        return;
    }
    setAxis(m_X, scaled.cx, client.cx);
    setAxis(m_Y, scaled.cy, client.cy);
    clampAxis(m_X);
    clampAxis(m_Y);
}

// `moved` receives the pixels actually travelled after clamping, which can be less than asked for;
// an axis that isn't enabled stays put.
bool CScrollModel::ScrollBy(int dx, int dy, bool inUnits, SPoint* moved)
{
    const SPoint before = PixelPos();
    bool changed = false;
    if (m_X.Enabled())
        changed |= inUnits ? scrollAxisInUnits(m_X, dx) : scrollAxisInPixels(m_X, dx);
    if (m_Y.Enabled())
        changed |= inUnits ? scrollAxisInUnits(m_Y, dy) : scrollAxisInPixels(m_Y, dy);
    if (moved != nullptr) {
        const SPoint after = PixelPos();
        *moved = {after.x - before.x, after.y - before.y};
    }
    return changed;
}

bool CScrollModel::ScrollToPixel(int x, int y, SPoint* moved)
{
    const SPoint pixel = PixelPos();
    return ScrollBy(x - pixel.x, y - pixel.y, false, moved);
}

// `centre` is in pixels of the old size.
void CScrollModel::Recentre(SPoint centre, LSize oldSize)
{
    recentreAxis(m_X, centre.x, oldSize.cx);
    recentreAxis(m_Y, centre.y, oldSize.cy);
}
