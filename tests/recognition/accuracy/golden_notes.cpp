/*
 * Flattens the golden JSON of a page into one list of musical symbols, walking systems, staves,
 * measures and events in the order they stand. A reader object made for one call gathers the list.
 * The clef, key and time in force run along a staff's measures, and a change is reported where a
 * new value differs from the running one. Notes are spelled out twice, as a MIDI key and as a
 * written step, the latter judged against the running key signature. The text parsers at the end
 * answer unreadable input with marker values instead of throwing.
 */
#include "golden_notes.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace
{

// Semitones of the steps above C.
int StepSemitones(const std::string& step)
{
    static const std::map<std::string, int> steps = {{"C", 0}, {"D", 2}, {"E", 4}, {"F", 5},
                                                     {"G", 7}, {"A", 9}, {"B", 11}};
    const auto at = steps.find(step);
    // Far enough below zero that no caller can take it for a real step, so a plain sign test finds
    // it.
    return at == steps.end() ? -1000 : at->second;
}

// Middle C (C4) is MIDI key 60.
constexpr int kKeyOfC0 = 12;
constexpr int kSemitonesPerOctave = 12;

int KeyOf(const nlohmann::json& pitch)
{
    const int step = StepSemitones(pitch.value("step", ""));
    // F sharp 5 gives 12 + 12 * 5 + 5 + 1 = 78; a missing octave or alteration counts as 0.
    const int key =
        kKeyOfC0 + kSemitonesPerOctave * pitch.value("octave", 0) + step + pitch.value("alter", 0);
    // The step is tested and not the sum, since the sum for an unknown step is a large negative
    // number and not the -1 wanted here.
    return step < 0 ? -1 : key;
}

constexpr int kStepsPerOctave = 7;

// The step's place above C (0 to 6); -1 for none.
int StepIndex(const std::string& step)
{
    static const std::string kSteps = "CDEFGAB";
    // The size test comes first so that step[0] is not read from an empty string, and so that a
    // longer text such as "CD" counts as no step.
    const std::size_t at = step.size() == 1 ? kSteps.find(step[0]) : std::string::npos;
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// The alteration the key signature (sharps above 0, flats below) gives a
// step (0 to 6 above C).
int KeyAlteration(int stepIndex, int key)
{
    constexpr int kSharpSteps[kStepsPerOctave] = {3, 0, 4, 1, 5, 2, 6}; // F C G D A E B
    constexpr int kFlatSteps[kStepsPerOctave] = {6, 2, 5, 1, 4, 0, 3};  // B E A D G C F
    // Signatures add their sharps in a fixed order, so the first `key` entries are the sharpened
    // steps: key 2 reaches 3 and 0, F and C. The bound of seven keeps a larger key inside the
    // table.
    for (int i = 0; i < kStepsPerOctave && i < key; ++i)
        if (kSharpSteps[i] == stepIndex)
            return 1;
    // Runs for negative keys alone, as -key is then the count of flats: key -3 reaches 6, 2 and 5,
    // which are B, E and A.
    for (int i = 0; i < kStepsPerOctave && i < -key; ++i)
        if (kFlatSteps[i] == stepIndex)
            return -1;
    return 0;
}

// The duration log of a written value: 0 a whole note, 2 a quarter.
int LogOfValue(int value)
{
    int log = 0;
    // Counts the halvings down to 1: 8 goes to 4, 2, 1 and gives 3. A value of 1 or less gives 0,
    // and one between powers of two rounds down, 6 giving 2.
    while (value > 1) {
        value >>= 1;
        ++log;
    }
    return log;
}

// Meant for one Read: the symbols pile up in a member that is not cleared between calls.
class CGoldenReader
{
public:
    std::vector<MusicalSymbol> Read(const nlohmann::json& golden)
    {
        int system = 0;
        // Indexing a const json needs the key to be there, so "systems", "staves", "measures",
        // "events" and a note's "pitches" are required, while fields read through value() may be
        // missing.
        for (const auto& s : golden["systems"]) {
            int staff = 0;
            for (const auto& t : s["staves"]) {
                readStaff(system, staff, t["measures"]);
                ++staff;
            }
            ++system;
        }
        return m_Symbols;
    }

private:
    void add(SymbolKind kind, int system, int staff, int measure, int onset, int identity,
             WrittenNote note = {}, HeadPlace place = {})
    {
        MusicalSymbol m;
        m.kind = kind;
        m.system = system;
        m.staff = staff;
        m.measure = measure;
        m.onset = onset;
        m.identity = identity;
        m.note = note;
        m.place = place;
        m_Symbols.push_back(m);
    }

    // The state a staff line leaves for the same staff of the next system.
    struct Carried {
        int time = kAnyIdentity;
    };

    void readStaff(int system, int staff, const nlohmann::json& measures)
    {
        int clef = 0;
        int key = 0;
        Carried& carried = m_Carried[staff];
        int measureIndex = 0;
        for (const auto& m : measures) {
            const int measureClef = ClefCodeOfName(m.value("clef", ""));
            const int measureKey = m.value("key", 0);
            const int measureTime = TimeIdentityOf(m.value("time", ""));
            // A time is printed only where the notes say so: a page that
            // goes on with a piece prints none at its start.
            const bool timePrinted = m.value("time_printed", false);
            // Signs at the head of a staff line get onset -1, which sets them apart from a change
            // at onset 0 of a later measure. A key of 0 prints nothing, so it adds no symbol.
            if (measureIndex == 0) {
                add(SymbolKind::Clef, system, staff, 0, -1, measureClef);
                if (measureKey != 0)
                    add(SymbolKind::KeySignature, system, staff, 0, -1, measureKey);
            } else {
                // Compared with the clef as the previous measure's events left it, so a change
                // already reported inside that measure is not reported again at the barline.
                if (measureClef != clef)
                    add(SymbolKind::ClefChange, system, staff, measureIndex, 0, measureClef);
                if (measureKey != key)
                    add(SymbolKind::KeyChange, system, staff, measureIndex, 0, measureKey);
            }
            if (timePrinted && measureIndex == 0)
                add(SymbolKind::TimeSignature, system, staff, 0, -1, measureTime);
            else if (timePrinted)
                add(SymbolKind::TimeChange, system, staff, measureIndex, 0, measureTime);
            // Must be set before the events are read, as they compare with these values and update
            // them.
            clef = measureClef;
            key = measureKey;
            carried.time = measureTime;
            for (const auto& e : m["events"])
                readEvent(e, system, staff, measureIndex, clef, key, carried.time);
            ++measureIndex;
        }
    }

    // Changes inside a measure; a change at its start was counted with it.
    void readEvent(const nlohmann::json& e, int system, int staff, int measure, int& clef, int& key,
                   int& time)
    {
        const std::string kind = e.value("kind", "");
        const int onset = TicksOf(e.value("onset", "0/1"));
        if (kind == "note" || kind == "rest") {
            // Leaves before anything is added, so a grace note's pitches do not count as heads.
            if (e.value("grace", false))
                return;
            WrittenNote note;
            note.log = LogOfValue(e.value("value", 4));
            note.dots = e.value("dots", 0);
            if (kind == "rest") {
                add(SymbolKind::Rest, system, staff, measure, onset, kAnyIdentity, note);
                return;
            }
            HeadPlace place;
            place.chord = e["pitches"].size() > 1;
            for (const auto& pitch : e["pitches"]) {
                // The same note is refilled for each pitch of the chord; log and dots stay as set
                // above, since the heads share one written value.
                note.key = KeyOf(pitch);
                const int step = StepIndex(pitch.value("step", ""));
                note.clef = clef;
                note.keySignature = key;
                // Counts lines and spaces from C0, whatever the alteration: C4 is 7 * 4 + 0 = 28,
                // and so is C sharp 4.
                note.step = step < 0 ? -1 : kStepsPerOctave * pitch.value("octave", 0) + step;
                // True where the pitch departs from the signature: with one sharp, F sharp is not
                // altered (1 against 1) but F natural is (0 against 1).
                note.altered = step >= 0 && pitch.value("alter", 0) != KeyAlteration(step, key);
                add(SymbolKind::NoteHead, system, staff, measure, onset, kAnyIdentity, note, place);
            }
        } else if (kind == "clef") {
            const int code = ClefCodeOfName(e.value("clef", ""));
            // An onset of 0 was already covered by the measure's own clef, and -1 means the onset
            // did not read; neither adds a symbol.
            if (code != clef && onset > 0)
                add(SymbolKind::ClefChange, system, staff, measure, onset, code);
            // Updated even when no symbol was added. The reference hands the new clef to the later
            // events and to the next measure's comparison.
            clef = code;
        } else if (kind == "key") {
            const int value = e.value("key", 0);
            if (value != key && onset > 0)
                add(SymbolKind::KeyChange, system, staff, measure, onset, value);
            key = value;
        } else if (kind == "time") {
            const int value = TimeIdentityOf(e.value("time", ""));
            if (value != time && onset > 0)
                add(SymbolKind::TimeChange, system, staff, measure, onset, value);
            time = value;
        }
    }

    std::vector<MusicalSymbol> m_Symbols;
    std::map<int, Carried> m_Carried;
};

} // namespace

std::vector<MusicalSymbol> ReadGoldenNotes(const nlohmann::json& golden)
{
    return CGoldenReader().Read(golden);
}

int ClefCodeOfName(const std::string& name)
{
    // Octave clefs come in two spellings that share a code, such as "treble8vb" and "treble_8",
    // both 7.
    static const std::map<std::string, int> codes = {
        {"treble", 1},    {"bass", 2},     {"mezzosoprano", 3}, {"alto", 4},       {"tenor", 5},
        {"treble8va", 6}, {"treble^8", 6}, {"treble8vb", 7},    {"treble_8", 7},   {"bass8va", 8},
        {"bass^8", 8},    {"bass8vb", 9},  {"bass_8", 9},       {"percussion", 10}};
    const auto at = codes.find(name);
    return at == codes.end() ? 0 : at->second;
}

int TimeIdentityOf(const std::string& time)
{
    int numerator = 0;
    int denominator = 0;
    if (std::sscanf(time.c_str(), "%d/%d", &numerator, &denominator) != 2 || numerator <= 0 ||
        denominator <= 0)
        return kAnyIdentity;
    // 6/8 becomes 608 and 3/4 becomes 304. Times that sound alike stay apart, 2/2 being 202 and
    // 4/4 being 404.
    return numerator * 100 + denominator;
}

int TicksOf(const std::string& fraction)
{
    int a = 0;
    int b = 0;
    // Refusing b of 0 or less also keeps the division below from dividing by zero.
    if (std::sscanf(fraction.c_str(), "%d/%d", &a, &b) != 2 || b <= 0 || a < 0)
        return -1;
    // The product is taken in double, so it cannot overflow an int before the division, and a
    // fraction that falls between ticks goes to the nearest one.
    return static_cast<int>(std::lround(static_cast<double>(a) * kTicksPerWhole / b));
}
