#pragma once
// COVColorDlg: the program's colour chooser, over Qt's colour dialog, in
// COLORREF terms. Every chooser shares one list of custom colours
// (platform/custom_colours.h): the colour it opens with and the colour
// chosen are remembered there, and the list fills the dialog's sixteen
// custom slots before each opening.

#include "platform/device_context.h"

#include <optional>

class QWidget;

class COVColorDlg
{
public:
    COVColorDlg(COLORREF initial, QWidget* parent);
    // The chosen colour on OK; nothing on Cancel.
    std::optional<COLORREF> DoModal();
    // The shared list into Qt's custom colours (free slots white).
    static void LoadCustomColours();

private:
    COLORREF m_crInitial;
    QWidget* m_pParent;
};
