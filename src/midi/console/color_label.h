#pragma once
// CColorLabel: a voice number (shown counted from 1) on the voice's colour,
// in white on dark colours and black on light ones, in the program's sans
// face (Liberation Sans).

#include <QColor>
#include <QLabel>
#include <functional>

class CColorLabel : public QLabel
{
public:
    // `number` < 0 shows nothing.
    CColorLabel(QWidget* parent, int id, int number, QColor colour, const QRect& rect);

    void SetColor(QColor colour);
    QColor GetColor() const { return m_Colour; }
    QColor GetTextColor() const { return m_TextColour; }
    int GetNumber() const { return m_nNumber; }
    int GetDlgCtrlID() const { return m_nId; }
    void SetDlgCtrlID(int id) { m_nId = id; }

    // White when r + 2g + b is 384 or less, else black.
    static QColor TextColorOn(QColor colour);
    // " 1" for 0, "10" for 9, "" for a negative number.
    static QString NumberText(int number);

    std::function<void(int id)> m_fnClicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_nId;
    int m_nNumber;
    QColor m_Colour;
    QColor m_TextColour;
};
