#pragma once
// CConsoleTrackPane: the lower part of the playback console, one
// CConsoleTrackRow for every used channel slot of every track of the
// current MIDI document, laid out from the row template in dialog units,
// painted in alternating bands per track, scrolled both ways (a sideways
// scroll is reported to the console, which moves its headers with it). It
// routes its rows' notifications, inserts and removes rows as tracks
// change (renumbering the rows after them), and lets the user drag the
// whole console by its background. Esc hides the console; Space plays or
// pauses, except in a part name, where it types a space.
//
// Only the row under the pointer (and one holding the keyboard) shows its
// controls; the pane draws every other row from the row's picture. A press
// reaching the pane over an idle row's control goes on to that control, and
// Tab moves between the rows' part names as if every row were shown.

#include "midi/console/console_track_row.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QScrollBar;

class CConsoleTrackPane : public QWidget
{
public:
    static constexpr int kIdsPerRow = 15;

    explicit CConsoleTrackPane(QWidget* parent);
    ~CConsoleTrackPane() override;

    // Measures the template and makes the rows of the current document;
    // the pane's height then fits its rows.
    void Build();
    void InsertRow(int track, int slot);
    void RemoveRow(int track, int slot);
    // slot 255: every slot of the track.
    void RemoveTrackRows(int track, int slot);
    void ResendRowSettings();
    // Moves the rows and the content by (dx, dy) pixels.
    void ScrollContent(int dx, int dy);
    void ScrollHorizontally(int code, int position);
    void ScrollVertically(int code, int position);

    const std::vector<std::unique_ptr<CConsoleTrackRow>>& Rows() const { return m_aRows; }
    int RowPitch() const { return m_nPitch; }
    int NextId() const { return m_nNextId; }
    // The height the rows need: down to where the next row would start.
    int FittedHeight() const;
    const QRect& Content() const { return m_rcContent; }
    const ConsoleColumnTable& Columns() const { return m_aColumns; }
    QColor BandBrush(int band) const { return m_aBands[band & 1]; }
    QScrollBar& VerticalBar() { return *m_pVertical; }
    QScrollBar& HorizontalBar() { return *m_pHorizontal; }
    // The row under `point` shows its controls, the row shown before goes
    // idle; nothing changes over the background between rows.
    void HoverAt(QPoint point);

    // The console's side: its text colour, the report of a sideways scroll
    // (distance in pixels), a move of the console window, Esc.
    QColor m_TextColour = Qt::black;
    std::function<void(int distance)> m_fnHorizontalScroll;
    std::function<void(QPoint distance)> m_fnMoveConsole;
    std::function<void(int pitches)> m_fnGrowConsole;
    std::function<void()> m_fnEscape;
    // The colour chooser a row's voice colour opens (COLORREF in and out);
    // nothing on Cancel.
    std::function<std::optional<std::uint32_t>(std::uint32_t initial, QWidget* parent)>
        m_fnChooseColour;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Handles Esc and Space; true when consumed.
    bool handleKey(QObject* target, int key);
    void measureTemplate();
    QRect rowRect(int index) const;
    std::unique_ptr<CConsoleTrackRow> makeRow(int track, int slot, int index);
    void filterKeysOf(const CConsoleTrackRow& row);
    void paintBands(QPainter& painter) const;
    QPixmap rowPicture(const CConsoleTrackRow& row, const QRect& area) const;
    void staleAllPictures();
    // Hands a mouse event the pane received to `control`, where it lies;
    // true when the control took it.
    bool forwardMouse(QWidget* control, const QMouseEvent& event);
    // The control of an idle row at `point`; null when none is there.
    QWidget* idleControlAt(QPoint point) const;
    // A press or double click over an idle row's control goes to the
    // control; true when it was handled so.
    bool pressOnIdleRow(QMouseEvent* event);
    void assignBands();
    void updateRanges();
    void placeBars();
    int clientWidth() const;
    int clientHeight() const;

    std::vector<std::unique_ptr<CConsoleTrackRow>> m_aRows;
    ConsoleColumnTable m_aColumns{};
    QRect m_rcTemplate;
    QRect m_rcContent;
    int m_nNextId = kFirstRowId;
    int m_nPitch = 0;
    std::array<QColor, 2> m_aBands;
    QScrollBar* m_pVertical;
    QScrollBar* m_pHorizontal;
    bool m_bUpdatingRanges = false;
    bool m_bDragging = false;
    QPoint m_DragStart;
    CConsoleTrackRow* m_pLiveRow = nullptr;
    // The control a press over an idle row went to; it takes the moves and
    // the release that follow.
    QPointer<QWidget> m_pPressTarget;
    // A forwarded event the control left goes on to the pane as its own.
    bool m_bForwarding = false;
};
