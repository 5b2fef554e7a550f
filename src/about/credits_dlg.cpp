/*
 * Pages through the credits in one read-only text field. The constructor shows page 0, and each
 * click on the button goes through onNext, which shows the page m_nNextPage names and then
 * advances it. Captions and the button text are chosen from the advanced counter, so it stands one
 * ahead of the page on view.
 */
#include "about/credits_dlg.h"

#include "about/about_strings.h"
#include "about/credits_text.h"
#include "about/about_text.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QVBoxLayout>

namespace
{

// 217 x 82 dialog units.
constexpr int kCreditsPageWidth = 360;
constexpr int kCreditsPageHeight = 120;
constexpr int kCreditsIconSide = 32;

} // namespace

CCreditsDlg::CCreditsDlg(QWidget* parent)
    : QDialog(parent), m_pPage(new QTextEdit(this)), m_pNext(new QPushButton(AboutText(IDS_CREDITS_NEXT), this))
{
    setWindowTitle(AboutText(IDS_CREDITS_PUBLISHER));
    auto* layout = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(kCreditsIconSide, kCreditsIconSide));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    auto* column = new QVBoxLayout;
    m_pPage->setReadOnly(true);
    m_pPage->setFixedSize(kCreditsPageWidth, kCreditsPageHeight);
    QPalette white = m_pPage->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    m_pPage->setPalette(white);
    column->addWidget(m_pPage);
    // "Next" is the default button; only Escape cancels (no Cancel button).
    m_pNext->setDefault(true);
    connect(m_pNext, &QPushButton::clicked, this, [this] { onNext(); });
    column->addWidget(m_pNext, 0, Qt::AlignRight);
    layout->addLayout(column);
    // The counter must follow the page shown here, or the first click would repeat page 0.
    showPage(0);
    m_nNextPage = 1;
}

void CCreditsDlg::showPage(int page)
{
    m_pPage->setPlainText(QString::fromUtf8(CreditsPage(page)));
    // Setting plain text replaces the document's contents, so centring is applied again for each
    // page, over a selection of all its paragraphs.
    QTextCursor all(m_pPage->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
}

void CCreditsDlg::onNext()
{
    // After the last page the counter equals the page count, so the next click closes the dialog
    // instead of asking for a page 5.
    if (m_nNextPage >= kCreditsPages) {
        accept();
        return;
    }
    showPage(m_nNextPage);
    ++m_nNextPage;
    // The counter is already advanced: 3 means that page 2 has just appeared. Page 3 keeps the
    // same caption.
    if (m_nNextPage == 3)
        setWindowTitle(AboutText(IDS_CREDITS_DEVELOPERS));
    if (m_nNextPage == kCreditsPages) {
        setWindowTitle(AboutText(IDS_CREDITS_MUSIC));
        m_pNext->setText(AboutText(IDS_BUTTON_OK));
    }
}

void CCreditsDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Without Shift the event gets the ordinary dialog handling.
    if ((event->modifiers() & Qt::ShiftModifier) == 0) {
        QDialog::mouseDoubleClickEvent(event);
        return;
    }
    const QString stored =
        QString::fromUtf8(CreditsStoredForm(m_pPage->toPlainText().toStdString()));
    // The counter is untouched, so the button still goes on to the following page.
    m_pPage->setPlainText(stored);
    m_pPage->selectAll();
    QApplication::clipboard()->setText(stored);
}
