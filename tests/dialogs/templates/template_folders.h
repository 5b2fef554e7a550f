/*
 * Makes a unique temporary directory, points two environment variables into it while the object
 * lives, then puts the variables back and deletes the directory. The environment belongs to the
 * whole process, so the object has to exist before the code under test looks up its folders.
 */
#pragma once
// A fresh config folder and data folder for each test, named to the program
// through the environment, and removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

class TemplateFolders
{
public:
    TemplateFolders()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvanta-templates-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the writable buffer of a
        // string variable.
        m_Root = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(m_Root / "data");
        // Both old values are read before the first setenv, or the destructor would put back the
        // temporary paths.
        remember("XDG_CONFIG_HOME", m_SavedConfig);
        remember("ORVANTA_DATA_DIR", m_SavedData);
        ::setenv("XDG_CONFIG_HOME", (m_Root / "config").c_str(), 1);
        ::setenv("ORVANTA_DATA_DIR", (m_Root / "data").c_str(), 1);
    }
    ~TemplateFolders()
    {
        restore("XDG_CONFIG_HOME", m_SavedConfig);
        restore("ORVANTA_DATA_DIR", m_SavedData);
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, which inside a
        // destructor would end the program.
        std::filesystem::remove_all(m_Root, ec);
    }
    TemplateFolders(const TemplateFolders&) = delete;
    TemplateFolders& operator=(const TemplateFolders&) = delete;

    std::filesystem::path UserFile() const { return m_Root / "config" / "Tervala" / "instemp.def"; }
    std::filesystem::path ShippedFile() const { return m_Root / "data" / "instemp.def"; }

    static void Write(const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

private:
    static void remember(const char* name, std::optional<std::string>& saved)
    {
        // An unset variable leaves the optional empty, so restore unsets it again instead of
        // setting it to "".
        if (const char* value = std::getenv(name))
            saved = value;
    }
    static void restore(const char* name, const std::optional<std::string>& saved)
    {
        if (saved)
            ::setenv(name, saved->c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::filesystem::path m_Root;
    std::optional<std::string> m_SavedConfig;
    std::optional<std::string> m_SavedData;
};
