#pragma once
// CChordPreview: a static that shows the fretboard diagram of a chord, never
// its label. Without a chord it is a plain static showing its own text. The
// diagram is drawn through an image in memory and copied to the screen, so
// that it never flickers while the mouse edits it.

#include "dialogs/chord_geometry.h"
#include "platform/device_context.h"
#include "store/records/mark_records.h"

#include <QLabel>
#include <functional>

class CChordPreview : public QLabel
{
public:
    explicit CChordPreview(QWidget* parent = nullptr);

    // The chord shown (not owned; null: the static's text) and the scale it
    // is drawn at (percent).
    void SetChord(const GuitarChord* chord, int scale = 100);
    const GuitarChord* Chord() const { return m_pChord; }
    void SetColours(COLORREF grid, COLORREF mark);
    // The grid rectangle and cell sizes at the control's present size, for
    // hit tests; none without a chord or a drawable grid.
    std::optional<ChordGridGeometry> GetGridRect() const;

    // Mouse events over the diagram go to the page that edits it.
    std::function<void(QMouseEvent&)> m_onPress;
    std::function<void(QMouseEvent&)> m_onMove;
    std::function<void(QMouseEvent&)> m_onRelease;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The area the diagram is drawn in: the client area inset by 2 pixels
    // and scaled.
    LRect diagramArea() const;

    const GuitarChord* m_pChord = nullptr;
    int m_nScale = 100;
    COLORREF m_crGrid;
    COLORREF m_crMark;
};
