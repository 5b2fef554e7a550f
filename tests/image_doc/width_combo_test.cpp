// The image toolbar's width list on the real toolbar of the command table:
// it takes the placeholder's place once, offers the eleven widths, draws
// each entry's bar as thick as its width up to 10 pixels, follows the
// placeholder command's enabled state and hands on the width chosen.

#include "app/command_bars.h"
#include "app/command_table.h"
#include "app/main_frame.h"
#include "image_doc/image_doc.h"
#include "image_doc/width_combo.h"

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QToolBar>
#include <gtest/gtest.h>

#include <vector>

namespace width_combo_test
{
namespace
{

struct ImageBar {
    ImageBar() : bars([](int) {}, [](int id) { return CCmdUI(id); })
    {
        const ToolbarEntry* entry = FindToolbar(GetCommandTable(), IDR_IMAGE_TOOLBAR);
        EXPECT_NE(entry, nullptr);
        if (entry != nullptr)
            bar = bars.BuildToolBar(frame, *entry, true);
    }
    QMainWindow frame;
    CCommandBars bars;
    QToolBar* bar = nullptr;
};

// Rows of the bar's black in the column at the middle of an entry.
int barRows(int width)
{
    QImage item(kWidthListWidth, 16, QImage::Format_RGB32);
    item.fill(Qt::white);
    QPainter painter(&item);
    CWidthComboBox::DrawItem(painter, item.rect(), width, false);
    painter.end();
    int rows = 0;
    for (int y = 0; y < item.height(); ++y)
        rows += item.pixel(20, y) == qRgb(0, 0, 0) ? 1 : 0;
    return rows;
}

TEST(WidthCombo, TakesThePlaceholdersPlaceOnceWithTheElevenWidths)
{
    ImageBar image;
    std::vector<int> chosen;
    CWidthComboBox* list = CreateWidthCombo(image.bars, [&](int width) { chosen.push_back(width); });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parent(), image.bar);
    EXPECT_EQ(CreateWidthCombo(image.bars, {}), list) << "made once";
    ASSERT_EQ(list->count(), static_cast<int>(kPenWidths.size()));
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->itemData(i).toInt(), kPenWidths[static_cast<std::size_t>(i)]);
    for (QAction* placeholder : image.bars.Actions(ID_PEN_WIDTH_LIST))
        EXPECT_FALSE(image.bar->actions().contains(placeholder)) << "its button is gone";

    list->ShowWidth(15);
    EXPECT_EQ(list->CurrentWidth(), 15);
    // The closed list shows its entry's bar too.
    list->resize(kWidthListWidth, 24);
    const QImage closed = list->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int black = 0;
    for (int y = 0; y < closed.height(); ++y)
        for (int x = 0; x < closed.width(); ++x)
            black += closed.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
    EXPECT_GT(black, 10 * 20) << "a bar 10 pixels thick";
    list->ShowWidth(6);
    EXPECT_EQ(list->CurrentWidth(), 15) << "a width the list has not changes nothing";
    EXPECT_TRUE(chosen.empty()) << "showing a width is no choice";
    list->setCurrentIndex(list->findData(30));
    emit list->activated(list->currentIndex());
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(chosen.back(), 30);

    // Enabled as the placeholder's command is.
    for (const bool enabled : {false, true, false}) {
        for (QAction* placeholder : image.bars.Actions(ID_PEN_WIDTH_LIST))
            placeholder->setEnabled(enabled);
        EXPECT_EQ(list->isEnabled(), enabled);
    }
}

TEST(WidthCombo, AnEntrysBarIsAsThickAsItsWidthUpToTen)
{
    struct Row {
        int width;
        int rows;
    };
    const Row rows[] = {{1, 1}, {2, 2}, {5, 5}, {7, 7}, {10, 10}, {15, 10}, {50, 10}, {0, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(barRows(row.width), row.rows) << row.width;
}

TEST(WidthCombo, BarsWithoutThePlaceholderGetNoList)
{
    QMainWindow frame;
    CCommandBars bars([](int) {}, [](int id) { return CCmdUI(id); });
    const ToolbarEntry* entry = FindToolbar(GetCommandTable(), IDR_ORVANTA_TOOLBAR);
    ASSERT_NE(entry, nullptr);
    bars.BuildToolBar(frame, *entry, true);
    EXPECT_EQ(CreateWidthCombo(bars, {}), nullptr);
}

} // namespace
} // namespace width_combo_test
