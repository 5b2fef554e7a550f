#pragma once
// The folder and the file-name parts of a path. Stored paths may come from
// Windows: both '/' and '\' separate folders.

#include <string>
#include <string_view>

namespace platform
{

// The path up to its last separator, with the separator when `withSeparator`;
// empty when the path has none (or, without the separator, only one at its
// very start).
std::string GetDirectoryPart(std::string_view path, bool withSeparator);

// The part after the last separator; the whole path when it has none.
std::string GetFileTitlePart(std::string_view path);

} // namespace platform
