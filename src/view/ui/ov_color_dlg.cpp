/*
 * Wraps Qt's modal colour picker with conversions between COLORREF and QColor, and records the
 * starting colour on construction, before DoModal copies the shared list into Qt's slots.
 */
#include "view/ui/ov_color_dlg.h"

#include "platform/custom_colours.h"

#include <QColorDialog>

namespace
{

QColor qColorOf(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

} // namespace

COVColorDlg::COVColorDlg(COLORREF initial, QWidget* parent)
    : m_crInitial(initial & 0x00ffffff), m_pParent(parent)
{
    RememberCustomColour(m_crInitial);
}

void COVColorDlg::LoadCustomColours()
{
    const auto& list = CustomColours();
    for (int slot = 0; slot < kCustomColourCount; ++slot) {
        const std::uint32_t colour = list[static_cast<std::size_t>(slot)];
        // The free-slot marker is tested on the raw value, because conversion would turn it into
        // an ordinary colour.
        QColorDialog::setCustomColor(slot, colour == kFreeColourSlot ? QColor(Qt::white)
                                                                      : qColorOf(colour));
    }
}

std::optional<COLORREF> COVColorDlg::DoModal()
{
    LoadCustomColours();
    const QColor chosen = QColorDialog::getColor(qColorOf(m_crInitial), m_pParent);
    // An invalid QColor means the picker was cancelled; returning here adds nothing to the shared
    // list.
    if (!chosen.isValid())
        return std::nullopt;
    const COLORREF colour = RGB(chosen.red(), chosen.green(), chosen.blue());
    RememberCustomColour(colour);
    return colour;
}
