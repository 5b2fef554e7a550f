#pragma once
// A fresh program data folder and user data folder for each test, named to
// the program through the environment and removed afterwards, with the test
// drum styles of make_drum_styles.py written into the program's "Style"
// folder. The including target defines ORVANTA_PYTHON and
// ORVANTA_DRUM_STYLES (the script's path).

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

class DrumStyleFolders
{
public:
    // `many` > 0: that many copies of one style instead of the test cases.
    explicit DrumStyleFolders(int many = 0)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvanta-styles-XXXXXX").string();
        m_Root = ::mkdtemp(pattern.data());
        remember("XDG_DATA_HOME", m_SavedUser);
        remember("ORVANTA_DATA_DIR", m_SavedData);
        ::setenv("XDG_DATA_HOME", (m_Root / "user").c_str(), 1);
        ::setenv("ORVANTA_DATA_DIR", (m_Root / "data").c_str(), 1);
        std::string command = std::string(ORVANTA_PYTHON) + " '" + ORVANTA_DRUM_STYLES + "' '" +
                              ProgramFolder().string() + "'";
        if (many > 0)
            command += " --many " + std::to_string(many);
        m_bWritten = std::system(command.c_str()) == 0;
    }
    ~DrumStyleFolders()
    {
        restore("XDG_DATA_HOME", m_SavedUser);
        restore("ORVANTA_DATA_DIR", m_SavedData);
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }
    DrumStyleFolders(const DrumStyleFolders&) = delete;
    DrumStyleFolders& operator=(const DrumStyleFolders&) = delete;

    bool Written() const { return m_bWritten; }
    std::filesystem::path Root() const { return m_Root; }
    std::filesystem::path ProgramFolder() const { return m_Root / "data" / "Style"; }
    std::filesystem::path UserFolder() const { return m_Root / "user" / "Tervala" / "Style"; }

private:
    static void remember(const char* name, std::optional<std::string>& saved)
    {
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
    std::optional<std::string> m_SavedUser;
    std::optional<std::string> m_SavedData;
    bool m_bWritten = false;
};
