#pragma once
// Where the instrument template file "instemp.def" lives. The program's data
// folder is read-only: it holds the copy shipped with the program, which is
// only read. The user's own copy lives in the user's config folder; it is
// read first when it exists, and it is the only one ever written.

#include <filesystem>

struct TemplateFileLocations {
    // $XDG_CONFIG_HOME/Tervala/instemp.def (by default under ~/.config);
    // empty when the user has no config folder.
    std::filesystem::path m_User;
    // instemp.def in the program's data folder: $ORVANTA_DATA_DIR when set,
    // else the folder the program was built to find its data in.
    std::filesystem::path m_Shipped;
};

// The two copies of the data file `fileName`, placed as above.
TemplateFileLocations DataFileLocations(const std::filesystem::path& fileName);
TemplateFileLocations InstrumentTemplateFileLocations();
