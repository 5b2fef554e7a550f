/*
 * Supports MIDI file tests by reducing a parsed song and an external Python reader's answer to
 * lists of text lines that can be compared. The reader side runs a shell command and splits its
 * output into one answer per file, while the song side walks the tracks and prints one line per
 * event. Two filters then work on such lines, either keeping chosen event kinds or dropping track
 * numbers and ordering by time. The rest handles fixtures, scratch directories, tool checks and
 * raw file bytes.
 */
#include "smf_test_support.h"

#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_event.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

std::string MidiFixturesDir()
{
    // An empty result means the fixtures are absent, so callers must test for it before building
    // paths.
    const std::string dir = ORVANTA_FIXTURES_DIR "/midi";
    return fs::is_directory(dir) ? dir : std::string();
}

ScratchDir::ScratchDir()
{
    std::string pattern = (fs::temp_directory_path() / "orvanta-smf-XXXXXX").string();
    // mkdtemp overwrites the trailing X characters in place, so it needs a writable buffer. On
    // failure m_sPath stays empty, which also tells the destructor there is nothing to delete.
    if (::mkdtemp(pattern.data()) != nullptr)
        m_sPath = pattern;
}

ScratchDir::~ScratchDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    if (!m_sPath.empty())
        fs::remove_all(m_sPath, error);
}

std::optional<std::string> RunCommand(const std::string& command)
{
    std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return std::nullopt;
    std::string output;
    std::array<char, 4096> buffer;
    std::size_t n = 0;
    // Output is drained to the end before pclose, since a child blocked on a full pipe would never
    // exit.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) != 0)
        output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // A non-zero status discards whatever was printed, so an empty string means success without
    // output and nullopt means failure.
    if (status != 0)
        return std::nullopt;
    return output;
}

bool HasProgram(const std::string& name)
{
    // popen goes through the shell, so the builtin command -v works here and its exit status gives
    // the answer.
    return RunCommand("command -v " + name).has_value();
}

bool HasMido()
{
    return RunCommand(std::string(ORVANTA_PYTHON) + " -c 'import mido'").has_value();
}

std::optional<std::vector<std::string>> TruthOf(const std::string& tool, const std::string& path)
{
    // front() is valid because TruthsOf returns exactly one entry per path, even when the command
    // fails.
    return TruthsOf(tool, {path}).front();
}

std::vector<std::optional<std::vector<std::string>>> TruthsOf(const std::string& tool,
                                                              const std::vector<std::string>& paths)
{
    std::string command = std::string(ORVANTA_PYTHON) + " " + ORVANTA_SMF_TRUTH + " " + tool;
    for (const std::string& path : paths)
        command += " '" + path + "'";
    std::vector<std::optional<std::vector<std::string>>> truths;
    const auto output = RunCommand(command);
    if (output) {
        std::istringstream in(*output);
        // Each marker opens the next file's entry, and plain lines join the latest one if it was
        // read. For three paths, "== read", "header 1 2 480", "== refused" gives a one-line list,
        // then nullopt, then nullopt from the padding.
        for (std::string line; std::getline(in, line);) {
            if (line == "== read")
                truths.emplace_back(std::vector<std::string>{});
            else if (line == "== refused")
                truths.emplace_back(std::nullopt);
            else if (!truths.empty() && truths.back())
                truths.back()->push_back(line);
        }
    }
    // A reader that failed as a whole answers nothing for the files it missed.
    truths.resize(paths.size());
    return truths;
}

std::vector<std::string> SongLines(const CMidiContext& ctx)
{
    const CMidiSequence& sequence = ctx.GetSequence();
    const CMidiSequenceHeader& header = sequence.GetHeader();
    std::vector<std::string> lines;
    lines.push_back("header " + std::to_string(header.m_wFormat) + " " +
                    std::to_string(sequence.GetTrackCount()) + " " +
                    std::to_string(header.m_wDivision));
    char text[64];
    for (int slot = 0; slot < sequence.GetTrackArraySize(); ++slot) {
        const CMidiTrack* track = sequence.GetTrackBySlot(slot);
        // Empty slots are skipped but still counted, so the printed number is the slot and may
        // exceed the track count in the header line.
        if (track == nullptr)
            continue;
        const CEventList& list = track->GetEvents();
        std::uint16_t h = list.GetHead();
        while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
            const std::uint8_t status = event->GetStatus();
            const long time = event->GetAbsoluteTime();
            // Meta events must be tested first, or they would fall through to the status branches
            // and lose their type.
            if (const CMetaEvent* meta = AsMetaEvent(event))
                std::snprintf(text, sizeof text, "%d %ld FF%02X -", slot, time, meta->GetType());
            else if (status < 0xF0)
                std::snprintf(text, sizeof text, "%d %ld %02X %d", slot, time, status & 0xF0,
                              event->GetChannel());
            else
                std::snprintf(text, sizeof text, "%d %ld %02X -", slot, time, status);
            lines.push_back(text);
        }
    }
    return lines;
}

std::vector<std::string> Only(const std::vector<std::string>& lines,
                              const std::vector<std::string>& kinds)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string track, time, kind;
        in >> track >> time >> kind;
        // The header line passes whatever kinds are asked for; other lines are matched on their
        // third field, such as 90 or FF51.
        if (track == "header" || std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
            kept.push_back(line);
    }
    return kept;
}

std::vector<std::string> Merged(const std::vector<std::string>& lines)
{
    std::vector<std::pair<long, std::string>> events;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string track;
        long time = 0;
        in >> track;
        if (track == "header")
            continue;
        in >> time;
        std::string rest;
        std::getline(in, rest);
        // The rest keeps its leading space, so "2 96 90 3" becomes "96 90 3".
        events.emplace_back(time, std::to_string(time) + rest);
    }
    // Stability matters: events at the same time keep their input order, so lines listed track by
    // track stay in track order within a tick.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> merged;
    for (auto& event : events)
        merged.push_back(event.second);
    return merged;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    // A file that can't be opened yields an empty vector, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Opening truncates an existing file, and the stream's destructor flushes and closes it before
    // the caller continues.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}
