/*
 * Connects the page model to the framework: reads a file's pages into it, writes them out, and
 * turns menu commands into calls on it. The stored choices go into the model when it is built and
 * are taken back from it when the document ends. Save, Save As and the save at closing share one
 * path, DoSave, which returns to the Save dialog until the format fits the pages and the name may
 * be used. In that loop the format travels through the model: the dialog sets it, the check reads
 * it and the writer uses it.
 */
#include "image_doc/image_document.h"

#include "app/app.h"
#include "app/app_settings.h"
#include "app/file_filters.h"
#include "app/main_frame.h"
#include "app/user_dialogs.h"
#include "app/view.h"
#include "image_doc/image_commands.h"
#include "image_doc/image_doc_file.h"
#include "image_doc/image_doc_strings.h"
#include "image_doc/image_wait.h"
#include "image_doc/pen_switch.h"
#include "image_doc/width_combo.h"
#include "images/image_files.h"
#include "images/pdf_conversion_dialogs.h"
#include "images/pdf_to_tiff.h"
#include "images/pixel_ops.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"

#include <array>
#include <cmath>
#include <utility>

namespace
{

// Offsets of the "ImageDocument" settings block.
constexpr std::size_t kToolByte = 2;
constexpr std::size_t kPenWidthByte = 3;
constexpr std::size_t kSelectionModeDword = 4;
constexpr std::size_t kPenColourDword = 8;

// The save filters in order, with the format each writes and its extension.
struct SaveFilter {
    int nFormat;
    const char* pszExtension;
};
// The order must match the filter list loaded for the Save dialog, because the dialog answers with
// a 1-based place in that list: filter 4 is row 3 here, BMP.
constexpr std::array<SaveFilter, 4> kSaveFilters = {{
    {kFormatTiffNone, ".TIF"},
    {kFormatTiffPackBits, ".TIF"},
    {kFormatTiffGroup4, ".TIF"},
    {kFormatBmp, ".BMP"},
}};
// The filter preselected when the document's format is none of them.
constexpr int kDefaultSaveFilter = 2;

ImageEditorChoices storedChoices()
{
    ImageEditorChoices choices;
    choices.nPenWidth = g_ImageDocBlock.Byte(kPenWidthByte);
    choices.dwSelectionMode = g_ImageDocBlock.Dword(kSelectionModeDword);
    choices.dwPenColour = g_ImageDocBlock.Dword(kPenColourDword);
    // A stored value other than the transparent mode counts as opaque, so the model starts in one
    // of the two modes the menu can show.
    if (choices.dwSelectionMode != kSelectionTransparent)
        choices.dwSelectionMode = kSelectionOpaque;
    return choices;
}

void showPlain(int textId, platform::MsgIcon icon, std::vector<std::string> args = {})
{
    platform::Message message;
    message.textId = textId;
    message.captionId = IDS_IMAGE_CAPTION;
    message.icon = icon;
    message.args = std::move(args);
    platform::ShowMessage(message);
}

// The file name of `path` with its extension replaced by `extension`.
std::string withExtension(const std::string& path, const char* extension)
{
    const std::string folder = platform::GetDirectoryPart(path, true);
    std::string name = platform::GetFileTitlePart(path);
    const std::size_t dot = name.rfind('.');
    // A dot in first place is part of the name, not the start of an extension. With ".BMP",
    // "scan.old.tif" becomes "scan.old.BMP", and ".tif" becomes ".tif.BMP".
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return folder + name + extension;
}

} // namespace

CImageDocument::CImageDocument(CDocTemplate& docTemplate, IImageDialogs& dialogs)
    : CDocument(docTemplate), m_Model(storedChoices()), m_Dialogs(dialogs)
{
    registerCommands();
}

