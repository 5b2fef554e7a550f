/*
 * Text rules that build MIDI file names from a score's path, a title or a dialog's answer, plus
 * one check of the file's access rights.
 */
#include "midi/playback/midi_file_names.h"

#include "midi/sequence/smf_file.h"
#include "platform/path_parts.h"

#include <unistd.h>

namespace
{

// Where the file name of `path` starts.
std::size_t fileNameStart(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    // A path that ends in a separator gives its own length, which find and substr accept as an
    // empty file name.
    return separator == std::string::npos ? 0 : separator + 1;
}

} // namespace

std::string MidiNameOfScoreName(const std::string& name)
{
    const std::size_t dot = name.find('.', fileNameStart(name));
    if (dot == std::string::npos)
        return name;
    return name.substr(0, dot + 1) + "mid";
}

std::string ProposedMidiFileName(const std::string& title)
{
    std::string name = title.substr(0, 8);
    // Without such a character the result is npos and the whole cut title stays; a title that
    // starts with one gives just ".mid".
    name = name.substr(0, name.find_first_of(" #%;/\\"));
    return name + ".mid";
}

std::string SaveDialogFileName(const std::string& path)
{
    std::string name = path.substr(fileNameStart(path));
    return name.substr(0, name.rfind('.'));
}

std::string WithMidiExtension(const std::string& path, int kind)
{
    if (kind >= kSmfRiffFormat0)
        return platform::PathOfFileType(path, {"rmi", "mid", "midi"},
                                        platform::kScoreFileExtension);
    return platform::PathOfFileType(path, {"mid", "midi", "rmi"}, platform::kScoreFileExtension);
}

bool IsReadWriteFile(const std::string& path)
{
    return access(path.c_str(), R_OK | W_OK) == 0;
}
