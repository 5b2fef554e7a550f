#include "midi/notation/pitch_spelling.h"

#include "midi/notation/midi_to_vov_context.h"

#include <algorithm>

namespace
{

// Pitch classes in the order the key signatures take them: F C G D A E B,
// and B E A D G C F.
constexpr std::array<int, 7> kSharpOrder = {5, 0, 7, 2, 9, 4, 11};
constexpr std::array<int, 7> kFlatOrder = {11, 4, 9, 2, 7, 0, 5};
// Octaves whose pitch classes a key signature covers.
constexpr int kSignatureOctaves = 10;
// Diatonic steps from C of octave 0 to the top staff line, per clef.
constexpr int kTrebleTopSteps = 45;
constexpr int kBassTopSteps = 33;
constexpr int kStepsPerOctave = 7;
// Pitch classes up to E keep their index on the half-step scale where
// every letter is two apart; from F on one more.
constexpr int kLastBeforeF = 4;

bool inTable(int octave, int pitchClass)
{
    return octave >= 0 && octave < CAccidentalTable::kOctaves && pitchClass >= 0 &&
           pitchClass < CAccidentalTable::kPitchClasses;
}

} // namespace

void CAccidentalTable::Reset(int key)
{
    for (auto& octave : m_aStates)
        octave.fill(0);
    const int k = std::clamp(key, -7, 7);
    const auto& order = k > 0 ? kSharpOrder : kFlatOrder;
    const int state = k > 0 ? kAccidentalSharp : kAccidentalFlat;
    for (int i = 0; i < std::abs(k); ++i)
        for (int octave = 0; octave < kSignatureOctaves; ++octave)
            Set(octave, order[static_cast<std::size_t>(i)], state);
}

int CAccidentalTable::At(int octave, int pitchClass) const
{
    return inTable(octave, pitchClass)
               ? m_aStates[static_cast<std::size_t>(octave)][static_cast<std::size_t>(pitchClass)]
               : 0;
}

void CAccidentalTable::Set(int octave, int pitchClass, int state)
{
    if (inTable(octave, pitchClass))
        m_aStates[static_cast<std::size_t>(octave)][static_cast<std::size_t>(pitchClass)] = state;
}

PitchPlace PitchPosition(int key, int clef, int step, int spellingKey, CAccidentalTable& table)
{
    const int octave = key / 12;
    const int pitchClass = key % 12;
    const int top = clef == kClefBass ? kBassTopSteps : kTrebleTopSteps;
    const int n = pitchClass > kLastBeforeF ? pitchClass + 1 : pitchClass;
    PitchPlace place;
    place.y = (top - kStepsPerOctave * octave) * step - (n / 2) * step;
    if (n % 2 == 0) {
        const int state = table.At(octave, pitchClass);
        if (state == kAccidentalSharp || state == kAccidentalFlat) {
            place.accidental = kAccidentalNatural;
            table.Set(octave, pitchClass, kAccidentalNatural);
        }
    } else if (spellingKey < 0) {
        // The flat of the letter above.
        place.y -= step;
        if (table.At(octave, pitchClass + 1) != kAccidentalFlat) {
            place.accidental = kAccidentalFlat;
            table.Set(octave, pitchClass + 1, kAccidentalFlat);
        }
    } else if (table.At(octave, pitchClass - 1) != kAccidentalSharp) {
        place.accidental = kAccidentalSharp;
        table.Set(octave, pitchClass - 1, kAccidentalSharp);
    }
    return place;
}