CImageDocument::~CImageDocument()
{
    // The views let go of the pages while this document is still whole.
    for (CView* view : GetViews())
        view->DetachDocument();
    // The block is shared by the image documents, so the one destroyed last leaves its pen and
    // selection mode for storedChoices to give the next.
    const ImageEditorChoices choices = m_Model.GetChoices();
    // Tool and pen width get one byte each, so both have to stay within 0 to 255 to come back
    // unchanged.
    g_ImageDocBlock.SetByte(kToolByte, static_cast<std::uint8_t>(choices.nTool));
    g_ImageDocBlock.SetByte(kPenWidthByte, static_cast<std::uint8_t>(choices.nPenWidth));
    g_ImageDocBlock.SetDword(kSelectionModeDword, choices.dwSelectionMode);
    g_ImageDocBlock.SetDword(kPenColourDword, choices.dwPenColour);
}

void CImageDocument::registerCommands()
{
    // This refers to the member, not to a local, so the handlers that capture it stay valid after
    // this method returns, for as long as the document lives.
    CImageDoc& doc = m_Model;
    // Shared by invert and the rotations: they need a page and are disabled while a piece of it
    // floats.
    auto noFloating = [&doc](CCmdUI& ui) {
        ui.Enable(doc.GetCurrentPage() != nullptr && doc.GetFloatingSelection() == nullptr);
    };
    // An empty path makes DoSave ask for a name; that is how a document cut to the page limit is
    // kept from overwriting its longer file.
    OnCommand(kCmdFileSave, [this] { DoSave(m_bMustSaveAs ? std::string() : GetPathName(), true); });
    OnCommand(kCmdFileSaveAs, [this] { DoSave({}, true); });
    OnCommand(
        kCmdDeletePage, [&doc] { doc.DeletePage(); },
        [&doc](CCmdUI& ui) { ui.Enable(doc.CanDeletePage()); });
    OnCommand(
        kCmdNextPage,
        [&doc] {
            // The object has a name so that it lasts until the handler returns; an unnamed
            // temporary would be gone before the page is turned.
            const CImageWait wait;
            doc.NextPage();
        },
        [&doc](CCmdUI& ui) { ui.Enable(doc.HasNextPage()); });
    OnCommand(
        kCmdPreviousPage,
        [&doc] {
            const CImageWait wait;
            doc.PreviousPage();
        },
        [&doc](CCmdUI& ui) { ui.Enable(doc.HasPreviousPage()); });
    OnCommand(
        kCmdUndo, [&doc] { doc.Undo(); }, [&doc](CCmdUI& ui) { ui.Enable(doc.CanUndo()); });
    OnCommand(
        kCmdRedo, [&doc] { doc.Redo(); }, [&doc](CCmdUI& ui) { ui.Enable(doc.CanRedo()); });
    OnCommand(
        kCmdInvert,
        [&doc] {
            const CImageWait wait;
            doc.InvertPage();
        },
        noFloating);
    OnCommand(kCmdRotateAny, [this] { RotateAny(); }, noFloating);
    OnCommand(
        kCmdRotateLeft,
        [&doc] {
            const CImageWait wait;
            // Positive degrees turn left and negative ones right, as the pair of quarter-turn
            // commands shows.
            doc.RotatePage(90, true, true);
        },
        noFloating);
    OnCommand(
        kCmdRotateRight,
        [&doc] {
            const CImageWait wait;
            doc.RotatePage(-90, true, true);
        },
        noFloating);
    OnCommandRange(
        kCmdToolFirst, kCmdToolLast,
        [&doc](int id) {
            doc.DropSelection();
            // The tool number is the distance from the first command id, so the ids must run in
            // the order of the tool numbers: kCmdToolFirst + 2 selects tool 2.
            doc.SetTool(id - kCmdToolFirst);
        },
        [&doc](CCmdUI& ui) { ui.SetRadio(doc.GetTool() == ui.GetID() - kCmdToolFirst); });
    // After each the bar's switch shows the pen's colour.
    OnCommand(
        kCmdPenBlack,
        [&doc] {
            doc.SetPenColour(kPenBlack);
            SetPenSwitchColor(kPenBlack);
        },
        [&doc](CCmdUI& ui) { ui.SetRadio(doc.GetPenColour() == kPenBlack); });
    OnCommand(
        kCmdPenWhite,
        [&doc] {
            doc.SetPenColour(kPenWhite);
            SetPenSwitchColor(kPenWhite);
        },
        [&doc](CCmdUI& ui) { ui.SetRadio(doc.GetPenColour() == kPenWhite); });
    OnCommand(
        kCmdPenSwitch,
        [&doc] {
            doc.SetPenColour(doc.GetPenColour() == kPenBlack ? kPenWhite : kPenBlack);
            SetPenSwitchColor(doc.GetPenColour());
        },
        [&doc](CCmdUI& ui) { ui.SetCheck(doc.GetPenColour() == kPenBlack ? 1 : 0); });
    // The toolbar's width list: enabled with an image window, showing its
    // document's width; the width chosen there is the document's.
    OnCommand(
        ID_PEN_WIDTH_LIST, [] {},
        [&doc](CCmdUI& ui) {
            // The command itself does nothing; its update handler does the work, copying the
            // model's width into the list each time the framework asks for the state.
            ui.Enable(true);
            ShowPenWidthInList(doc.GetPenWidth());
        });
    // Builds the update handler for one mode. The mode is captured by value because the parameter
    // is gone by the time the handler runs.
    auto modeUpdate = [&doc](std::uint32_t mode) {
        return [&doc, mode](CCmdUI& ui) {
            ui.Enable(ImageGetType(doc.GetCurrentPage()) == kImageBinary);
            ui.SetRadio(doc.GetSelectionMode() == mode);
        };
    };
    OnCommand(
        kCmdSelectTransparent, [&doc] { doc.SetSelectionMode(kSelectionTransparent); },
        modeUpdate(kSelectionTransparent));
    OnCommand(
        kCmdSelectOpaque, [&doc] { doc.SetSelectionMode(kSelectionOpaque); },
        modeUpdate(kSelectionOpaque));
    OnCommand(
        kCmdConvertToBinary, [this] { ConvertToBinary(); },
        [&doc](CCmdUI& ui) { ui.Enable(doc.CanThreshold()); });
    OnCommand(kCmdImageInfo, [this] { ShowImageInfo(); });
}

