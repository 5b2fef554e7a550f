/*
 * Builds a small score in memory, draws its staves into an offscreen image and finds the ink again
 * by scanning pixels. The constructor gives each staff its place on the page through cursor 1 and
 * leaves cursor 0 on the first staff. NewImage must run before DrawRow or a pixel query, because
 * it creates the image, the device context and the origin they share. Queries take and return page
 * pixels, and subtract or add that origin to reach the image. MetadataInk stands apart and
 * computes a glyph's expected size from font metadata.
 */
#include "staff_drawing_fixture.h"

#include "geometry/glyph_tables.h"
#include "geometry/smufl_metadata.h"
#include "platform/music_font_map.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <gtest/gtest.h>

StaffDrawing::StaffDrawing(int staves, int width, int left, int top, int height, int gap,
                           int systems)
    : store({.systems = systems, .staves = staves}), score(store.header, store.context),
      m_nLeft(left), m_nTop(top), m_nWidth(width), m_nHeight(height), m_nGap(gap),
      m_nStaves(staves), m_nSystems(systems)
{
    GiveStaffTables(store, staves);
    for (int n = 0; n < staves * systems; ++n) {
        EXPECT_TRUE(selectRow(1, n));
        // With the defaults, staff 0 has its top at 600 and staff 1 at 600 + 400 + 600 = 1600.
        const auto y = static_cast<std::int16_t>(top + n * (height + gap));
        GetStaveHeader(store.context, 1)->m_rcStaff = {static_cast<std::int16_t>(left), y,
                                                       static_cast<std::int16_t>(left + width),
                                                       static_cast<std::int16_t>(y + height)};
    }
    // Cursor 0 on the first staff: the active one.
    EXPECT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
}

bool StaffDrawing::selectRow(int cursor, int n)
{
    // With two staves per system, n = 3 selects system 1, stave 1.
    return store.SelectStave(cursor, 0, 0, n / m_nStaves, n % m_nStaves);
}

StaveWriter StaffDrawing::Writer(int stave)
{
    // Cursor 1 is shared with Record, DrawRow and the default of Metrics, so a call for another
    // stave moves it.
    EXPECT_TRUE(selectRow(1, stave));
    return StaveWriter(store.context, 1);
}

std::uint8_t* StaffDrawing::Record(int stave, int offset)
{
    EXPECT_TRUE(selectRow(1, stave));
    return GetObjectStream(store.context, 1) + offset;
}

CStaffMetrics StaffDrawing::Metrics(int stave, int cursor)
{
    EXPECT_TRUE(selectRow(cursor, stave));
    // The ratio is read here and in NewImage; changing it between the two would put the drawing at
    // a scale the image was not sized for.
    return StaffMetricsOf(store.context, cursor, &ratio);
}

void StaffDrawing::NewImage(int margin)
{
    const int left = m_nLeft - margin;
    const int top = m_nTop - margin;
    const int right = m_nLeft + m_nWidth + margin;
    // A gap is counted below the last staff too: one default staff gives 600 + 1000 + 450 = 2050.
    const int bottom = m_nTop + m_nStaves * m_nSystems * (m_nHeight + m_nGap) + margin;
    origin = ratio.ScalePoint(left, top);
    const int width = ratio.Scale(right) - origin.x;
    const int height = ratio.Scale(bottom) - origin.y;
    // The old context goes before the image it paints on is replaced, since a painter must not
    // outlive its device.
    dc.reset();
    image = std::make_unique<QImage>(width, height, QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::white);
    dc = std::make_unique<CPainterDC>(*image);
    ASSERT_TRUE(dc->IsValid());
    // Page pixel `origin` lands on image pixel (0, 0), so drawing code keeps using page
    // coordinates.
    dc->SetViewportOrg(-origin.x, -origin.y);
}

int StaffDrawing::DrawRow(int stave)
{
    CStaffMetrics m = Metrics(stave);
    return renderer.DrawStaffObjects(1, dc.get(), &m);
}

bool IsDark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

bool AnyInk(QRgb pixel)
{
    return qGray(pixel) < 250;
}

std::function<bool(QRgb)> IsColour(COLORREF colour)
{
    return [colour](QRgb pixel) {
        // Compared channel by channel because COLORREF and QRgb order their bytes differently;
        // alpha is ignored.
        return qRed(pixel) == GetRValue(colour) && qGreen(pixel) == GetGValue(colour) &&
               qBlue(pixel) == GetBValue(colour);
    };
}

std::optional<QRect> StaffDrawing::Ink(const std::function<bool(QRgb)>& test,
                                       std::optional<QRect> within) const
{
    const std::function<bool(QRgb)> pass = test ? test : IsDark;
    QRect area(0, 0, image->width(), image->height());
    // A limit wholly outside the image leaves an empty area, so the loops do not run and nothing
    // is returned.
    if (within)
        area = area.intersected(within->translated(-origin.x, -origin.y));
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image->constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!pass(line[x]))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return std::nullopt;
    // Both corners are inclusive, so a single pixel gives a box of 1 by 1.
    return QRect(QPoint(left + origin.x, top + origin.y), QPoint(right + origin.x, bottom + origin.y));
}

std::vector<int> StaffDrawing::DarkColumns(int y) const
{
    std::vector<int> columns;
    const int row = y - origin.y;
    if (row < 0 || row >= image->height())
        return columns;
    const auto* line = reinterpret_cast<const QRgb*>(image->constScanLine(row));
    for (int x = 0; x < image->width(); ++x)
        if (IsDark(line[x]))
            columns.push_back(x + origin.x);
    return columns;
}

bool StaffDrawing::DarkAt(int x, int y) const
{
    const int px = x - origin.x;
    const int py = y - origin.y;
    if (px < 0 || py < 0 || px >= image->width() || py >= image->height())
        return false;
    return IsDark(image->pixel(px, py));
}

std::optional<QSizeF> MetadataInk(int glyph, double space)
{
    if (glyph < 0 || glyph >= kGlyphCount)
        return std::nullopt;
    const platform::MusicCharacter* entry = platform::FindMusicCharacter(g_GlyphChars[glyph]);
    if (entry == nullptr || entry->boxedText != nullptr)
        return std::nullopt;
    QRectF united;
    for (int i = 0; i < entry->PartCount(); ++i) {
        const platform::MusicGlyphPart& part = entry->parts[i];
        const std::optional<QRectF> box = SmuflBox(QString::fromLatin1(part.name));
        if (!box)
            return std::nullopt;
        const double scale = part.scale / 100.0;
        // Scale is a percentage and offsets are thousandths of a staff space: a left of 0.2 at
        // scale 50 with x = 250 becomes 0.35.
        const QRectF placed(box->left() * scale + part.x / 1000.0,
                            box->top() * scale + part.y / 1000.0, box->width() * scale,
                            box->height() * scale);
        // The first box replaces the null rectangle instead of being joined to it.
        united = united.isNull() ? placed : united.united(placed);
    }
    return QSizeF(united.width() * space, united.height() * space);
}
