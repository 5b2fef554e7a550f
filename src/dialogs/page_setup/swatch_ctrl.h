#pragma once
// CSwatchCtrl: the page preview of Page Setup. It draws the page as a white
// rectangle with a drop shadow, scaled to fit, with a grey line at each
// margin, and takes a point of its own back to page units for the dialog's
// mouse feedback.

#include "dialogs/page_setup/swatch_geometry.h"

#include <QWidget>

class QPainter;

class CSwatchCtrl : public QWidget
{
public:
    explicit CSwatchCtrl(QWidget* parent = nullptr);

    // The page size and margins (left, top, right, bottom) in page units;
    // with `background` the client is filled and the page has a shadow.
    // Repaints the whole control.
    bool SetContent(int pageWidth, int pageHeight, const SwatchRect& margins, bool background);
    // The scale and the page's rectangle in a client rectangle `client`.
    SwatchPlacement ComputePageRect(const QRect& client) const;
    // A client point in page units.
    QPoint PointToPage(QPoint point) const;
    // Draws the preview into `client` of `painter`.
    void DrawPreview(QPainter& painter, const QRect& client) const;

    const SwatchRect& Margins() const { return m_Margins; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SwatchRect m_Margins;
    int m_nPageWidth = 0;
    int m_nPageHeight = 0;
    bool m_bBackground = false;
};