bool CImageDocument::OnOpenDocument(const std::string& path)
{
    if (IsPdfPath(path)) {
        // The PDF's pages open as the TIFF file they are turned into, in a
        // document of their own; this one never opens.
        const std::string tiff = TiffPathForPdf(path);
        if (ConvertPdfToTiff(path, tiff)) {
            if (CApp* app = GetApp())
                app->OpenDocumentFile(tiff);
        }
        return false;
    }
    ImageOpenReport report;
    if (!OpenImagePages(m_Model, path, &report)) {
        // When the file could not be read the reader has already told the user, so a message
        // appears only for a file that was read but whose pages could not be taken.
        if (report.bRead) {
            showPlain(report.nFormat == kBmpCompressed ? IDS_CANNOT_OPEN_COMPRESSED
                                                       : IDS_CANNOT_OPEN_KIND,
                      platform::MsgIcon::Warning);
        }
        return false;
    }
    if (report.nFilePages > kImageDocMaxPages) {
        // From here Save and closing ask for a name. DoSave clears the flag once the pages are in
        // a file that becomes the document's own.
        m_bMustSaveAs = true;
        showPlain(IDS_PAGES_CUT, platform::MsgIcon::Information,
                  {platform::GetFileTitlePart(path), std::to_string(report.nFilePages),
                   std::to_string(kImageDocMaxPages)});
    }
    if (CApp* app = GetApp(); app != nullptr && app->GetMainFrame() != nullptr)
        app->GetMainFrame()->ActivateDocType(4);
    return true;
}

bool CImageDocument::SaveForClose()
{
    return DoSave(m_bMustSaveAs ? std::string() : GetPathName(), true);
}

