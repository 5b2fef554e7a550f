#pragma once
// The dialogs of the PDF to TIFF conversion, and the conversion as the
// program runs it: these dialogs and the system's Ghostscript library.

#include "images/pdf_to_tiff.h"

#include <QDialog>
#include <string>

class QRadioButton;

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
