#pragma once
// CMCComboBox: the console's drop-down list. It draws the chosen item's text
// (centred unless told otherwise) on its owner's brush; a click on it opens the
// CMCComboBoxPopup, a popup window with the list and, beyond nine items, a
// bitmap scroll bar, placed so that the chosen item lies over the combo and
// kept inside the screen's work area. Hovering moves the highlight, a click
// chooses, Esc or a click elsewhere closes the list without a change.
//
// A combo of id n keeps the label's id 2n + 1 (its text has no window of
// its own), the list 2n + 3 and the list's bar 2n + 4.

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class CMCComboBox;
class CMCScrollBar;
class QComboBox;
class QListWidget;

class CMCComboBoxPopup : public QWidget
{
public:
    static constexpr int kVisibleItems = 9;
    static constexpr int kScrollBarWidth = 11; // pixels

    explicit CMCComboBoxPopup(CMCComboBox& combo);

    // Places the list against the combo's screen rectangle.
    void PlaceAt(const QRect& combo);
    // Lists the combo's items, its choice selected, and shows the list.
    void Open();
    QListWidget& List() { return *m_pList; }
    CMCScrollBar& ScrollBar() { return *m_pBar; }
    int ItemHeight() const { return m_nItemHeight; }
    void SetItemHeight(int height);
    void SetIds(int comboId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onBarScroll(int code, int position);

    CMCComboBox& m_Combo;
    QListWidget* m_pList;
    CMCScrollBar* m_pBar;
    int m_nItemHeight = 14;
    int m_nSavedSelection = -1;
};

class CMCComboBox : public QWidget
{
public:
    // Made in `parent` at `rect` (parent client co-ordinates).
    CMCComboBox(QWidget* parent, int id, const QRect& rect, bool sorted = false);
    ~CMCComboBox() override;

    // The dialog's standard combo `id` gives way to a custom combo of the
    // same id at its place, with its items and selection; it keeps id / 2
    // and is hidden.
    static CMCComboBox* ReplaceDlgItem(QComboBox& standard, int id);

    int GetDlgCtrlID() const { return m_nId; }
    // The combo takes n, its inner windows 2n + 1, 2n + 3 and 2n + 4.
    void SetDlgCtrlID(int id);
    int LabelId() const { return 2 * m_nId + 1; }
    int ListId() const { return 2 * m_nId + 3; }
    int BarId() const { return 2 * m_nId + 4; }

    int GetCount() const;
    int GetCurSel() const;
    // -1 when the index names no item; the label shows the item's text.
    int SetCurSel(int index);
    int AddString(const QString& text);
    // Room for `count` items, for a list about to be filled.
    void InitStorage(int count);
    void SetItemData(int index, int data);
    int GetItemData(int index) const;
    QString GetItemText(int index) const;
    void ResetContent();
    void CopyItems(const QComboBox& standard);
    // Index -1: the combo's own height (top kept); else the items'.
    void SetItemHeight(int index, int height);
    // 2 right, 6 centred, anything else left.
    void SetLabelAlignment(int alignment);
    // Moves the combo to `rect` (parent co-ordinates) and the list with it.
    void Place(const QRect& rect);
    void ShowDropDown();
    // The drop-down, made the first time it is needed: a console of many
    // rows opens few of its lists.
    CMCComboBoxPopup& DropDown();
    // The text the closed combo shows: the selected item's.
    const QString& LabelText() const { return m_strLabel; }

    // The owner's selection-change command: (id).
    std::function<void(int id)> m_fnSelChange;
    std::optional<QColor> m_LabelBrush;

    // The popup chose an item.
    void Choose(int index);
    // The height of the list's items.
    int ItemHeight() const { return m_nItemHeight; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setLabelText(const QString& text);

    struct Item {
        QString strText;
        int nData = 0;
    };

    int m_nId;
    QString m_strLabel;
    Qt::Alignment m_LabelAlignment = Qt::AlignCenter;
    CMCComboBoxPopup* m_pPopup = nullptr;
    std::vector<Item> m_aItems;
    int m_nCurSel = -1;
    int m_nItemHeight = 14;
    bool m_bSorted = false;
};
