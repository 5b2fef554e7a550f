#include "app/qt_begin_recognition.h"

#include "images/pdf_conversion_dialogs.h"
#include "images/recognition_dialogs.h"

#include <QApplication>
#include <QFileDialog>

bool CQtBeginRecognition::Run(CPageList& list)
{
    QWidget* parent = QApplication::activeWindow();
    CBeginRecognitionDlg::Services services;
    services.convertPdf = [](const std::string& pdfPath, const std::string& tiffPath) {
        return ConvertPdfToTiff(pdfPath, tiffPath);
    };
    services.chooseFiles = [parent] {
        std::vector<std::string> files;
        for (const QString& file : QFileDialog::getOpenFileNames(
                 parent, {}, {}, QStringLiteral("Images (*.tif *.tiff *.bmp *.pdf);;All files (*)")))
            files.push_back(file.toStdString());
        return files;
    };
    services.chooseSaveFile = [parent]() -> std::pair<std::string, int> {
        const QString file = QFileDialog::getSaveFileName(parent, {}, {}, QStringLiteral("TIFF (*.tif)"));
        if (file.isEmpty())
            return {};
        return {file.toStdString(), kSaveGroup4};
    };
    CBeginRecognitionDlg dialog(parent, list, m_Options, std::move(services));
    return dialog.exec() == QDialog::Accepted;
}
