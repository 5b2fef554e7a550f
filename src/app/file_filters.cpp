#include "app/file_filters.h"

#include "platform/resource_blob.h"

#include <string_view>

std::vector<FileFilter> LoadFileFilters(int id)
{
    const platform::CResourceBlob blob(id);
    const std::string_view bytes(reinterpret_cast<const char*>(blob.Data()), blob.Size());
    std::vector<FileFilter> filters;
    std::size_t at = 0;
    // The next text and the position after its terminator; nothing when
    // the block ends without one.
    const auto next = [&](std::string& text) {
        const std::size_t end = bytes.find('\0', at);
        if (end == std::string_view::npos)
            return false;
        text.assign(bytes.substr(at, end - at));
        at = end + 1;
        return true;
    };
    FileFilter row;
    while (next(row.name) && !row.name.empty() && next(row.patterns))
        filters.push_back(row);
    return filters;
}
