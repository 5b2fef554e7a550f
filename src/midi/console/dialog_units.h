#pragma once
// Dialog units: the console's tables give places in quarters of the UI
// font's average character width and eighths of its height.

#include <QRect>

class QFont;

class DialogUnits
{
public:
    explicit DialogUnits(const QFont& font);
    // From (x, y, width, height) in dialog units to pixels.
    QRect ToPixels(int x, int y, int width, int height) const;
    int X(int units) const { return units * m_nBaseX / 4; }
    int Y(int units) const { return units * m_nBaseY / 8; }

private:
    int m_nBaseX;
    int m_nBaseY;
};
