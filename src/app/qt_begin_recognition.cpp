#include "app/qt_begin_recognition.h"

#include "app/app.h"
#include "app/app_flags.h"
#include "app/app_settings.h"
#include "app/file_filters.h"
#include "app/user_dialogs.h"
#include "image_doc/qt_image_dialogs.h"
#include "images/part_name_dlg.h"
#include "images/pdf_conversion_dialogs.h"
#include "images/recognition_dialogs.h"
#include "images/recognition_options.h"

#include <QApplication>
#include <QTimer>

namespace
{

RecognitionOptions storedOptions()
{
    return DecodeRecognitionOptions(g_VovDocBlock.m_abBytes).value_or(RecognitionOptions{});
}

// Add Files: image files from the recognition folder, or from a folder
// chosen first; the filter and the folder of the files are remembered.
std::vector<std::string> chooseFilesToRecognize(CApp& app, bool chooseFolder)
{
    FileDialogRequest request;
    request.bMultiple = true;
    request.filters = LoadFileFilters(IDR_FILTER_RECOGNIZE);
    // The block keeps the filter's row; 0 before any was chosen.
    request.nFilterIndex = std::max<int>(g_AppBlock.m_bImageFilter, 1);
    request.folder = g_strDirRecog;
    if (chooseFolder)
        request.folder = app.Dialogs().BrowseForFolder(IDS_SELECT_FOLDER, g_strDirRecog)
                             .value_or(g_strDirRecog);
    const std::optional<FileDialogAnswer> answer = app.Dialogs().ChooseFiles(request);
    if (!answer || answer->files.empty())
        return {};
    g_AppBlock.m_bImageFilter = static_cast<std::uint8_t>(answer->nFilterIndex);
    g_strDirRecog = FolderOfPath(answer->files.front());
    return answer->files;
}

// Save As: a TIFF file, Group 4 unless the first filter is chosen.
std::pair<std::string, int> chooseFileToSave(CApp& app)
{
    FileDialogRequest request;
    request.bSave = true;
    request.filters = LoadFileFilters(IDR_FILTER_SAVE_SCAN);
    request.nFilterIndex = 2;
    request.defaultExtension = "tif";
    const std::optional<FileDialogAnswer> answer = app.Dialogs().ChooseFiles(request);
    if (!answer || answer->files.empty())
        return {};
    return {answer->files.front(), answer->nFilterIndex == 1 ? kSaveUncompressed : kSaveGroup4};
}

} // namespace

bool CQtBeginRecognition::Run(CPageList& list)
{
    QWidget* parent = QApplication::activeWindow();
    // The PDF files added while the dialog is open are converted in one
    // worker, started and warmed once the dialog is up, while the user
    // chooses the files; it ends with the dialog.
    CPdfConversions conversions;
    CBeginRecognitionDlg::Services services;
    services.askThreshold = [this](int proposedLevel) { return AskThreshold(proposedLevel); };
    services.convertPdf = [&conversions](const std::string& pdfPath, const std::string& tiffPath) {
        return conversions.Convert(pdfPath, tiffPath);
    };
    if (CApp* app = GetApp()) {
        services.chooseFiles = [app](bool chooseFolder) {
            return chooseFilesToRecognize(*app, chooseFolder);
        };
        services.chooseSaveFile = [app] { return chooseFileToSave(*app); };
        services.addRecentFile = [app](const std::string& path) {
            app->GetRecentFiles().Add(path);
        };
    }
    if ((g_AppBlock.m_dwFlags & kAppFlagAskPartName) != 0)
        services.askPartName = [parent](std::string& name) {
            CPartNameDlg dialog{parent};
            dialog.SetName(name);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            name = dialog.Name();
            return true;
        };
    // Either way the dialog ends, the options are stored.
    RecognitionOptions options = storedOptions();
    CBeginRecognitionDlg dialog(parent, list, options, std::move(services));
    QTimer::singleShot(0, &dialog, [&conversions] { conversions.Warm(); });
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

int CQtBeginRecognition::AskThreshold(int proposedLevel)
{
    return AskThresholdLevel(proposedLevel);
}
