#include "view/ui/ov_color_dlg.h"

#include <QColorDialog>

COVColorDlg::COVColorDlg(COLORREF initial, QWidget* parent)
    : m_crInitial(initial), m_pParent(parent)
{
}

std::optional<COLORREF> COVColorDlg::DoModal()
{
    const QColor chosen = QColorDialog::getColor(
        QColor(GetRValue(m_crInitial), GetGValue(m_crInitial), GetBValue(m_crInitial)), m_pParent);
    if (!chosen.isValid())
        return std::nullopt;
    return RGB(chosen.red(), chosen.green(), chosen.blue());
}
