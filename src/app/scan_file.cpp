/*
 * Chooses the format and name of a scan file and writes the pages through a temporary file.
 * WriteScanFile creates that file, writes the pages, closes the TIFF and commits, in that order,
 * and a failed step returns before the commit. The library's error text arrives through a message
 * hook, is kept in one static string and is appended to the error given to the caller.
 */
#include "app/scan_file.h"

#include "images/image_message.h"
#include "images/tiff_file.h"
#include "platform/replacement_file.h"

#include <array>
#include <cstdio>

namespace
{

constexpr std::array<ScanFormat, 2> kScanFormats = {{
    {kTiffNoCompression, ".TIF"},
    {kTiffGroup4, ".TIF"},
}};

// The image library's last error of the write in progress, for the detail
// of the message; libtiff reports its reason through the library's hook.
std::string& lastImageError()
{
    // The hook's signature has no room for a context pointer, so the text is shared state and
    // serves one write at a time.
    static std::string text;
    return text;
}

void captureImageError(const char* name, int /*level*/, const char* format, std::va_list args)
{
    std::array<char, 512> buffer{};
    // Text beyond 511 characters is cut. Each error replaces the one before it, so the last one is
    // reported.
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    lastImageError() = name != nullptr ? std::string{name} + ": " + buffer.data() : buffer.data();
}

// Catches the library's errors while it lives, and puts the hook back.
class CImageErrorCapture
{
public:
    CImageErrorCapture()
        : m_Previous(ImageSetMessageHook({kImageMessageError, &captureImageError}))
    {
        // Keeps the reason of an earlier write out of this one's messages.
        lastImageError().clear();
    }
    ~CImageErrorCapture() { ImageSetMessageHook(m_Previous); }
    // A copy would put the previous hook back a second time.
    CImageErrorCapture(const CImageErrorCapture&) = delete;
    CImageErrorCapture& operator=(const CImageErrorCapture&) = delete;

private:
    ImageMessageHook m_Previous;
};

std::string withLibraryReason(std::string text)
{
    if (!lastImageError().empty())
        text += " (" + lastImageError() + ")";
    return text;
}

} // namespace

ScanFormat ScanFormatOfFilter(int filterIndex)
{
    if (filterIndex < 1 || filterIndex > static_cast<int>(kScanFormats.size()))
        filterIndex = kDefaultScanFilter;
    return kScanFormats[static_cast<std::size_t>(filterIndex - 1)];
}

std::string WithScanExtension(std::string_view path, std::string_view extension)
{
    const std::size_t nameStart = path.find_last_of("/\\") + 1; // 0 without a folder
    const std::size_t dot = path.rfind('.');
    // "scans.old/page" has its last dot before the name, so nothing is cut and ".TIF" is added;
    // "a/page.1.png" loses only ".png".
    const std::size_t cut = dot != std::string_view::npos && dot >= nameStart ? dot : path.size();
    std::string result{path.substr(0, cut)};
    result += extension;
    return result;
}

bool WriteScanFile(const std::string& path, const ScanPages& pages, int compression,
                   std::string* error)
{
    platform::CReplacementFile file(path);
    if (!file.Create(error))
        return false;
    // Declared before `tiff` and so destroyed after it: the hook is still in place when an early
    // return destroys the open file.
    const CImageErrorCapture capture;
    TiffFilePtr tiff = TiffOpenWrite(file.TempPath().c_str());
    if (tiff == nullptr) {
        *error = withLibraryReason("the TIFF file could not be made");
        return false;
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i] == nullptr ||
            TiffWritePage(tiff.get(), pages[i].get(), compression) != kImageOk) {
            *error = withLibraryReason("page " + std::to_string(i + 1) + " of " +
                                       std::to_string(pages.size()) + " could not be written");
            return false;
        }
    }
    // Closing can fail as well, and it has to be done before Commit puts the file in place.
    if (TiffClose(std::move(tiff)) != kImageOk) {
        *error = withLibraryReason("the TIFF file could not be completed");
        return false;
    }
    return file.Commit(error);
}
