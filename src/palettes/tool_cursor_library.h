#pragma once
// The tool cursors, drawn at start from the music font for every id the
// cursor choice can give, and the program's own cursors (paste, Edit
// Shape, hand, select, Delete Any, zoom, hidden symbols).

#include "app/cursor_library_seam.h"

#include <QCursor>

#include <map>

class CToolCursorLibrary : public ICursorLibrary
{
public:
    // Draws every cursor; needs a QGuiApplication.
    bool Load() override;
    void Free() override;

    // The cursor of id; null when there is none.
    const QCursor* Find(int id) const;
    std::size_t Count() const { return m_Cursors.size(); }

private:
    std::map<int, QCursor> m_Cursors;
};
