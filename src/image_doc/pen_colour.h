#pragma once
// A pen colour of the image editor (0x00BBGGRR) as a Qt colour.
#include <QColor>
#include <cstdint>

inline QColor PenColour(std::uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}
