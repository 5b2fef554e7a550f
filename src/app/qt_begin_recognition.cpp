#include "app/qt_begin_recognition.h"

#include "images/pdf_conversion_dialogs.h"
#include "images/recognition_dialogs.h"

#include "images/recognition_options.h"

#include <QApplication>
#include <QFileDialog>

namespace
{

RecognitionOptions storedOptions()
{
    return DecodeRecognitionOptions(g_VovDocBlock.m_abBytes).value_or(RecognitionOptions{});
}

} // namespace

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
    // Either way the dialog ends, the options are stored.
    RecognitionOptions options = storedOptions();
    CBeginRecognitionDlg dialog(parent, list, options, std::move(services));
    const bool begun = dialog.exec() == QDialog::Accepted;
    EncodeRecognitionOptions(options, g_VovDocBlock.m_abBytes);
    return begun;
}

bool CQtBeginRecognition::RunOptions()
{
    RecognitionOptions options = storedOptions();
    CRecognitionOptionsDlg dialog(QApplication::activeWindow(), options);
    const bool begun = dialog.exec() == QDialog::Accepted;
    EncodeRecognitionOptions(options, g_VovDocBlock.m_abBytes);
    return begun;
}