// Turns the format check into a yes or no for DoSave and tells the user why when the pages and the
// format do not go together.
bool CImageDocument::checkFormatShowing()
{
    switch (CheckSaveFormat(m_Model)) {
    case SaveFormatCheck::Passes:
        return true;
    case SaveFormatCheck::GreyAsGroup4:
        showPlain(IDS_NO_GREY_GROUP4, platform::MsgIcon::None);
        return false;
    case SaveFormatCheck::MultiPageBmp:
        showPlain(IDS_NO_MULTIPAGE_BMP, platform::MsgIcon::None);
        return false;
    // No message is needed: CheckSaveFormat has already put a fitting format into the model, and
    // false sends DoSave to the dialog, where that format is preselected.
    case SaveFormatCheck::UnknownFormat:
        return false;
    }
    return false;
}

bool CImageDocument::DoSave(std::string path, bool replace)
{
    if (m_Model.GetCurrentPage() == nullptr)
        return false;
    bool fits = false;
    if (!path.empty()) {
        fits = checkFormatShowing();
    } else {
        m_Model.SetFileFormat(ProposedSaveFormat(m_Model));
        // The result can be ignored: with an empty path the loop below runs at least once and
        // checks again after the user has chosen.
        CheckSaveFormat(m_Model);
    }
    // Each round needs both a name and a fitting format. If three pages are to be saved as BMP,
    // the check refuses, and the dialog opens again with the refused name proposed until another
    // format is picked or the user cancels.
    while (path.empty() || !fits) {
        const std::optional<ChosenName> chosen = askSaveFileName(path, replace);
        // Cancelling leaves before anything is written, so the pages still count as modified and a
        // close that asked for the save learns that it did not happen.
        if (!chosen)
            return false;
        path = chosen->strPath;
        // The extension the format gives can name a file the dialog never
        // asked about: it is replaced only when the user says so, else the
        // name is asked again.
        fits = checkFormatShowing() &&
               (chosen->bConfirmed || platform::MayReplaceFile(path, IDS_IMAGE_CAPTION));
    }
    if (SaveImagePages(m_Model, path) != kImageOk) {
        showPlain(IDS_SAVE_FAILED, platform::MsgIcon::Warning);
        return false;
    }
    // Cleared only after the writer has succeeded; a failed save returns above with the document
    // still modified and its path unchanged.
    m_Model.SetModified(false);
    if (replace) {
        SetPathName(path);
        m_bMustSaveAs = false;
        UpdateFrameTitles();
    }
    return true;
}

std::optional<CImageDocument::ChosenName> CImageDocument::askSaveFileName(const std::string& path,
                                                                         bool replace)
{
    CApp* app = GetApp();
    if (app == nullptr)
        return std::nullopt;
    const std::string& named = path.empty() ? GetPathName() : path;
    std::string proposed = platform::GetFileTitlePart(named);
    if (const std::size_t dot = proposed.rfind('.'); dot != std::string::npos && dot > 0)
        proposed.resize(dot);
    // A document without a file has no name to propose, so its title stands in, but only when the
    // saved file is to become the document's.
    if (proposed.empty() && replace)
        proposed = GetTitle();
    FileDialogRequest request;
    request.bSave = true;
    request.filters = LoadFileFilters(IDR_FILTER_SAVE_IMAGE);
    request.nFilterIndex = kDefaultSaveFilter;
    // Filter numbers start at 1: PackBits is in row 1, so it preselects filter 2. A format found
    // in no row leaves the default.
    for (std::size_t i = 0; i < kSaveFilters.size(); ++i) {
        if (kSaveFilters[i].nFormat == m_Model.GetFileFormat())
            request.nFilterIndex = static_cast<int>(i) + 1;
    }
    request.folder = g_strDirSaveImage;
    request.fileName = proposed;
    const std::optional<FileDialogAnswer> answer = app->Dialogs().ChooseFiles(request);
    if (!answer || answer->files.empty())
        return std::nullopt;
    // The answer is brought into 1 to 4 before it becomes a row, so an index of 0 gives row 0 and
    // an index of 9 gives row 3 instead of reading outside the table.
    const std::size_t row = static_cast<std::size_t>(
        std::clamp(answer->nFilterIndex, 1, static_cast<int>(kSaveFilters.size())) - 1);
    const std::string& chosen = answer->files.front();
    g_strDirSaveImage = platform::GetDirectoryPart(chosen, false);
    // The format has to be in the model before this returns, since DoSave checks the model's
    // format next.
    m_Model.SetFileFormat(kSaveFilters[row].nFormat);
    ChosenName name;
    name.strPath = withExtension(chosen, kSaveFilters[row].pszExtension);
    // The comparison is exact, including case: "scan.TIF" saved as TIFF stays as typed and counts
    // as confirmed, while "scan.tif" becomes "scan.TIF" and goes through DoSave's own question
    // about replacing.
    name.bConfirmed = name.strPath == chosen;
    return name;
}

