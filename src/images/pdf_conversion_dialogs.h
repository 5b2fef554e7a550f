#pragma once
// The dialogs of the PDF to TIFF conversion, and the conversion as the
// program runs it: these dialogs and the system's Ghostscript library.

#include "images/pdf_to_tiff.h"

#include <QDialog>
#include <memory>
#include <string>

class QRadioButton;

namespace platform
{
class CGhostscriptProcess;
}

// The modeless notice shown while Ghostscript works: both paths and "Please
// wait...".
class CPDFtoTIFFDlg : public QDialog
{
public:
    CPDFtoTIFFDlg(const QString& pdfPath, const QString& tiffPath, QWidget* parent = nullptr);
};

// The question about a TIFF file already there: delete it and convert again
// (choice 0, the default) or use it (choice 1), OK or Cancel.
class CPdfToTiffFileExistDlg : public QDialog
{
public:
    explicit CPdfToTiffFileExistDlg(const QString& tiffPath, QWidget* parent = nullptr);

    int Choice() const;
    void SetChoice(int choice);
    // The answer of a dialog that ended with `result`.
    ExistingTiffChoice Answer(int result) const;

private:
    QRadioButton* m_pConvertAgain;
    QRadioButton* m_pUseExisting;
};

// The conversion's dialogs as Qt shows them, over the active window.
class CQtPdfConversionDialogs : public IPdfConversionDialogs
{
public:
    ExistingTiffChoice AskExistingTiff(const std::string& tiffPath) override;
    std::unique_ptr<CConversionNotice> ShowNotice(const std::string& pdfPath,
                                                  const std::string& tiffPath) override;
};

// ConvertPdfToTiff with these dialogs and the system's Ghostscript, run in a
// process of its own.
bool ConvertPdfToTiff(const std::string& pdfPath, const std::string& tiffPath);

// The PDF conversions of a dialog in which the user chooses files that may
// be PDF files: they share one Ghostscript worker, started and warmed by a
// small conversion of its own when Warm is called (as the dialog opens,
// while the user is still choosing), so that the first conversion waits for
// no worker's start and no memory the library faults in on its first run.
// The worker serves one conversion after another; a conversion cancelled or
// failed ends it and the next starts a fresh one. It ends with the object:
// a forked worker keeps the program's memory as it was at the fork, which a
// worker kept for the program's whole life would hold on to.
class CPdfConversions
{
public:
    CPdfConversions();
    ~CPdfConversions();
    CPdfConversions(const CPdfConversions&) = delete;
    CPdfConversions& operator=(const CPdfConversions&) = delete;

    // Starts and warms the worker unless it runs already; returns at once.
    void Warm();
    // ConvertPdfToTiff with the Qt dialogs, on the shared worker.
    bool Convert(const std::string& pdfPath, const std::string& tiffPath);

private:
    std::unique_ptr<platform::CGhostscriptProcess> m_pGhostscript;
};
