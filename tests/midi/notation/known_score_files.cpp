/*
 * Runs known_scores.py once per process to write small scores as MIDI files, and parses what it
 * prints into the content that conversions are compared with. The first word of a printed line
 * tells its kind: a case names a file, a measure gives its signatures, a note gives one item.
 * Measures and notes are keyed by score name alone, so files that different tools write for one
 * score share one truth. A case's grid later decides the answer to the options dialog.
 */
#include "known_score_files.h"

#include "midi/notation/midi_to_vov_options.h"
#include "notation_fixture.h"

#include <numeric>
#include <sstream>

Item MakeItem(int staff, int voice, int measure, long long num, long long den, int key, int value,
              int dots, int triplet, int tie)
{
    // Reducing makes equal onsets compare equal as tuples: 96 of 384 ticks becomes 1/4. An onset
    // of 0 becomes 0/1, since gcd(0, den) is den.
    const long long g = std::gcd(num, den);
    return {
        staff, voice,   measure, static_cast<int>(num / g), static_cast<int>(den / g), key, value,
        dots,  triplet, tie};
}

const KnownScores& KnownScoreFiles()
{
    static const KnownScores scores = [] {
        KnownScores s;
        s.dir = ::testing::TempDir() + "known-scores";
        std::string output;
        RunTool("mkdir -p " + s.dir);
        EXPECT_TRUE(
            RunTool(Python() + " " + NotationScript("known_scores.py") + " " + s.dir, &output));
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string kind;
            fields >> kind;
            if (kind == "case") {
                KnownCase c;
                fields >> c.name >> c.tool >> c.path >> c.grid >> c.staves;
                s.cases.push_back(c);
            } else if (kind == "measure") {
                std::string name;
                // Read only to step over the field: measures are stored in the order they are
                // printed.
                int index = 0;
                KnownMeasure measure;
                fields >> name >> index >> measure.numerator >> measure.denominator >>
                    measure.fifths;
                s.measures[name].push_back(measure);
            } else if (kind == "note") {
                std::string name;
                int staff, voice, measure, key, value, dots, triplet, tie;
                long long num, den;
                char slash;
                fields >> name >> staff >> voice >> measure >> num >> slash >> den >> key >>
                    value >> dots >> triplet >> tie;
                s.truth[name].push_back(
                    MakeItem(staff, voice, measure, num, den, key, value, dots, triplet, tie));
            }
        }
        return s;
    }();
    return scores;
}

void AnswerForKnownCase(const KnownCase& c, MidiToVovOptions& options)
{
    const bool triplets = c.grid == "1/8T";
    // "1/8 Triplet" or "1/16".
    const int grid = triplets ? 5 : kGridDefaultIndex;
    options.byChannel = 0;
    options.tuplets = triplets ? 1 : 0;
    options.onsetIndex = grid;
    options.durationIndex = grid;
    options.maxVoicesIndex = 3;
    options.endMode = 0;
    options.lengthMode = 2;
    options.measuresPerSystemIndex = 0;
    options.systemsPerPageIndex = 0;
}
