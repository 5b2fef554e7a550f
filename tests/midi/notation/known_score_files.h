#pragma once
// The small known scores of known_scores.py, written as MIDI files by
// LilyPond and abc2midi once per test program, with the notes and rests
// each file's score holds, and the options a conversion of each takes.

#include <map>
#include <string>
#include <tuple>
#include <vector>

struct MidiToVovOptions;

// One note or rest: staff, voice, measure, onset (whole notes, n/d
// reduced), key (-1 rest), value code, dots, triplet, tie.
using Item = std::tuple<int, int, int, int, int, int, int, int, int, int>;

// One file: the case, the tool that wrote it, where, the grid its notes
// lie on ("1/16" or "1/8T") and its staves.
struct KnownCase {
    std::string name;
    std::string tool;
    std::string path;
    std::string grid;
    int staves = 0;
};

// A measure of a known score: its time signature and key (sharps > 0,
// flats < 0).
struct KnownMeasure {
    int numerator = 4;
    int denominator = 4;
    int fifths = 0;
};

struct KnownScores {
    std::vector<KnownCase> cases;
    std::map<std::string, std::vector<Item>> truth;
    std::map<std::string, std::vector<KnownMeasure>> measures;
    std::string dir;
};

Item MakeItem(int staff, int voice, int measure, long long num, long long den, int key, int value,
              int dots, int triplet, int tie);

// The files and their truth, made at the first call.
const KnownScores& KnownScoreFiles();

// The case's answer to the options dialog: the dialog's defaults with the
// case's grid ("1/8 Triplet" with tuplets, else "1/16"), four voices, note
// ends by NoteOff, Justify, no channel split, automatic density.
void AnswerForKnownCase(const KnownCase& c, MidiToVovOptions& options);
