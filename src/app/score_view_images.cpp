// View > Image Information: the scanned page behind the page the window
// shows, its size, depth and resolution.

#include "app/score_view.h"

#include "app/page_image_dialogs.h"
#include "app/score_document.h"
#include "images/image_wrapper.h"
#include "store/score_access.h"
#include "view/ui/emf_view.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int kIdImageInformation = 32815;

} // namespace

void CScoreView::showImageInformation()
{
    CScoreDocument* document = scoreDocument();
    CScore* score = document != nullptr ? document->GetModel().GetScore() : nullptr;
    if (score == nullptr || m_pWindow == nullptr)
        return;
    const int cursor = m_pWindow->PageView().m_nCursor;
    if (document->GetModel().LocatePageImage(cursor) == 0)
        return;
    ScoreContext* context = score->GetContext();
    const char* name = GetPageName(context, cursor);
    const std::string path(name, strnlen(name, sizeof(ScorePage::m_szName)));
    // Tags count pages from 0, files from 1.
    const int page = std::max(GetPageTag(context, cursor), 0) + 1;
    CImage image;
    if (image.Load(path.c_str(), page) != kImgOk)
        return;
    CPageImageDialogs().ShowImageInfo(path, page, image);
}

void CScoreView::registerImageCommands()
{
    OnCommand(
        kIdImageInformation, [this] { showImageInformation(); },
        [this](CCmdUI& ui) {
            CScoreDocument* document = scoreDocument();
            CScore* score = document != nullptr ? document->GetModel().GetScore() : nullptr;
            const char* name = score != nullptr && m_pWindow != nullptr
                                   ? GetPageName(score->GetContext(), m_pWindow->PageView().m_nCursor)
                                   : nullptr;
            ui.Enable(name != nullptr && name[0] != '\0');
        });
}
