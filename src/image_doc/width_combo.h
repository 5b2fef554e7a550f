#pragma once
// The image toolbar's list of brush and line widths (1 to 50 pixels), put
// where the toolbar has its placeholder button (33194). Each entry shows a
// black bar as thick as the width (at most 10 pixels) and the width's
// number. The list is enabled while the placeholder's command is, that is
// while an image window is active, whose document keeps the selection in
// step with its width and takes the width chosen.

#include <QComboBox>
#include <functional>

class CCommandBars;
class QPainter;
class QRect;

// The placeholder's command.
inline constexpr int ID_PEN_WIDTH_LIST = 33194;
// The list's width in pixels and the height of its drop-down.
inline constexpr int kWidthListWidth = 80;
inline constexpr int kWidthListDropHeight = 200;

class CWidthComboBox : public QComboBox
{
public:
    explicit CWidthComboBox(QWidget* parent = nullptr);

    // Draws the entry of `width` in `rect`: the bar and the number.
    static void DrawItem(QPainter& painter, const QRect& rect, int width, bool selected);
    // Selects the entry of `width`; nothing for a width the list has not.
    void ShowWidth(int width);
    int CurrentWidth() const;

protected:
    // The closed list shows its entry as the drop-down does.
    void paintEvent(QPaintEvent* event) override;
};

// Puts a width list in place of the placeholder of the image toolbar that
// `bars` made, once; `chosen` gets each width the user picks. The list made
// now or before; null when the bars have no placeholder.
CWidthComboBox* CreateWidthCombo(CCommandBars& bars, std::function<void(int width)> chosen);

// The program's list, made on first use on the main frame's image toolbar:
// its choice goes to the active image document. Shows `width` in it.
void ShowPenWidthInList(int width);
