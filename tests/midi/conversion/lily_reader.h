#pragma once
// The measures of a LilyPond source as lily_measures.py reads them beside
// the MIDI file LilyPond made of it: each measure's time signature, first
// tick and repeat marks, its chords of stems (value, dots, tuplet ratio, voice, rest, whether
// the stem begins a sound, staff position) and the note-on ticks LilyPond
// gives it.

#include "mido_notes.h"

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
    bool opensRepeat = false;  // the first measure of a repeated section
    bool closesRepeat = false; // repeat dots at its end
    int ending = 0;            // the ending it belongs to, from 1; 0 for none
    int passes = 0;            // the passes of the section it opens
    std::vector<std::vector<LilyStem>> chords;
    std::vector<int> expected; // note-on ticks from the measure's start
};

// The LilyPond-made MIDI file of a source of data/lily.
inline std::string LilyMidiPath(const std::string& name)
{
    return std::string(ORVANTA_LILY_MIDI) + "/" + name + ".midi";
}

// The measures of a source; with `staff` (from 0), of its Nth staff only.
inline std::vector<LilyMeasure> ReadLilyMeasures(const std::string& name, int staff = -1)
{
    std::vector<LilyMeasure> measures;
    std::istringstream lines(LilyReaderRun(std::string(ORVANTA_LILY_SOURCES) + "/" + name + ".ly " +
                                           LilyMidiPath(name) +
                                           (staff >= 0 ? " " + std::to_string(staff) : "")));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "measure") {
            measures.emplace_back();
            words >> measures.back().numerator >> measures.back().denominator >>
                measures.back().start;
        } else if (kind == "repeat" && !measures.empty()) {
            int opens = 0;
            int closes = 0;
            words >> opens >> closes >> measures.back().ending >> measures.back().passes;
            measures.back().opensRepeat = opens != 0;
            measures.back().closesRepeat = closes != 0;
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
