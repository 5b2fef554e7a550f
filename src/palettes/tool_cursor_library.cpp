/*
 * Cursors come about in two steps: Load fills a map from cursor id to recipe, and Find turns a
 * recipe into a QCursor at its first request and keeps it in a second map. Tool recipes arrive
 * through the addToolCursor callback given to ForEachToolCursor; the program's own are added after
 * them. Before Load and after Free there are no recipes, so Find gives null.
 */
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
    // The mode sign comes first and the beam letter is appended: an eighth with a right beam in
    // change mode gives "~R". Change mode wins over group deletion when both bits are set.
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
    // The 24-pixel picture sits 4 pixels in from each side of the 32-pixel pixmap, so its centre
    // falls on the hot spot at (16, 16).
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
    // The painter has to let go of the pixmap before the cursor is made from it.
    painter.end();
    return QCursor(pixmap, kCursorSize / 2, kCursorSize / 2);
}

void addToolCursor(void* context, int id, const ToolCursorInput& input)
{
    auto& recipes = *static_cast<std::map<int, CToolCursorLibrary::Recipe>*>(context);
    // Several inputs may lead to one id; the first one keeps it, so the order of the enumeration
    // decides the picture.
    if (id == cursor_id::kNone || recipes.count(id) != 0)
        return;
    int picture = input.nTool;
    if (input.bRehearsalLetters && picture >= tool_id::kRehearsal1 &&
        picture <= tool_id::kRehearsal10)
        picture += tool_id::kLetterOffset;
    // Both mode bits and a tool from half to 128th note are needed for the flip; other tools stay
    // upright whatever the bits say.
    const bool stemDown = (input.dwModeWord & kModeInsert) != 0 && (input.dwModeWord & 0x2) != 0 &&
                          input.nTool >= tool_id::kNoteHalf && input.nTool <= tool_id::kNote128th;
    recipes.emplace(id,
                    CToolCursorLibrary::Recipe{std::nullopt, picture, stemDown, cornerMark(input)});
}

CToolCursorLibrary::Recipe picture(int pictureId, const QString& mark)
{
    return {std::nullopt, pictureId, false, mark};
}

CToolCursorLibrary::Recipe standard(Qt::CursorShape shape)
{
    return {shape, 0, false, QString()};
}

} // namespace

bool CToolCursorLibrary::Load()
{
    // The drawn cursors must go along with the recipes, because Find looks among them first and
    // would keep giving the old ones. Pointers that Find returned earlier end here, as they do in
    // Free.
    m_Recipes.clear();
    m_Drawn.clear();
    ForEachToolCursor(&addToolCursor, &m_Recipes);
    // emplace does not replace, so an id already taken by a tool cursor would keep the tool's
    // recipe.
    m_Recipes.emplace(cursor_id::kPasteArmed, picture(0, QStringLiteral("paste")));
    m_Recipes.emplace(cursor_id::kEditShape, picture(32957, QString()));
    m_Recipes.emplace(cursor_id::kEditShapeKeys, picture(16409, QStringLiteral("<>")));
    m_Recipes.emplace(cursor_id::kHandOpen, standard(Qt::OpenHandCursor));
    m_Recipes.emplace(cursor_id::kHandClosed, standard(Qt::ClosedHandCursor));
    m_Recipes.emplace(cursor_id::kSelect, standard(Qt::CrossCursor));
    m_Recipes.emplace(cursor_id::kDeleteAny, picture(0, QStringLiteral("del")));
    m_Recipes.emplace(cursor_id::kZoom, picture(0, QStringLiteral("zoom")));
    m_Recipes.emplace(cursor_id::kHiddenSymbols, picture(0, QStringLiteral("hid")));
    return true;
}

void CToolCursorLibrary::Free()
{
    m_Drawn.clear();
    m_Recipes.clear();
}

const QCursor* CToolCursorLibrary::Find(int id) const
{
    if (const auto drawn = m_Drawn.find(id); drawn != m_Drawn.end())
        return &drawn->second;
    const auto recipe = m_Recipes.find(id);
    if (recipe == m_Recipes.end())
        return nullptr;
    const Recipe& r = recipe->second;
    const QCursor cursor =
        r.shape ? QCursor(*r.shape) : drawCursor(r.nPicture, r.bFlipped, r.strMark);
    // Map entries stay where they are when others are added, so the returned pointer holds until
    // the next Load or Free.
    return &m_Drawn.emplace(id, cursor).first->second;
}
