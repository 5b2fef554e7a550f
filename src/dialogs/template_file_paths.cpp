/*
 * Builds the paths of a data file's two copies from environment variables; it does not look at the
 * disk, so either path may name a file that does not exist.
 */
#include "template_file_paths.h"

#include <cstdlib>

namespace
{

constexpr const char* kFileName = "instemp.def";
// The folder the program files its settings under in the config folder.
constexpr const char* kOrganisation = "Tervala";

// An empty variable counts as unset.
bool isSet(const char* value)
{
    return value != nullptr && value[0] != '\0';
}

} // namespace

TemplateFileLocations DataFileLocations(const std::filesystem::path& fileName)
{
    TemplateFileLocations locations;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_CONFIG_HOME is passed over and HOME is tried instead; with neither usable,
    // m_User stays empty.
    if (isSet(config) && config[0] == '/')
        locations.m_User = std::filesystem::path{config} / kOrganisation / fileName;
    else if (isSet(home))
        locations.m_User = std::filesystem::path{home} / ".config" / kOrganisation / fileName;

    const char* data = std::getenv("ORVANTA_DATA_DIR");
    locations.m_Shipped = std::filesystem::path{isSet(data) ? data : ORVANTA_DATA_DIR} / fileName;
    return locations;
}

TemplateFileLocations InstrumentTemplateFileLocations()
{
    return DataFileLocations(kFileName);
}
