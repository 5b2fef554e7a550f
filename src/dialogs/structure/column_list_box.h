#pragma once
// CColumnListBox: a list of tab-separated columns with a colour and an
// enabled flag per row and per column, a column drawn as a black dot,
// padding between cells and texts cut with "..." to fit. It reports every
// scroll, key and selection change, so that controls kept beside its rows
// (check boxes) follow its top row.

#include <QListWidget>
#include <QStyledItemDelegate>
#include <vector>

class CColumnListBox : public QListWidget
{
    Q_OBJECT
public:
    // Drawing flags.
    static constexpr int kRowColour = 0x1;       // a row's own colour is its text colour
    static constexpr int kGreyWhenBoth = 0x2;    // grey only when row and column are off
    static constexpr int kNoDisabledHighlight = 0x4;
    static constexpr int kKeepColumnColour = 0x8; // the selected row keeps the column colour
    static constexpr int kEllipsis = 0x10;

    explicit CColumnListBox(QWidget* parent = nullptr);

    // The stops in dialog units of `dialog` (whose font gives their size);
    // count + 1 columns, each window-text coloured and enabled.
    void SetTabStops(const std::vector<int>& dialogUnits, const QWidget& dialog);
    const std::vector<int>& TabStops() const { return m_anStops; }
    void SetFlags(int flags) { m_nFlags = flags; }
    int Flags() const { return m_nFlags; }
    void SetPadding(int pixels) { m_nPadding = pixels; }
    int Padding() const { return m_nPadding; }
    void SetDotColumn(int column) { m_nDotColumn = column; }
    int DotColumn() const { return m_nDotColumn; }
    void SetColumnColour(int column, const QColor& colour);
    void SetColumnEnabled(int column, bool enabled);
    bool ColumnEnabled(int column) const;
    // A row's colour and enabled flag; -1 when the row does not exist.
    int SetRowColour(int row, const QColor& colour);
    QColor RowColour(int row) const;
    void SetRowEnabled(int row, bool enabled);
    bool RowEnabled(int row) const;
    // Replaces a row's text keeping its colour, flag and the selection.
    void ReplaceRowText(int row, const QString& text);
    // The cells of a row, in pixels from its left edge: cell i from the
    // previous stop to stop i, the last to `width`.
    std::pair<int, int> CellBounds(int cell, int width) const;
    // The colour a cell's text is drawn in.
    QColor TextColour(int row, int column, bool highlighted) const;
    bool DrawnHighlighted(int row) const;

    // The text cut to `width` with "...": the longest start that fits with
    // "..." after it, less its last character, followed by "...".
    static QString FitText(const QString& text, int width, const QFontMetrics& metrics);

signals:
    // The top row after a scroll, a key or a selection change.
    void topRowChanged(int topRow);
    // A mouse press at a point of the list.
    void pressedAt(QPoint point);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void reportTop();

    std::vector<int> m_anStops;
    std::vector<QColor> m_aColumnColours;
    std::vector<bool> m_abColumnEnabled;
    int m_nFlags = 0;
    int m_nPadding = 0;
    int m_nDotColumn = -1;
};

// Draws the rows of a CColumnListBox.
class CColumnListDelegate : public QStyledItemDelegate
{
public:
    explicit CColumnListDelegate(CColumnListBox& list) : QStyledItemDelegate(&list), m_List(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CColumnListBox& m_List;
};

// Dialog units of `dialog` to pixels, horizontally and vertically: a
// quarter of its font's average character width, an eighth of its height.
int DialogUnitsToPixelsX(const QWidget& dialog, int units);
int DialogUnitsToPixelsY(const QWidget& dialog, int units);
