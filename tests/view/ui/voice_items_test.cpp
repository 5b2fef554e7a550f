// The voice menu's items as a person sees them: the highlight while
// selected, the text, the voice's colour in the square at the right, a
// check mark only on the current voice.

#include "view/ui/voice_items.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace
{

constexpr int kBarHeight = 22;

QImage draw(int data, bool selected, bool checked, const QColor& voice)
{
    QImage image(MeasureVoiceItem(kBarHeight), QImage::Format_RGB32);
    // A colour the item does not use: a pixel that DrawVoiceItem leaves unpainted stays magenta
    // and counts as different from the background.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    DrawVoiceItem(painter, image.rect(), data, selected, checked, voice, QApplication::palette());
    return image;
}

// How many pixels of the item's left square differ from the background.
int markPixels(const QImage& image, const QColor& background)
{
    int count = 0;
    // Two pixels are left out on each side, so x and y run from 2 to 19 and a frame at the item's
    // edge is not taken for a mark.
    for (int y = 2; y < kBarHeight - 2; ++y)
        for (int x = 2; x < kBarHeight - 2; ++x)
            count += image.pixelColor(x, y) != background ? 1 : 0;
    return count;
}

TEST(VoiceItems, SelectionColourSquareAndCheckMark)
{
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(MeasureVoiceItem(kBarHeight), QSize(64, kBarHeight));
    struct Row {
        const char* name;
        int data;
        bool selected;
        bool checked;
        QColor voice;
    };
    const Row rows[] = {
        {"voice 2, plain", 2, false, false, QColor(255, 0, 0)},
        {"voice 3, selected", 3, true, false, QColor(0, 192, 0)},
        {"voice 1, current", 1, false, true, QColor(0, 0, 255)},
        {"all, selected and current", kVoiceItemAll, true, true, QColor(128, 128, 128)},
    };
    for (const Row& row : rows) {
        const QImage image = draw(row.data, row.selected, row.checked, row.voice);
        const QColor background =
            row.selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Window);
        EXPECT_EQ(image.pixelColor(0, 0), background) << row.name;
        // The column is 64 - 2 - 11 + 2 = 53 and the row 11, a point inside the colour square at
        // the right. The voice's colour must show there unchanged even when the item is
        // highlighted.
        EXPECT_EQ(image.pixelColor(64 - 2 - kBarHeight / 2 + 2, kBarHeight / 2), row.voice) << row.name;
        // The shape of the mark is left open, so a few pixels are enough; without a mark the
        // square must be wholly background.
        if (row.checked)
            EXPECT_GT(markPixels(image, background), 3) << row.name;
        else
            EXPECT_EQ(markPixels(image, background), 0) << row.name;
        // Some text between the mark and the square.
        int text = 0;
        // Columns 22 to 41 lie between the left and right squares, each as wide as the bar is
        // high.
        for (int y = 2; y < kBarHeight - 2; ++y)
            for (int x = kBarHeight; x < 64 - kBarHeight; ++x)
                text += image.pixelColor(x, y) != background ? 1 : 0;
        EXPECT_GT(text, 0) << row.name;
    }
}

TEST(VoiceItems, AnItemInAMenuTriggersItsAction)
{
    QMenu menu;
    QWidgetAction* item = MakeVoiceItem(&menu, 2, QColor(255, 0, 0), true, kBarHeight);
    // The menu emits triggered only for actions it holds, so the item has to be added before it is
    // triggered.
    menu.addAction(item);
    int chosen = 0;
    QObject::connect(&menu, &QMenu::triggered, [&chosen](QAction* action) { chosen = action->data().toInt(); });
    QWidget* widget = item->defaultWidget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->size(), QSize(64, kBarHeight));
    // The signal is delivered before trigger returns, so chosen can be read at once; it carries
    // the item's data, voice 2.
    item->trigger();
    EXPECT_EQ(chosen, 2);
}

} // namespace
