#pragma once
// CChordFontDlg: View > Chord Symbols > Fonts...: the font of the chord
// symbols with its colour, as Qt's font chooser shows a font and a colour
// button beside it opens the view's colour chooser (COVColorDlg).

#include "platform/device_context.h"

#include <QDialog>

class QFontDialog;
class QPushButton;

struct ChordFontChoice {
    LogFont m_Font;
    COLORREF m_crColour = 0;
};

class CChordFontDlg : public QDialog
{
public:
    CChordFontDlg(const ChordFontChoice& start, QWidget* parent);
    // Starts from a Qt font, for fonts that a logical font does not hold
    // whole (strike-out).
    CChordFontDlg(const QFont& font, COLORREF colour, QWidget* parent);
    ChordFontChoice GetChoice() const;
    QFont CurrentFont() const;
    COLORREF Colour() const { return m_crColour; }
    QFontDialog* FontChooser() const { return m_pFonts; }
    QPushButton* ColourButton() const { return m_pColour; }

private:
    void showColour();

    QFontDialog* m_pFonts;
    QPushButton* m_pColour;
    COLORREF m_crColour;
};

// A font description as a Qt font (its height in pixels), and back.
QFont FontOfLogFont(const LogFont& font);
LogFont LogFontOfFont(const QFont& font);
