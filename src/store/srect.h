#pragma once
// SRect: a rectangle of four signed 16-bit values, as records store it.
//
// A rectangle is empty when left >= right or top >= bottom. The value that
// starts a union is kEmptyUnionSRect (left = top = 32767, right = bottom =
// -32768).

#include "platform/rect.h"

#include <cstdint>

#pragma pack(push, 1)
struct SRect {
    std::int16_t left;
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;

    // Whether the point lies inside or on the edge.
    bool Contains(int x, int y) const
    {
        return left <= x && x <= right && top <= y && y <= bottom;
    }
};
#pragma pack(pop)
static_assert(sizeof(SRect) == 8);

inline constexpr SRect kEmptyUnionSRect{32767, 32767, -32768, -32768};

void SetSRect(SRect& r, int left, int top, int right, int bottom);
void OffsetSRect(SRect& r, int dx, int dy);
bool IsSRectEmpty(const SRect& r);
bool PtInSRect(const SRect& r, SPoint point);
bool InRange(int x, int lo, int hi);
bool SpansOverlap(int a1, int a2, int b1, int b2);
bool SRectsTouch(const SRect& a, const SRect& b);
bool SRectsOverlapX(const SRect& a, const SRect& b);
// These three leave `out` unchanged and return false when an input is empty.
bool IntersectSRect(SRect& out, const SRect& a, const SRect& b);
bool UnionSRect(SRect& out, const SRect& a, const SRect& b);
bool ClipSRectToPage(SRect& out, const SRect& r);
bool InflateSRectClipped(SRect& r, int dx, int dy);
bool CentreSRectIn(const SRect& outer, SRect& inner);
