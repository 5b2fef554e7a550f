/*
 * Fills a vertical layout from two runs of consecutive string ids, paragraphs first and links
 * after them, and closes on OK.
 */
#include "about/about_help_dlg.h"

#include "about/about_strings.h"
#include "about/hyperlink_ctrl.h"
#include "about/about_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace
{

constexpr int kParagraphWidth = 420;

} // namespace

CAboutHelpDlg::CAboutHelpDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(AboutText(IDS_ABOUT_HELP_CAPTION));
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < kAboutHelpParagraphs; ++i) {
        // Paragraph i is read from the first id plus i, so the ids must stay consecutive and match
        // the count.
        auto* paragraph = new QLabel(AboutText(IDS_ABOUT_HELP_FIRST_PARAGRAPH + i), this);
        paragraph->setWordWrap(true);
        paragraph->setFixedWidth(kParagraphWidth);
        layout->addWidget(paragraph);
    }
    for (int i = 0; i < kAboutHelpAddresses; ++i) {
        auto* link = new CHyperlinkCtrl(AboutText(IDS_ABOUT_HELP_FIRST_ADDRESS + i), this);
        // The dialog owns the link as its Qt parent; the vector only keeps a pointer for Links().
        m_apLinks.push_back(link);
        layout->addWidget(link, 0, Qt::AlignHCenter);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
