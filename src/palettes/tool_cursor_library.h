#pragma once
// The tool cursors, drawn from the music font for every id the cursor choice
// can give, and the program's own cursors (paste, Edit Shape, hand, select,
// Delete Any, zoom, hidden symbols). Load only notes how each is drawn; a
// cursor is drawn the first time it is asked for, since drawing all six
// hundred took a third of the program's start.

#include "app/cursor_library_seam.h"

#include <QCursor>
#include <QString>

#include <map>
#include <optional>

class CToolCursorLibrary : public ICursorLibrary
{
public:
    // How a cursor is made: a standard shape, or a tool picture (flipped
    // upside down or not) with a mark in its corner.
    struct Recipe {
        std::optional<Qt::CursorShape> shape;
        int nPicture = 0;
        bool bFlipped = false;
        QString strMark;
    };

    // Notes every cursor there is; needs a QGuiApplication before the first
    // Find.
    bool Load() override;
    void Free() override;

    // The cursor of id, drawn now if it was not yet; null when there is none.
    const QCursor* Find(int id) const;
    std::size_t Count() const { return m_Recipes.size(); }

private:
    std::map<int, Recipe> m_Recipes;
    mutable std::map<int, QCursor> m_Drawn;
};
