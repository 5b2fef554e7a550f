#include "palettes/tool_cursor_library.h"

#include "editing/edit_mode.h"
#include "editing/tool_cursor_ids.h"
#include "editing/tool_table.h"
#include "palettes/tool_button_icon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace
{

constexpr int kCursorSize = 32;
constexpr int kPictureSize = 24;

// The small letter in a cursor's corner that tells its mode or beam.
QString cornerMark(const ToolCursorInput& input)
{
    QString mark;
    if ((input.dwModeWord & kModeChange) != 0 || input.nTool == tool_id::kLyric)
        mark += QStringLiteral("~");
    else if ((input.dwModeWord & kModeDeleteGroup) != 0)
        mark += QStringLiteral("x");
    if (input.nTool >= tool_id::kNoteEighth && input.nTool <= tool_id::kNote128th) {
        if (input.nBeam == tool_id::kRightBeam)
            mark += QStringLiteral("R");
        else if (input.nBeam == tool_id::kMiddleBeam)
            mark += QStringLiteral("M");
        else if (input.nBeam == tool_id::kLeftBeam)
            mark += QStringLiteral("L");
    }
    return mark;
}

QCursor drawCursor(int pictureId, bool flipped, const QString& mark)
{
    QPixmap pixmap(kCursorSize, kCursorSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QPixmap picture = DrawToolPicture(pictureId, kPictureSize);
    if (flipped)
        picture = picture.transformed(QTransform().scale(1, -1));
    painter.drawPixmap((kCursorSize - kPictureSize) / 2, (kCursorSize - kPictureSize) / 2, picture);
    // A cross hair at the hot spot, where the click lands.
    painter.setPen(QPen(Qt::blue, 1));
    painter.drawLine(kCursorSize / 2 - 3, kCursorSize / 2, kCursorSize / 2 + 3, kCursorSize / 2);
    painter.drawLine(kCursorSize / 2, kCursorSize / 2 - 3, kCursorSize / 2, kCursorSize / 2 + 3);
    if (!mark.isEmpty()) {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(9);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::darkRed);
        painter.drawText(QRect(0, 0, kCursorSize, 10), Qt::AlignRight, mark);
    }
    painter.end();
    return QCursor(pixmap, kCursorSize / 2, kCursorSize / 2);
}

void addToolCursor(void* context, int id, const ToolCursorInput& input)
{
    auto& cursors = *static_cast<std::map<int, QCursor>*>(context);
    if (id == cursor_id::kNone || cursors.count(id) != 0)
        return;
    int picture = input.nTool;
    if (input.bRehearsalLetters && picture >= tool_id::kRehearsal1 && picture <= tool_id::kRehearsal10)
        picture += tool_id::kLetterOffset;
    const bool stemDown = (input.dwModeWord & kModeInsert) != 0 && (input.dwModeWord & 0x2) != 0 &&
                          input.nTool >= tool_id::kNoteHalf && input.nTool <= tool_id::kNote128th;
    cursors.emplace(id, drawCursor(picture, stemDown, cornerMark(input)));
}

} // namespace

bool CToolCursorLibrary::Load()
{
    m_Cursors.clear();
    ForEachToolCursor(&addToolCursor, &m_Cursors);
    m_Cursors.emplace(cursor_id::kPasteArmed, drawCursor(0, false, QStringLiteral("paste")));
    m_Cursors.emplace(cursor_id::kEditShape, drawCursor(32957, false, QString()));
    m_Cursors.emplace(cursor_id::kEditShapeKeys, drawCursor(16409, false, QStringLiteral("<>")));
    m_Cursors.emplace(cursor_id::kHandOpen, QCursor(Qt::OpenHandCursor));
    m_Cursors.emplace(cursor_id::kHandClosed, QCursor(Qt::ClosedHandCursor));
    m_Cursors.emplace(cursor_id::kSelect, QCursor(Qt::CrossCursor));
    m_Cursors.emplace(cursor_id::kDeleteAny, drawCursor(0, false, QStringLiteral("del")));
    m_Cursors.emplace(cursor_id::kZoom, drawCursor(0, false, QStringLiteral("zoom")));
    m_Cursors.emplace(cursor_id::kHiddenSymbols, drawCursor(0, false, QStringLiteral("hid")));
    return true;
}

void CToolCursorLibrary::Free()
{
    m_Cursors.clear();
}

const QCursor* CToolCursorLibrary::Find(int id) const
{
    const auto found = m_Cursors.find(id);
    return found == m_Cursors.end() ? nullptr : &found->second;
}
