/*
 * Finds drum style files on disk by scanning the user's folder and then the program's. Both the
 * full listing and the search for one name go through collect, which skips what it cannot read
 * instead of throwing. The folders are worked out from the environment on each call, and nothing
 * is cached.
 */
#include "vovdoc/drum_style_files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace
{

constexpr const char* kStyleFolder = "Style";
constexpr const char* kStyleExtension = ".ovd";
// The folder the program files its data under in the XDG data folder.
constexpr const char* kOrganisation = "Tervala";

// A variable set to an empty string counts as unset.
bool isSet(const char* value)
{
    return value != nullptr && value[0] != '\0';
}

std::string lower(std::string text)
{
    // std::tolower is undefined for negative values, hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isStyleFileName(const std::string& fileName)
{
    const std::string extension = kStyleExtension;
    // The strict comparison demands a name before the extension: ".ovd" alone is no style file.
    return fileName.size() > extension.size() &&
           lower(fileName.substr(fileName.size() - extension.size())) == extension;
}

// The style files of one folder in directory order; nothing for a folder
// that is missing or unreadable.
void collect(const std::filesystem::path& folder, std::vector<DrumStyleFile>& files)
{
    // GetUserStyleFolder gives an empty path when it finds no home folder.
    if (folder.empty())
        return;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string fileName = it->path().filename().string();
        // A failed status check skips just this file, since increment sets the error anew before
        // the loop tests it.
        if (!isStyleFileName(fileName) || !it->is_regular_file(error))
            continue;
        // `files` may already hold an earlier folder's styles, so the user's "rock.ovd" hides the
        // program's "Rock.OVD".
        const std::string key = lower(fileName);
        const bool known = std::any_of(files.begin(), files.end(), [&](const DrumStyleFile& f) {
            return lower(f.m_strFileName) == key;
        });
        if (!known)
            files.push_back({fileName, it->path()});
    }
}

} // namespace

std::filesystem::path GetStyleFolder()
{
    const char* data = std::getenv("ORVANTA_DATA_DIR");
    return std::filesystem::path{isSet(data) ? data : ORVANTA_DATA_DIR} / kStyleFolder;
}

std::filesystem::path GetUserStyleFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative path is ignored, as the XDG rules ask; it would depend on the current directory.
    if (isSet(data) && data[0] == '/')
        return std::filesystem::path{data} / kOrganisation / kStyleFolder;
    if (isSet(home))
        return std::filesystem::path{home} / ".local" / "share" / kOrganisation / kStyleFolder;
    return {};
}

std::vector<DrumStyleFile> ListDrumStyleFiles()
{
    std::vector<DrumStyleFile> files;
    collect(GetUserStyleFolder(), files);
    collect(GetStyleFolder(), files);
    return files;
}

std::filesystem::path FindDrumStyleFile(const std::string& name)
{
    if (name.empty())
        return {};
    const std::string wanted = lower(name + kStyleExtension);
    for (const std::filesystem::path& folder : {GetUserStyleFolder(), GetStyleFolder()}) {
        // A fresh list for each folder means the program's folder is read only if the user's has
        // no match.
        std::vector<DrumStyleFile> files;
        collect(folder, files);
        for (const DrumStyleFile& file : files)
            if (lower(file.m_strFileName) == wanted)
                return file.m_Path;
    }
    return {};
}
