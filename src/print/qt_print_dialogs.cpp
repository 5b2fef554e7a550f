/*
 * Asks the user about a print run through modal Qt dialogs and hands back plain values, so that
 * the printing code builds no windows itself. CQtPrintDialogs makes a dialog for each question,
 * waits for it and reads the answer, with an empty optional or false standing for Cancel. The
 * status window is the exception: it is shown without waiting and handed to the caller, and the
 * page loop then feeds it page numbers and polls it for Cancel.
 */
#include "print/qt_print_dialogs.h"

#include "platform/string_table.h"
#include "print/print_strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace
{

// The table's bytes are taken as UTF-8, which is how fromStdString reads them.
QString text(int id)
{
    return QString::fromStdString(std::string(platform::LoadString(id)));
}

} // namespace

CPrintScopeDlg::CPrintScopeDlg(QWidget* parent) : QDialog(parent), m_pScope(new QComboBox(this))
{
    setWindowTitle(text(IDS_PRINT_CAPTION));
    // The order of the items matters: Scope and SetScope use the combo box index itself as
    // kPrintCurrentPart or kPrintAllParts.
    m_pScope->addItem(text(IDS_PRINT_CURRENT_PART));
    m_pScope->addItem(text(IDS_PRINT_ALL_PARTS));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pScope);
    layout->addWidget(buttons);
}

int CPrintScopeDlg::Scope() const
{
    // Any other index, including the -1 of a box with no selection, reads as the current part.
    return m_pScope->currentIndex() == kPrintAllParts ? kPrintAllParts : kPrintCurrentPart;
}

void CPrintScopeDlg::SetScope(int scope)
{
    m_pScope->setCurrentIndex(scope == kPrintAllParts ? kPrintAllParts : kPrintCurrentPart);
}

std::optional<int> CQtPrintDialogs::ChoosePrintScope()
{
    CPrintScopeDlg dialog(m_pParent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Scope();
}

// Fills from and to only once the dialog is accepted; after Cancel they keep the caller's values.
// False also covers a chosen range that holds no page of the run.
bool CQtPrintDialogs::ChoosePrinter(QPrinter& printer, int minPage, int maxPage, int& from, int& to)
{
    printer.setFromTo(minPage, maxPage);
    QPrintDialog dialog(&printer, m_pParent);
    dialog.setMinMax(minPage, maxPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    from = minPage;
    to = maxPage;
    // The printer's page numbers count only when the user picked a page range; any other choice
    // prints the whole run. With pages 1 to 7, a choice of 5 to 12 becomes 5 to 7.
    if (printer.printRange() == QPrinter::PageRange) {
        from = std::max(printer.fromPage(), minPage);
        to = std::min(printer.toPage(), maxPage);
    }
    // A range wholly past the end turns round when clamped: 9 to 12 of 7 pages becomes 9 to 7, and
    // nothing is printed.
    return from <= to;
}

std::optional<std::string> CQtPrintDialogs::ChoosePdfFile(const std::string& suggestion)
{
    QFileDialog dialog(m_pParent, text(IDS_SAVE_AS_PDF), QString::fromStdString(suggestion),
                       text(IDS_PDF_FILTER));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt adds this when the typed name has no suffix; a name with another suffix comes back
    // unchanged.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

void CQtPrintDialogs::ShowPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint)
{
    QPrintPreviewDialog dialog(&printer, m_pParent);
    // Qt may ask for painting several times, for instance after the page setup changes, so paint
    // has to be repeatable. Capturing it by reference holds because exec returns only after the
    // preview has closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&paint](QPrinter* target) { paint(*target); });
    dialog.exec();
}

// The radio buttons start without a parent; adding them to the group box's layout makes the box
// their owner. Sharing that parent is also what makes them exclude each other.
CPrintDriverDlg::CPrintDriverDlg(QWidget* parent)
    : QDialog(parent), m_pOwn(new QRadioButton(text(IDS_PRINT_DRIVER_OWN))),
      m_pSystem(new QRadioButton(text(IDS_PRINT_DRIVER_SYSTEM))),
      m_pDoNotShow(new QCheckBox(text(IDS_PRINT_DRIVER_DONT_SHOW), this))
{
    setWindowTitle(text(IDS_PRINT_DRIVER_CAPTION));
    auto* group = new QGroupBox(text(IDS_PRINT_DRIVER_QUESTION), this);
    auto* choices = new QVBoxLayout(group);
    choices->addWidget(m_pOwn);
    choices->addWidget(m_pSystem);
    m_pOwn->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_pDoNotShow);
    layout->addWidget(buttons);
}

PrintDriverChoice CPrintDriverDlg::GetChoice() const
{
    return PrintDriverChoice{m_pSystem->isChecked() ? kPrintDriverSystem : kPrintDriverOwn,
                             m_pDoNotShow->isChecked()};
}

// Any value but kPrintDriverSystem picks the program's own driver. Checking one button clears the
// other, so a single call is enough.
void CPrintDriverDlg::SetDriver(int driver)
{
    (driver == kPrintDriverSystem ? m_pSystem : m_pOwn)->setChecked(true);
}

CPrintStatusDlg::CPrintStatusDlg(const std::string& document, const std::string& printer,
                                 QWidget* parent)
    : QDialog(parent), m_pPage(new QLabel(this))
{
    setWindowTitle(text(IDS_PRINTING));
    // Input to the other windows is blocked, so the score can't be edited by the user while
    // SetPage lets events through in the middle of a run.
    setWindowModality(Qt::ApplicationModal);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    m_pCancel = buttons->button(QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromStdString(document), this));
    layout->addWidget(new QLabel(QString::fromStdString(printer), this));
    layout->addWidget(m_pPage);
    layout->addWidget(buttons);
    // Cancel just raises a flag and leaves the window up; the page loop reads the flag after its
    // next SetPage and stops before beginning that page.
    connect(m_pCancel, &QPushButton::clicked, this, [this] { m_bCancelled = true; });
}

void CPrintStatusDlg::SetPage(int page)
{
    m_pPage->setText(text(IDS_PRINT_PAGE).replace(QStringLiteral("%u"), QString::number(page)));
    // The window answers between pages, so that Cancel is heard.
    QCoreApplication::processEvents();
}

std::optional<PrintDriverChoice> CQtPrintDialogs::ChoosePrintDriver(int driver)
{
    CPrintDriverDlg dialog(m_pParent);
    dialog.SetDriver(driver);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetChoice();
}

// Uses show rather than exec, since the caller has to go on printing. The window stays until the
// returned pointer is destroyed.
std::unique_ptr<IPrintStatus> CQtPrintDialogs::ShowPrintStatus(const std::string& document,
                                                               const std::string& printer)
{
    auto status = std::make_unique<CPrintStatusDlg>(document, printer, m_pParent);
    status->show();
    return status;
}
