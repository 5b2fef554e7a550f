// Outlines through the device context over QPainter: polygons, curves and
// lines drawn into an image put the pixels Qt's own painter puts there,
// unclipped, for every pen the context makes and shapes that cross the
// image's edges.

#include "platform/painter_dc.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace painter_dc_stroke
{
namespace
{

constexpr COLORREF kInk = RGB(20, 40, 160);
constexpr QSize kImage(160, 120);
// Shapes of each kind drawn per pen.
constexpr int kShapes = 40;

// A pen as the context makes it of a CPen.
QPen qtPen(const CPen& pen)
{
    QPen made(QColor(GetRValue(pen.m_crColour), GetGValue(pen.m_crColour), GetBValue(pen.m_crColour)));
    made.setWidth(pen.m_nWidth);
    made.setCosmetic(pen.m_nWidth <= 1);
    made.setStyle(pen.m_nStyle == PS_DASH ? Qt::DashLine : Qt::SolidLine);
    return made;
}

// Points in and around the image, some beyond its edges.
std::vector<SPoint> points(std::mt19937& random, int count)
{
    std::vector<SPoint> made;
    for (int i = 0; i < count; ++i)
        made.push_back({static_cast<int>(random() % 200) - 20, static_cast<int>(random() % 160) - 20});
    return made;
}

QPolygon polygonOf(const std::vector<SPoint>& points)
{
    QPolygon polygon;
    for (const SPoint& point : points)
        polygon << QPoint(point.x, point.y);
    return polygon;
}

} // namespace

TEST(PainterDCStroke, OutlinesPutWhatQtDrawsUnclipped)
{
    const CPen pens[] = {{PS_SOLID, 0, kInk}, {PS_SOLID, 1, kInk}, {PS_SOLID, 2, kInk},
                         {PS_SOLID, 3, kInk}, {PS_DASH, 0, kInk}};
    std::mt19937 random(42);
    for (const CPen& pen : pens) {
        SCOPED_TRACE(testing::Message() << "style " << pen.m_nStyle << " width " << pen.m_nWidth);
        for (int shape = 0; shape < kShapes; ++shape) {
            const std::vector<SPoint> polygon = points(random, 3 + shape % 6);
            const std::vector<SPoint> curve = points(random, 7);
            const std::vector<SPoint> line = points(random, 2);
            QImage drawn(kImage, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::white);
            QImage expected = drawn.copy();
            {
                CPainterDC dc(drawn);
                const CBrush brush{kInk};
                const CSelectObject<CPen> selectedPen(dc, &pen);
                const CSelectObject<CBrush> selectedBrush(dc, &brush);
                dc.Polygon(polygon);
                dc.PolyBezier(curve);
                dc.MoveTo(line[0].x, line[0].y);
                dc.LineTo(line[1].x, line[1].y);
            }
            {
                QPainter painter(&expected);
                painter.setPen(qtPen(pen));
                painter.setBrush(QColor(20, 40, 160));
                painter.drawPolygon(polygonOf(polygon));
                QPainterPath path(QPointF(curve[0].x, curve[0].y));
                for (std::size_t i = 1; i + 2 < curve.size(); i += 3)
                    path.cubicTo(curve[i].x, curve[i].y, curve[i + 1].x, curve[i + 1].y,
                                 curve[i + 2].x, curve[i + 2].y);
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(path);
                painter.drawLine(line[0].x, line[0].y, line[1].x, line[1].y);
            }
            ASSERT_EQ(drawn, expected) << "shape " << shape;
        }
    }
}

} // namespace painter_dc_stroke
