// The trimming of a toolbar's separators: walked from the last button to the
// first, hidden buttons skipped, a separator goes when what follows it is a
// separator or the end, and a separator left first goes too.

#include "app/main_frame.h"

#include <QAction>
#include <QToolBar>
#include <gtest/gtest.h>

namespace
{

// "|" a separator, a letter a button, a letter in brackets a hidden button.
void fill(QToolBar& bar, const std::string& layout)
{
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (layout[i] == '|') {
            bar.addSeparator();
        } else if (layout[i] == '(') {
            bar.addAction(QString(QChar(layout[i + 1])))->setVisible(false);
            i += 2;
        } else {
            bar.addAction(QString(QChar(layout[i])));
        }
    }
}

std::string layoutOf(const QToolBar& bar)
{
    std::string text;
    for (const QAction* action : bar.actions()) {
        if (action->isSeparator())
            text += '|';
        else if (!action->isVisible())
            text += "(" + action->text().toStdString() + ")";
        else
            text += action->text().toStdString();
    }
    return text;
}

} // namespace

TEST(ToolbarSeparators, DoubledAndEndSeparatorsGo)
{
    struct Row {
        const char* name;
        const char* before;
        const char* after;
    };
    const Row rows[] = {
        {"nothing to trim", "a|b", "a|b"},
        {"a doubled separator", "a||b", "a|b"},
        {"separators at both ends", "|a|b|", "a|b"},
        {"a hidden button between two separators", "a|(h)|b", "a(h)|b"},
        {"a hidden last button behind a separator", "a|(s)", "a(s)"},
        {"only separators", "|||", ""},
        {"a hidden first button before a separator", "(s)|a", "(s)a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QToolBar bar;
        fill(bar, row.before);
        TrimToolbarSeparators(bar);
        EXPECT_EQ(layoutOf(bar), row.after);
    }
}
