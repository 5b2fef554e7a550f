/*
 * Resolves the image name stored with a score page to a file on each query, an empty path meaning
 * no image, and loads the picture on request.
 */
#include "view/page_images.h"

#include "images/image_wrapper.h"
#include "store/score_access.h"
#include "vovdoc/page_images.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <utility>

CPageImageFiles::CPageImageFiles(CScore& score, std::string folder)
    : m_Score(score), m_strFolder(std::move(folder))
{
}

std::string CPageImageFiles::ResolvePath(int cursor) const
{
    const char* stored = GetPageName(m_Score.GetContext(), cursor);
    if (stored == nullptr)
        return {};
    // The bound keeps a name that fills its whole array from being read past its end.
    return FindImageFile(std::string(stored, strnlen(stored, sizeof(ScorePage::m_szName))), m_strFolder, {});
}

bool CPageImageFiles::FindPageImageFile(int cursor)
{
    return !ResolvePath(cursor).empty();
}

bool CPageImageFiles::GetPageImageBounds(int cursor, CImage& image)
{
    // Freed first so that an early return leaves no earlier page's picture behind.
    image.Free();
    const std::string path = ResolvePath(cursor);
    if (path.empty())
        return false;
    const int page = ImagePageOfTag(GetPageTag(m_Score.GetContext(), cursor));
    return image.Load(path.c_str(), page) == kImgOk && image.GetBits() != nullptr;
}
