#pragma once
// Helpers of the Standard MIDI File tests: what other programs (midicsv, the
// mido library, csvmidi, abc2midi, LilyPond) read or write, run from the
// tests, and the song as the same lines.

#include "midi/sequence/midi_context.h"

#include <optional>
#include <string>
#include <vector>

// The folder of the real MIDI files, empty when it is not beside the clone.
std::string MidiFixturesDir();
// A fresh folder for one test's files, removed with the object.
class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string Path(const std::string& name) const { return m_sPath + "/" + name; }

private:
    std::string m_sPath;
};

// Runs a command line; its standard output, none when it failed.
std::optional<std::string> RunCommand(const std::string& command);
bool HasProgram(const std::string& name);
bool HasMido();
// What `tool` ("midicsv" or "mido") reads from `path`, one line per event
// (see smf_truth.py); none when the tool refuses the file.
std::optional<std::vector<std::string>> TruthOf(const std::string& tool, const std::string& path);
// The same for each of `paths`, in their order, from one run of the tool's
// reader: a test that asks about many files asks for them together.
std::vector<std::optional<std::vector<std::string>>> TruthsOf(const std::string& tool,
                                                              const std::vector<std::string>& paths);
// The song in the same lines.
std::vector<std::string> SongLines(const CMidiContext& ctx);
// Only the lines whose kind is one of `kinds` (e.g. {"80", "90", "FF51"}),
// and the header line.
std::vector<std::string> Only(const std::vector<std::string>& lines,
                              const std::vector<std::string>& kinds);
// The lines without their track numbers, sorted by time (stable): a format 0
// view of a format 1 reading.
std::vector<std::string> Merged(const std::vector<std::string>& lines);

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
