/*
 * Cuts path strings at their last slash or backslash and settles the extension a file is written
 * under, working on the text alone without looking at the disk.
 */
#include "path_parts.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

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

namespace
{

// Whether the file name `name` ends in "." and `extension`, in any case.
bool endsInExtension(std::string_view name, std::string_view extension)
{
    // The name must be longer than the extension, which keeps the index of the dot from wrapping
    // below zero; ".mid" still passes for "mid", with its dot at index 0.
    if (extension.empty() || name.size() <= extension.size() ||
        name[name.size() - extension.size() - 1] != '.')
        return false;
    return std::equal(extension.begin(), extension.end(),
                      name.end() - static_cast<std::ptrdiff_t>(extension.size()),
                      [](char a, char b) {
                          // tolower is undefined for negative values, which a plain char can hold
                          // for bytes outside ASCII.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

} // namespace

std::string PathOfFileType(std::string_view path, std::initializer_list<std::string_view> own,
                           std::string_view foreign)
{
    const std::string name = GetFileTitlePart(path);
    // A path ending in a separator has no file name to extend and comes back unchanged.
    if (own.size() == 0 || name.empty())
        return std::string(path);
    for (const std::string_view extension : own) {
        if (endsInExtension(name, extension))
            return std::string(path);
    }
    std::string result(path);
    // With "a.vov", foreign "vov" and own "mid", 5 - 3 - 1 leaves "a", which becomes "a.mid".
    if (endsInExtension(name, foreign))
        result.resize(result.size() - foreign.size() - 1);
    result += '.';
    result += *own.begin();
    return result;
}

} // namespace platform
