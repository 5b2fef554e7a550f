#pragma once
// The notes of a MIDI file as mido reads them (lily_measures.py "notes"):
// per track with notes, key, onset and length in 384ths of a whole note.

#include <cstdio>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// What lily_measures.py prints with the arguments.
inline std::string LilyReaderRun(const std::string& arguments)
{
    const std::string command =
        std::string(ORVANTA_PYTHON) + " " + ORVANTA_LILY_MEASURES + " " + arguments;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    if (pipe == nullptr)
        return out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), pipe.get())) > 0;)
        out.append(chunk, n);
    return out;
}

// A note of a MIDI file as mido reads it: the track's index among the
// tracks with notes, key, onset and length (384 ticks to a whole note).
struct MidoNote {
    int track = 0;
    int key = 0;
    int onset = 0;
    int length = 0;
    auto operator<=>(const MidoNote&) const = default;
};

inline void PrintTo(const MidoNote& note, std::ostream* out)
{
    *out << "{track " << note.track << ", key " << note.key << ", at " << note.onset << ", for "
         << note.length << "}";
}

inline std::vector<MidoNote> ReadMidoNotes(const std::string& path)
{
    std::vector<MidoNote> notes;
    std::istringstream lines(LilyReaderRun("notes '" + path + "'"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        MidoNote note;
        if (words >> kind >> note.track >> note.key >> note.onset >> note.length && kind == "note")
            notes.push_back(note);
    }
    return notes;
}
