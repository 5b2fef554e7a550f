#pragma once
// ControllerPoint: one point of the tempo controller, as the score context's
// controller block and the score file store it, ten bytes little-endian:
//
//   offset size field
//   0      2    nMeasure, signed: the measure the point belongs to
//   2      4    dX, unsigned: offset from the measure's start, in the song's
//               ticks (a barline's measure length and a chord's offset)
//   6      2    nValue, signed: tempo in beats per minute
//   8      1    bFlags: bits 0-1 kind (0 user, 1 ramp, 2 marking), bit 2
//               edited, bits 3-6 the part whose stave made a derived point,
//               bit 7 the purge filter bit
//   9      1    zero
//
// Only user points (kind 0) are stored; the block holds byte count / 10 of
// them in (nMeasure, dX) order.

#include "midi/playback/ct_curve.h"

#include <cstdint>

#pragma pack(push, 1)
struct ControllerPoint {
    std::int16_t nMeasure = 0;
    std::uint32_t dX = 0;
    std::int16_t nValue = 0;
    std::uint8_t bFlags = 0;
    std::uint8_t bZero = 0;

    bool operator==(const ControllerPoint&) const = default;
};
#pragma pack(pop)
static_assert(sizeof(ControllerPoint) == 10);

inline constexpr int kControllerPointSize = 10;
inline constexpr int kPointPartShift = 3;
inline constexpr std::uint8_t kPointPartMask = 0x78;
inline constexpr std::uint8_t kPointFilterBit = 0x80;

inline int PointKind(const ControllerPoint& point)
{
    return point.bFlags & kPointKindMask;
}

inline int PointPart(const ControllerPoint& point)
{
    return (point.bFlags & kPointPartMask) >> kPointPartShift;
}

// Whether a lies at (measure, dX) before b, offsets compared unsigned.
inline bool PointBefore(const ControllerPoint& a, const ControllerPoint& b)
{
    return a.nMeasure < b.nMeasure || (a.nMeasure == b.nMeasure && a.dX < b.dX);
}

inline bool SameTime(const ControllerPoint& a, const ControllerPoint& b)
{
    return a.nMeasure == b.nMeasure && a.dX == b.dX;
}

// The point's ten stored bytes, little-endian whatever the machine's order.
inline void StorePoint(std::uint8_t* bytes, const ControllerPoint& point)
{
    const auto measure = static_cast<std::uint16_t>(point.nMeasure);
    const auto value = static_cast<std::uint16_t>(point.nValue);
    bytes[0] = static_cast<std::uint8_t>(measure);
    bytes[1] = static_cast<std::uint8_t>(measure >> 8);
    for (int i = 0; i < 4; ++i)
        bytes[2 + i] = static_cast<std::uint8_t>(point.dX >> (8 * i));
    bytes[6] = static_cast<std::uint8_t>(value);
    bytes[7] = static_cast<std::uint8_t>(value >> 8);
    bytes[8] = point.bFlags;
    bytes[9] = 0;
}

inline ControllerPoint LoadPoint(const std::uint8_t* bytes)
{
    ControllerPoint point;
    point.nMeasure = static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
    point.dX = static_cast<std::uint32_t>(bytes[2]) | static_cast<std::uint32_t>(bytes[3]) << 8 |
               static_cast<std::uint32_t>(bytes[4]) << 16 | static_cast<std::uint32_t>(bytes[5]) << 24;
    point.nValue = static_cast<std::int16_t>(bytes[6] | bytes[7] << 8);
    point.bFlags = bytes[8];
    return point;
}
