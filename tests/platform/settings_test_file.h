#pragma once
// Points the settings store at a fresh INI file in a temporary folder for the
// life of the object, so no test reads or writes the user's own settings.

#include "platform/settings_store.h"

#include <filesystem>
#include <random>
#include <string>

class TempSettingsFile
{
public:
    TempSettingsFile()
    {
        std::random_device random;
        m_folder = std::filesystem::temp_directory_path() /
                   ("orvanta-settings-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_folder);
        platform::SetSettingsFile(Path());
    }
    ~TempSettingsFile()
    {
        platform::SetSettingsFile({});
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    TempSettingsFile(const TempSettingsFile&) = delete;
    TempSettingsFile& operator=(const TempSettingsFile&) = delete;

    std::string Path() const { return (m_folder / "settings.ini").string(); }
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};
