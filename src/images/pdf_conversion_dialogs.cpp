/*
 * Supplies the windows and the Ghostscript process for converting a PDF file into a TIFF file.
 * CQtPdfConversionDialogs asks what to do with an existing TIFF file and hands out a notice that
 * stays up as long as the caller keeps the object. The free ConvertPdfToTiff makes a process for
 * one conversion, while CPdfConversions keeps one across calls, so that Warm can prepare it before
 * Convert. Both pass on to the overload that takes the dialogs and the process.
 */
#include "images/pdf_conversion_dialogs.h"

#include "images/image_strings.h"
#include "images/ui_text.h"
#include "platform/ghostscript_process.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

QLineEdit* readOnlyEdit(const QString& value)
{
    auto* edit = new QLineEdit(value);
    edit->setReadOnly(true);
    // Shows a long path from its beginning; the cursor would otherwise stand at the end and scroll
    // the start out of view.
    edit->setCursorPosition(0);
    return edit;
}

// Keeps the notice on screen while it lives.
class CNoticeWindow : public CConversionNotice
{
public:
    CNoticeWindow(const QString& pdfPath, const QString& tiffPath)
        : m_dialog(pdfPath, tiffPath, QApplication::activeWindow())
    {
        m_dialog.show();
        // The conversion keeps the program busy from here on: the notice is
        // drawn now or not at all.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Paints at once instead of queueing a paint event, which would wait for an event loop
        // that the conversion does not run.
        m_dialog.repaint();
    }

private:
    // Held by value, so that destroying the notice also takes the window off the screen.
    CPDFtoTIFFDlg m_dialog;
};

} // namespace

CPDFtoTIFFDlg::CPDFtoTIFFDlg(const QString& pdfPath, const QString& tiffPath, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(UiText(IDS_PDF_CONVERSION_CAPTION));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(UiText(IDS_PDF_CONVERTING)));
    layout->addWidget(readOnlyEdit(pdfPath));
    layout->addWidget(new QLabel(UiText(IDS_PDF_SAVED_AS)));
    layout->addWidget(readOnlyEdit(tiffPath));
    layout->addWidget(new QLabel(UiText(IDS_PDF_PLEASE_WAIT)));
}

CPdfToTiffFileExistDlg::CPdfToTiffFileExistDlg(const QString& tiffPath, QWidget* parent)
    : QDialog(parent), m_pConvertAgain(new QRadioButton(UiText(IDS_PDF_CONVERT_AGAIN))),
      m_pUseExisting(new QRadioButton(UiText(IDS_PDF_USE_EXISTING)))
{
    setWindowTitle(UiText(IDS_PDF_CONVERSION_CAPTION));
    // Preselected, so that pressing OK without a choice converts again.
    m_pConvertAgain->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(UiText(IDS_PDF_FILE_EXISTS)));
    layout->addWidget(readOnlyEdit(tiffPath));
    layout->addWidget(new QLabel(UiText(IDS_PDF_PREVIOUSLY_CONVERTED)));
    // Adding both buttons to the layout gives them the dialog as parent, and radio buttons with
    // the same parent exclude each other.
    layout->addWidget(m_pConvertAgain);
    layout->addWidget(m_pUseExisting);
    layout->addWidget(buttons);
}

int CPdfToTiffFileExistDlg::Choice() const
{
    return m_pUseExisting->isChecked() ? 1 : 0;
}

// Any value but 1 selects converting again, which matches the 0 that Choice returns for it.
void CPdfToTiffFileExistDlg::SetChoice(int choice)
{
    (choice == 1 ? m_pUseExisting : m_pConvertAgain)->setChecked(true);
}

ExistingTiffChoice CPdfToTiffFileExistDlg::Answer(int result) const
{
    // The result is tested first, as a radio button stays checked even when the dialog is
    // cancelled or closed.
    if (result != QDialog::Accepted)
        return ExistingTiffChoice::Cancel;
    return Choice() == 1 ? ExistingTiffChoice::UseExisting : ExistingTiffChoice::ConvertAgain;
}

ExistingTiffChoice CQtPdfConversionDialogs::AskExistingTiff(const std::string& tiffPath)
{
    CPdfToTiffFileExistDlg dialog(QString::fromStdString(tiffPath), QApplication::activeWindow());
    return dialog.Answer(dialog.exec());
}

std::unique_ptr<CConversionNotice> CQtPdfConversionDialogs::ShowNotice(const std::string& pdfPath,
                                                                       const std::string& tiffPath)
{
    // Ownership goes to the caller, who ends the notice by releasing it.
    return std::make_unique<CNoticeWindow>(QString::fromStdString(pdfPath),
                                           QString::fromStdString(tiffPath));
}

bool ConvertPdfToTiff(const std::string& pdfPath, const std::string& tiffPath)
{
    // The dialogs and the process live only for this call, so nothing started here serves a later
    // conversion.
    CQtPdfConversionDialogs dialogs;
    platform::CGhostscriptProcess ghostscript;
    return ConvertPdfToTiff(pdfPath, tiffPath, dialogs, ghostscript);
}

CPdfConversions::CPdfConversions()
    : m_pGhostscript(std::make_unique<platform::CGhostscriptProcess>())
{
}

CPdfConversions::~CPdfConversions() = default;

void CPdfConversions::Warm()
{
    // Without a worker warmed the conversion starts one, as ever.
    m_pGhostscript->Warm(PdfConversionWarmUp());
}

bool CPdfConversions::Convert(const std::string& pdfPath, const std::string& tiffPath)
{
    CQtPdfConversionDialogs dialogs;
    // Only the dialogs are new for each call; the process is the member that Warm works on.
    return ConvertPdfToTiff(pdfPath, tiffPath, dialogs, *m_pGhostscript);
}
