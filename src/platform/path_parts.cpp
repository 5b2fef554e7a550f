#include "path_parts.h"

namespace platform
{

std::string GetDirectoryPart(std::string_view path, bool withSeparator)
{
    const std::size_t last = path.find_last_of("/\\");
    if (last == std::string_view::npos)
        return {};
    return std::string(path.substr(0, withSeparator ? last + 1 : last));
}

std::string GetFileTitlePart(std::string_view path)
{
    const std::size_t last = path.find_last_of("/\\");
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

} // namespace platform
