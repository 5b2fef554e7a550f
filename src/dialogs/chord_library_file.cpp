/*
 * Chooses which chord library the program works with and turns load and save failures into
 * warnings. At start the user's copy is tried, then the shipped one, then the built-in chords;
 * each file is read into a scratch list that replaces the caller's only on success. A missing copy
 * passes silently to the next source, while a refused one is reported first. Saving the default
 * library and exporting share one write path, so a failure in either gives the same message.
 */
#include "chord_library_file.h"

#include "platform/message_box.h"

#include <system_error>

namespace
{

constexpr int IDS_CANT_LOAD_RESOURCE = 160;       // "Can't load resource"
constexpr int IDS_NOT_A_CHORD_LIBRARY = 161;      // "This is not guitar chord library ..."
constexpr int IDS_CHORD_FILE_CAPTION = 48100;     // "ERROR"
constexpr int IDS_CHORD_FILE_NOT_READ = 48103;    // "The guitar chord library %1 could not be read: %2"
constexpr int IDS_CHORD_FILE_NOT_SAVED = 48104;   // "... could not be saved in %1: %2"

constexpr const char* kFileName = "ORVANTA.GCL";

void warn(int textId, std::vector<std::string> args = {})
{
    platform::Message message;
    message.textId = textId;
    message.captionId = IDS_CHORD_FILE_CAPTION;
    message.icon = platform::MsgIcon::Warning;
    message.args = std::move(args);
    platform::ShowMessage(message);
}

// The reason a library file was refused, for the message naming it.
std::string faultText(const std::filesystem::path& path, ChordFileFault fault)
{
    // This test comes first because an unreadable fault also covers a path that is absent or is a
    // folder; calling such a path damaged would mislead. The error code keeps the query from
    // throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return "it is not a regular file";
    if (fault == ChordFileFault::TooLarge)
        return "it is larger than a chord library can be (at most " +
               std::to_string(kChordFileLimit) + " bytes)";
    return "it is damaged: cut short, or its chord count does not fit the file";
}

// Reads one copy: Read, Missing (not there, say nothing) or Refused.
enum class CopyRead { Read, Missing, Refused };

CopyRead readCopy(ChordLibrary& library, const std::filesystem::path& path)
{
    std::error_code error;
    // An empty path is what the user's location holds when there is no config folder, so it counts
    // as missing and gives no message.
    if (path.empty() || !std::filesystem::exists(path, error))
        return CopyRead::Missing;
    ChordLibrary scratch;
    ChordFileFault fault = ChordFileFault::None;
    // A count of 0 is a successful read: an empty library file replaces the list and stops the
    // search for another copy.
    if (scratch.LoadChordFile(path, &fault) >= 0) {
        library = std::move(scratch);
        return CopyRead::Read;
    }
    if (fault == ChordFileFault::Foreign)
        warn(IDS_NOT_A_CHORD_LIBRARY);
    else
        warn(IDS_CHORD_FILE_NOT_READ, {path.string(), faultText(path, fault)});
    return CopyRead::Refused;
}

int loadBuiltIn(ChordLibrary& library)
{
    const int count = library.LoadBuiltInChords();
    // A failed built-in load leaves the list unchanged, so it is cleared here; otherwise the
    // caller would go on with its former chords after being told the resource is missing.
    if (count <= 0) {
        library.ClearChords();
        warn(IDS_CANT_LOAD_RESOURCE);
    }
    return library.Count();
}

} // namespace

ChordLibraryLocations DefaultChordLibraryLocations()
{
    return DataFileLocations(kFileName);
}

int LoadDefaultChords(ChordLibrary& library)
{
    const ChordLibraryLocations locations = DefaultChordLibraryLocations();
    // A user's copy that is there but refused does not give way to the
    // shipped one: the user would lose their chords at the next save.
    switch (readCopy(library, locations.m_User)) {
    case CopyRead::Read:
        return library.Count();
    case CopyRead::Refused:
        return loadBuiltIn(library);
    case CopyRead::Missing:
        break;
    }
    if (readCopy(library, locations.m_Shipped) == CopyRead::Read)
        return library.Count();
    return loadBuiltIn(library);
}

bool SaveDefaultChords(const ChordLibrary& library)
{
    const ChordLibraryLocations locations = DefaultChordLibraryLocations();
    if (locations.m_User.empty()) {
        warn(IDS_CHORD_FILE_NOT_SAVED, {kFileName, "there is no config folder"});
        return false;
    }
    std::error_code error;
    // The error is not examined here: if the folder could not be made, the write below fails and
    // reports its own reason.
    std::filesystem::create_directories(locations.m_User.parent_path(), error);
    return ExportChordFile(library, locations.m_User);
}

bool ImportChordFile(ChordLibrary& library, const std::filesystem::path& path)
{
    ChordLibrary scratch;
    ChordFileFault fault = ChordFileFault::None;
    if (scratch.LoadChordFile(path, &fault) >= 0) {
        library = std::move(scratch);
        return true;
    }
    // Only a foreign or newer file brings in the built-in chords; after any other fault the
    // library keeps its chords.
    if (fault == ChordFileFault::Foreign) {
        warn(IDS_NOT_A_CHORD_LIBRARY);
        loadBuiltIn(library);
    } else {
        warn(IDS_CHORD_FILE_NOT_READ, {path.string(), faultText(path, fault)});
    }
    return false;
}

bool ExportChordFile(const ChordLibrary& library, const std::filesystem::path& path)
{
    std::string reason;
    if (library.SaveChordFile(path, &reason))
        return true;
    warn(IDS_CHORD_FILE_NOT_SAVED, {path.string(), reason});
    return false;
}
