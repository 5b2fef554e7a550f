#pragma once
// The folder and the file-name parts of a path. Stored paths may come from
// Windows: both '/' and '\' separate folders.

#include <initializer_list>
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

// The extension of score files: no file of another type is ever written
// under it, so that a score is never replaced by what it was saved as.
inline constexpr std::string_view kScoreFileExtension = "vov";

// The path a file of one type is written to, from the name the user chose:
// kept when its file name ends in one of `own` (that type's extensions,
// without their dot, in any case); a file name ending in the extension
// `foreign` (another type's, empty for none) has it replaced by own's
// first; any other gets own's first added after what it has, so that a name
// with dots of its own keeps them ("Op. 27" becomes "Op. 27.mid").
std::string PathOfFileType(std::string_view path, std::initializer_list<std::string_view> own,
                           std::string_view foreign);

} // namespace platform
