#include "view/page_images.h"

#include "images/image_wrapper.h"
#include "store/score_access.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace
{

bool isFile(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

CPageImageFiles::CPageImageFiles(CScore& score, std::string folder)
    : m_Score(score), m_strFolder(std::move(folder))
{
}

std::string CPageImageFiles::ResolvePath(int cursor) const
{
    const char* stored = GetPageName(m_Score.GetContext(), cursor);
    if (stored == nullptr || *stored == '\0')
        return {};
    std::string path(stored);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (isFile(path))
        return path;
    if (m_strFolder.empty())
        return {};
    const std::filesystem::path beside =
        std::filesystem::path(m_strFolder) / std::filesystem::path(path).filename();
    return isFile(beside) ? beside.string() : std::string{};
}

bool CPageImageFiles::FindPageImageFile(int cursor)
{
    return !ResolvePath(cursor).empty();
}

bool CPageImageFiles::GetPageImageBounds(int cursor, CImage& image)
{
    image.Free();
    const std::string path = ResolvePath(cursor);
    if (path.empty())
        return false;
    // Tags count pages from 0, files from 1.
    const int page = std::max(GetPageTag(m_Score.GetContext(), cursor), 0) + 1;
    return image.Load(path.c_str(), page) == kImgOk && image.GetBits() != nullptr;
}
