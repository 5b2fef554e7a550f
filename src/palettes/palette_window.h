#pragma once
// One palette: a floating tool window owned by the main window (palettes
// never dock) holding its tools' buttons in columns. A button sends its
// command; a right click asks for the View > Palettes menu. A palette shown
// while its owner is not on the screen comes when the owner has come: a
// window manager then knows it as the owner's and keeps it above the owner.

#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <vector>

class QGridLayout;
class QToolButton;

class CPaletteWindow : public QWidget
{
public:
    using Command = std::function<void(int)>;
    using ContextMenu = std::function<void(int palette, const QPoint& global)>;

    // Palette `index` (0..10) with its buttons in `columns` columns; flat
    // buttons when `flat`.
    CPaletteWindow(QWidget* owner, int index, int columns, bool flat, Command command,
                   ContextMenu contextMenu);

    int Index() const { return m_nIndex; }
    int Columns() const { return m_nColumns; }
    // Lays the shown buttons out again in `columns` columns.
    void SetColumns(int columns);
    // The button of command `id`; null when the palette has none.
    QToolButton* Button(int id) const;
    // Shows or hides the buttons of the ids and lays the rest out again.
    void ShowButtons(const std::function<bool(int)>& shown);
    void SetButtonState(int id, bool checked, bool enabled);
    // Whether the palette is on the screen or comes with its owner.
    bool IsShown() const { return isVisible() || m_bShowWithOwner; }
    void setVisible(bool visible) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();

    QWidget* m_pOwner;
    // Shown while the owner was not: it comes when the owner does.
    bool m_bShowWithOwner = false;
    int m_nIndex;
    int m_nColumns;
    QGridLayout* m_pGrid;
    std::map<int, QToolButton*> m_Buttons;
    std::vector<int> m_aOrder;
    std::set<int> m_Hidden;
    ContextMenu m_fnContextMenu;
};
