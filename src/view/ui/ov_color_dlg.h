#pragma once
// COVColorDlg: the colour chooser of the score view's colour commands,
// over Qt's colour dialog, in the view's COLORREF terms.

#include "platform/device_context.h"

#include <optional>

class QWidget;

class COVColorDlg
{
public:
    COVColorDlg(COLORREF initial, QWidget* parent);
    // The chosen colour on OK; nothing on Cancel.
    std::optional<COLORREF> DoModal();

private:
    COLORREF m_crInitial;
    QWidget* m_pParent;
};
