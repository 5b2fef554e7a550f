#pragma once
// Inside the store: what the pedal and line-symbol groups share about their
// records and the clipboard data they are pasted from.

#include "store/lrect.h"
#include "store/obj_cursor.h"
#include "store/records/record_view.h"
#include "store/stave_block.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Fields of a group's start and of its "^" parts.
inline constexpr int kStartIdAt = 16;
inline constexpr int kStartCountAt = 18;
inline constexpr int kPartDistanceAt = 8;
inline constexpr int kPartIdAt = 10;
inline constexpr int kPartIndexAt = 12;

// A line or pedal narrower than this is refused.
inline constexpr int kMinLineWidth = 5;

inline bool IsWideEnough(const LRect& rect)
{
    return !rect.IsEmpty() && rect.Width() >= kMinLineWidth;
}

// The empty rectangle at a point.
inline LRect PointRect(int x, int y)
{
    return {x, y, x, y};
}

// The box of a serialised start (bytes 8..15) with its left raised to 0 and
// its right lowered to the stave's width, still stave-relative.
inline LRect ClampedStartBox(const std::uint8_t* start, int staveWidth)
{
    LRect box = ToLRect(LineGroupStartView(start).m_Header.m_rcBox);
    box.left = std::max(box.left, 0);
    box.right = std::min(box.right, staveWidth);
    return box;
}

// The width of the stave a cursor stands on, 0 without one.
inline int StaveWidthOf(const CObjCursor& cursor)
{
    std::uint8_t* stave = cursor.GetStave();
    if (stave == nullptr)
        return 0;
    const SRect& rc = StaveHeaderOf(stave)->m_rcStaff;
    return rc.right - rc.left;
}
