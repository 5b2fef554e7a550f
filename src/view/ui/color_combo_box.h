#pragma once
// CColorComboBox: a drop-down list of colour swatches, 16 pixels high each:
// nine fixed colours and, last, "Other...", which holds a colour of the
// user's own. The selection field shows the chosen colour as a swatch,
// whichever item holds it; the list shows the last item as "Other...".
// Choosing "Other..." opens the colour chooser on the colour it holds;
// Cancel there keeps that colour.

#include "platform/device_context.h"

#include <QComboBox>
#include <functional>
#include <optional>

class QStylePainter;

// Paints a closed combo box's frame and arrow as the style draws them,
// leaving its field for the entry the box draws itself; the field's
// rectangle.
QRect PaintClosedComboFrame(const QComboBox& combo, QStylePainter& painter);

class CColorComboBox : public QComboBox
{
public:
    static constexpr int kFixedColours = 9;
    static constexpr int kOtherItem = kFixedColours;

    explicit CColorComboBox(QWidget* parent = nullptr);

    // "Other..." takes `colour`; then the first item of that colour is
    // selected: one of the nine when it is a fixed colour, else "Other...".
    // Returns the index selected.
    int SelectColor(COLORREF colour);
    COLORREF SelectedColour() const { return ItemColour(currentIndex()); }
    COLORREF ItemColour(int index) const;

    // The colour chooser of "Other...": the chosen colour on OK. The
    // program's colour dialog unless a test sets its own.
    std::function<std::optional<COLORREF>(COLORREF start)> m_chooseOther;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onActivated(int index);
};
