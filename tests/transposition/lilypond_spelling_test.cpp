// The engine against LilyPond: melodies with accidentals in several keys,
// transposed by LilyPond's \transpose from the source key's tonic to the
// target's and printed spelled by \displayLilyMusic at build time. Moved by
// key (strategy 0: keep line or space, spelled by the interval), the
// engine gives every note the same letter, octave and alteration.

#include "editops/clef_edits.h"
#include "transposition/transpose_pitch.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Treble-clef staff position of middle C (c' in LilyPond's names).
constexpr int kMiddleC = 126;
constexpr int kStepsPerOctave = 7;

// A note as a staff position in the treble clef and an alteration.
struct Pitch {
    int nPosition = 0;
    int nAlteration = 0;
    bool operator==(const Pitch&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pitch& p)
{
    return out << "position " << p.nPosition << " alteration " << p.nAlteration;
}

// LilyPond's absolute Dutch name: a letter, "is" sharpening, "es" or "s"
// flattening, octave marks from c (C3).
Pitch parse(const std::string& name)
{
    static const std::string letters = "cdefgab";
    Pitch p;
    const int letter = static_cast<int>(letters.find(name[0]));
    int octave = 3;
    for (std::size_t at = 1; at < name.size();) {
        if (name.compare(at, 2, "is") == 0) {
            ++p.nAlteration;
            at += 2;
        } else if (name.compare(at, 2, "es") == 0) {
            --p.nAlteration;
            at += 2;
        } else if (name[at] == 's') {
            --p.nAlteration;
            ++at;
        } else {
            octave += name[at] == '\'' ? 1 : -1;
            ++at;
        }
    }
    p.nPosition = kMiddleC + (octave - 4) * kStepsPerOctave + letter;
    return p;
}

std::vector<Pitch> parseAll(const std::string& text)
{
    std::vector<Pitch> pitches;
    std::istringstream words(text);
    for (std::string word; words >> word;)
        pitches.push_back(parse(word));
    return pitches;
}

struct Row {
    int nSource = 0;
    int nTarget = 0;
    int nDirection = 0;
    std::vector<Pitch> melody;
    std::vector<Pitch> expected;
};

std::vector<Row> readRows()
{
    std::vector<Row> rows;
    std::ifstream file(ORVANTA_LILY_TRANSPOSITIONS);
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::string source, target, direction, melody, transposed;
        std::getline(fields, source, '\t');
        std::getline(fields, target, '\t');
        std::getline(fields, direction, '\t');
        std::getline(fields, melody, '\t');
        std::getline(fields, transposed, '\t');
        rows.push_back({std::stoi(source), std::stoi(target), std::stoi(direction), parseAll(melody),
                        parseAll(transposed)});
    }
    return rows;
}

} // namespace

TEST(LilyPondSpelling, MelodiesMovedByKeyAreSpelledAsLilyPondSpellsThem)
{
    const std::vector<Row> rows = readRows();
    ASSERT_GE(rows.size(), 10u);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "from key " << row.nSource << " to " << row.nTarget
                                        << " direction " << row.nDirection);
        ASSERT_EQ(row.melody.size(), row.expected.size());
        TransposeContext source;
        TransposeContext target;
        source.nClef = target.nClef = kTrebleClef;
        source.nKey = row.nSource;
        target.nKey = target.nTargetKey = row.nTarget;
        target.nSourceKey = row.nSource;
        target.interval = ComputeInterval(kTransposeKey, row.nDirection, row.nTarget - row.nSource,
                                          row.nSource, row.nTarget, kTrebleClef, kTrebleClef);
        source.BuildStates(row.nSource);
        target.BuildStates(row.nTarget);
        // The melody is one measure: an accidental is written where the
        // note differs from what the key and the measure so far give.
        for (std::size_t n = 0; n < row.melody.size(); ++n) {
            const Pitch& note = row.melody[n];
            const int step = StepIndexOf(note.nPosition, kTrebleClef);
            const bool written = source.aAlteration[static_cast<std::size_t>(step)] != note.nAlteration;
            const SpelledNote spelled =
                SpellNote(note.nPosition, written ? AccidentalOfAlteration(note.nAlteration) : 0,
                          source, target, kKeepLineOrSpace);
            ASSERT_TRUE(spelled.bChanged);
            const int to = StepIndexOf(spelled.nPosition, kTrebleClef);
            const Pitch got{spelled.nPosition, target.aAlteration[static_cast<std::size_t>(to)]};
            EXPECT_EQ(got, row.expected[n]) << "note " << n;
            // What the engine prints agrees with what it records.
            if (spelled.bAccidental != 0) {
                EXPECT_EQ(AlterationOfAccidental(spelled.bAccidental), got.nAlteration);
            }
        }
    }
}
