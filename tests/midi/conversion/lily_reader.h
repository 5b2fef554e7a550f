#pragma once
// The measures of a LilyPond source as lily_measures.py reads them beside
// the MIDI file LilyPond made of it: each measure's time signature and first
// tick, its
// chords of stems (value, dots, tuplet ratio, voice, rest, whether the stem
// begins a sound, staff position) and the note-on ticks LilyPond gives it.

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

struct LilyStem {
    int value = 4;
    int dots = 0;
    int actual = 1;
    int normal = 1;
    int voice = 0;
    bool rest = false;
    bool sounds = true;
    int position = 130;
};

struct LilyMeasure {
    int numerator = 4;
    int denominator = 4;
    int start = 0; // the measure's first tick, 384 to a whole note
    std::vector<std::vector<LilyStem>> chords;
    std::vector<int> expected; // note-on ticks from the measure's start
};

inline std::string LilyReaderOutput(const std::string& name)
{
    const std::string command = std::string(ORVANTA_PYTHON) + " " + ORVANTA_LILY_MEASURES + " " +
                                ORVANTA_LILY_SOURCES + "/" + name + ".ly " + ORVANTA_LILY_MIDI +
                                "/" + name + ".midi";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    if (pipe == nullptr)
        return out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), pipe.get())) > 0;)
        out.append(chunk, n);
    return out;
}

inline std::vector<LilyMeasure> ReadLilyMeasures(const std::string& name)
{
    std::vector<LilyMeasure> measures;
    std::istringstream lines(LilyReaderOutput(name));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "measure") {
            measures.emplace_back();
            words >> measures.back().numerator >> measures.back().denominator >>
                measures.back().start;
        } else if (kind == "chord" && !measures.empty()) {
            measures.back().chords.emplace_back();
        } else if (kind == "stem" && !measures.empty() && !measures.back().chords.empty()) {
            LilyStem stem;
            int rest = 0;
            int sounds = 0;
            words >> stem.value >> stem.dots >> stem.actual >> stem.normal >> stem.voice >> rest >>
                sounds >> stem.position;
            stem.rest = rest != 0;
            stem.sounds = sounds != 0;
            measures.back().chords.back().push_back(stem);
        } else if (kind == "expect" && !measures.empty()) {
            for (int tick; words >> tick;)
                measures.back().expected.push_back(tick);
        }
    }
    return measures;
}
