// View > Image Information: the scanned page behind the page the window
// shows, its size, depth and resolution; and View > Associate Image
// Files...: which scanned page each page of the score shows.

#include "app/score_view.h"

#include "app/emf_splitter.h"
#include "app/page_image_dialogs.h"
#include "app/score_document.h"
#include "app/score_view_dialogs.h"
#include "images/image_wrapper.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "platform/vov_document_block.h"
#include "view/ui/emf_view.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"

#include <cstring>

namespace
{

constexpr int kIdImageInformation = 32815;
constexpr int kIdAssociateImageFiles = 32814;
// The "VOVDocument" byte whose bit 0 keeps the dialog's Preview.
constexpr std::size_t kAssociatePreviewByte = 42;

// Writes the pages given a new image into the score through `cursor`;
// whether any was written.
bool writePageImages(ScoreContext* context, int cursor, const AssociateImagesChoice& choice)
{
    bool written = false;
    // The pages and their flags are read in parallel, so the loop ends with the shorter vector: of
    // five pages with four flags, the fifth is left alone.
    for (std::size_t n = 0; n < choice.m_aPages.size() && n < choice.m_abChanged.size(); ++n) {
        const PageImageItem& page = choice.m_aPages[n];
        // The tests run left to right and stop at the first that fails, so the page is selected
        // only once its part is. A failure skips this page and the loop goes on with the next.
        if (!choice.m_abChanged[n] || page.m_nFilePages < 1 ||
            SelectScorePart(context, cursor, page.m_nScorePart) == 0 ||
            SelectPage(context, cursor, page.m_nPage) == 0)
            continue;
        char* name = GetPageName(context, cursor);
        if (name == nullptr)
            continue;
        // strncpy adds no zero when the source fills the count, hence the one written by hand
        // below. A longer path is cut to the field's size less one.
        std::strncpy(name, page.m_strName.c_str(), sizeof(ScorePage::m_szName) - 1);
        name[sizeof(ScorePage::m_szName) - 1] = '\0';
        // The tag belongs with the name: showImageInformation() takes from it which page of the
        // image file to load.
        SetPageTag(context, cursor, page.m_nTag);
        written = true;
    }
    return written;
}

} // namespace

void CScoreView::showImageInformation()
{
    CScoreDocument* document = scoreDocument();
    CScore* score = document != nullptr ? document->GetModel().GetScore() : nullptr;
    if (score == nullptr || m_pWindow == nullptr)
        return;
    // The window's own cursor is used, so the information is about the page this window shows.
    const int cursor = m_pWindow->PageView().m_nCursor;
    if (document->GetModel().LocatePageImage(cursor) == 0)
        return;
    ScoreContext* context = score->GetContext();
    const char* name = GetPageName(context, cursor);
    // strnlen stops at the field's size, so a name that fills the field without a closing zero is
    // not read past its end.
    const std::string path(name, strnlen(name, sizeof(ScorePage::m_szName)));
    const int page = ImagePageOfTag(GetPageTag(context, cursor));
    CImage image;
    if (image.Load(path.c_str(), page) != kImgOk)
        return;
    CPageImageDialogs().ShowImageInfo(path, page, image);
}

// Collects the pages, asks, and then stores the preview option and the new images in turn. Cancel
// returns before either is stored.
void CScoreView::associateImageFiles()
{
    CScoreDocument* document = scoreDocument();
    CScore* score = document != nullptr ? document->GetModel().GetScore() : nullptr;
    if (score == nullptr || m_pWindow == nullptr)
        return;
    CEMFDoc& model = document->GetModel();
    std::vector<PageImageItem> pages;
    const int parts = model.CollectPageImages(pages);
    const std::uint8_t options = g_VovDocBlock.Byte(kAssociatePreviewByte);
    const std::optional<AssociateImagesChoice> choice =
        ScoreViewDialogs().AssociateImageFiles(pages, parts, (options & 1) != 0, m_pWindow);
    if (!choice)
        return;
    // Only bit 0 changes and the other seven are written back as read: 0x07 with the preview
    // switched off becomes 0x06.
    g_VovDocBlock.SetByte(kAssociatePreviewByte,
                          static_cast<std::uint8_t>((options & ~1) | (choice->m_bPreview ? 1 : 0)));
    const int cursor = m_pWindow->PageView().m_nCursor;
    bool written = false;
    {
        // writePageImages() moves this same cursor from page to page, so the guard covers just
        // this block and is gone before the panes are updated below.
        const CCursorGuard keep(score, cursor, true);
        written = writePageImages(score->GetContext(), cursor, *choice);
    }
    // An OK that wrote no page leaves the document's modified state as it was.
    if (written)
        document->SetModifiedFlag(true);
    model.CheckImageAssociations();
    // The window shows the scans as they now are: beside the score at once
    // when it had none.
    if (m_pSplitter->GetRowCount() == 2) {
        m_pWindow->OnUpdate(0);
        m_pSplitter->ImageView()->OnUpdate(0);
    } else {
        m_pSplitter->SplitRow(m_pSplitter->height() / 2);
    }
}

void CScoreView::registerImageCommands()
{
    OnCommand(kIdAssociateImageFiles, [this] { associateImageFiles(); });
    OnCommand(
        kIdImageInformation, [this] { showImageInformation(); },
        [this](CCmdUI& ui) {
            CScoreDocument* document = scoreDocument();
            CScore* score = document != nullptr ? document->GetModel().GetScore() : nullptr;
            const char* name = score != nullptr && m_pWindow != nullptr
                                   ? GetPageName(score->GetContext(), m_pWindow->PageView().m_nCursor)
                                   : nullptr;
            // An empty name counts as no image, so its first character is tested as well as the
            // pointer.
            ui.Enable(name != nullptr && name[0] != '\0');
        });
}