void CImageDocument::RotateAny()
{
    RotateChoice choice;
    if (!m_Dialogs.AskRotate(choice))
        return;
    // The fraction is cut off towards zero, so 12.7 turns the page by 12 degrees and 0.9 leaves it
    // as it is.
    const int degrees = static_cast<int>(choice.dAngle);
    if (degrees == 0)
        return;
    const CImageWait wait;
    m_Model.RotatePage(degrees, choice.nMode == 1, true);
}

// Runs the dialog again after each preview. While a preview is shown, the model holds the 1-bit
// page and this method owns the grey one.
void CImageDocument::ConvertToBinary()
{
    const ImageRecord* page = m_Model.GetCurrentPage();
    if (!m_Model.CanThreshold())
        return;
    m_Threshold.nLevel = ImageAutoThreshold(page);
    m_Threshold.bShowNote = false;
    ImageRecordPtr waiting; // the grey page while its preview is shown
    for (;;) {
        const int result = m_Dialogs.RunThreshold(m_Threshold);
        // The grey page goes back before the answer is looked at, so each preview and the final
        // conversion start from grey, not from the previous 1-bit result.
        if (waiting != nullptr) {
            m_Model.ExchangeCurrentPage(std::move(waiting));
            waiting.reset();
        }
        if (result == kThresholdPreview) {
            ImageRecordPtr preview = ImageNew();
            // If the preview cannot be made, `waiting` stays null, the grey page remains current
            // and the dialog simply opens again.
            if (preview != nullptr &&
                ImageThreshold(preview.get(), m_Model.GetCurrentPage(), m_Threshold.nLevel) ==
                    kImageOk)
                waiting = m_Model.ExchangeCurrentPage(std::move(preview));
            m_Model.NotifyChanged();
            continue;
        }
        if (result == kDialogOk) {
            const CImageWait wait;
            m_Model.ThresholdPage(m_Threshold.nLevel);
        } else {
            // Leaving without OK has put the grey page back above; this makes the view draw it in
            // place of the preview.
            m_Model.NotifyChanged();
        }
        return;
    }
}

void CImageDocument::ShowImageInfo()
{
    const ImageRecord* page = m_Model.GetCurrentPage();
    if (page == nullptr)
        return;
    ImageInfoRequest request;
    ImageRecordPtr binary;
    if (ImageGetType(page) != kImageBinary) {
        binary = ImageNew();
        if (binary != nullptr &&
            ImageThreshold(binary.get(), page, ImageAutoThreshold(page)) != kImageOk)
            binary.reset();
    }
    // The dialog gets a 1-bit copy of a grey page, or the page itself when no copy could be made.
    // The copy is owned here and lives until the dialog has closed.
    request.pPage = binary != nullptr ? binary.get() : page;
    request.parts = SplitImageFileName(GetPathName().empty() ? GetTitle() : GetPathName());
    request.nPage = m_Model.GetCurrentIndex() + 1;
    // Header and bit count come from the real page, so the dialog does not report the 1-bit copy's
    // values for a grey page.
    request.header = *ImageGetBitmapInfo(page);
    request.nBitsOverride = ImageGetBitCount(page);
    request.nUnit = g_ImageDocBlock.Byte(kImageInfoUnitByte);
    // The unit is remembered only when the dialog returns true.
    if (m_Dialogs.ShowImageInfo(request))
        g_ImageDocBlock.SetByte(kImageInfoUnitByte, static_cast<std::uint8_t>(request.nUnit));
}
