#pragma once
// Where the drum styles (".ovd") live: "Style" in the program's data folder,
// which the program only reads, and the user's own "Style" folder under the
// XDG data folder. The user's folder is listed first, and a style found in
// both is the user's. File names match ".ovd" in any case.

#include <filesystem>
#include <string>
#include <vector>

// $ORVANTA_DATA_DIR/Style when set, else the data folder the program was
// built to find its data in, followed by "Style".
std::filesystem::path GetStyleFolder();
// $XDG_DATA_HOME/Tervala/Style (by default ~/.local/share/Tervala/Style);
// empty when the user has no home folder.
std::filesystem::path GetUserStyleFolder();

struct DrumStyleFile {
    std::string m_strFileName; // the file's name in its folder
    std::filesystem::path m_Path;
};
// Every style file of both folders, the user's first; a file name that both
// folders hold (compared without regard to case) only once, from the user's.
std::vector<DrumStyleFile> ListDrumStyleFiles();
// The file of style `name` (name + ".ovd" in any case) in the user's folder,
// else in the program's; empty when neither holds it.
std::filesystem::path FindDrumStyleFile(const std::string& name);
