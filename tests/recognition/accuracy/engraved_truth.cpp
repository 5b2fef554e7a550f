#include "engraved_truth.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>

namespace
{

// Where the truth's owned symbols look for their owner, in staff spaces: an
// accidental for a head to its right on its line or space, at most four
// spaces on; dots for a head or rest to their left (a head on a line has
// its dot in the space above); a flag for the stem it hangs from.
constexpr double kAccidentalRise = 0.6;
// A flat's bowl, the row it marks, lies this many spaces above the bottom
// of its box (its stem rises far above the note).
constexpr double kFlatBowlRise = 0.65;
constexpr double kAccidentalReach = 4.0;
constexpr double kDotRise = 0.8;
constexpr double kRestDotRise = 1.6;
constexpr double kDotReach = 3.0;
constexpr double kOverlap = 0.3;
constexpr double kFlagReach = 0.5;
// Shapes of one barline (a double, final or repeat barline) lie closer
// than a staff space.
constexpr double kBarlineGap = 1.0;
// An ending's bracket ends at a barline when its end lies this close to
// the barline's middle (staff spaces): the engraver draws its hooks a
// little inside or beyond the barline's strokes.
constexpr double kEndingAtBarline = 1.0;
// MIDI's keys are 0 to 127.
constexpr int kMidiKeys = 128;
// A key cancellation is part of the key signature that follows it this
// close.
constexpr double kCancellationGap = 1.5;
// A symbol stands by its staff when its centre lies within this many spaces
// of the middle line: two to the outer lines, one more beside them.
constexpr double kNearStaff = 3.0;
// Heads of one chord: on one stem (their centres this close along the
// staff), or a second beside it (a head wide apart, half a space up or
// down), in staff spaces.
constexpr double kChordAlong = 0.5;
constexpr double kSecondAlong = 1.5;
constexpr double kSecondAcross = 0.75;

struct Box {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double Cx() const { return (left + right) / 2; }
    double Cy() const { return (top + bottom) / 2; }
};

Box BoxOf(const nlohmann::json& box)
{
    return {box[0].get<double>(), box[1].get<double>(), box[2].get<double>(), box[3].get<double>()};
}

Box Union(const Box& a, const Box& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

int IntegerOf(const nlohmann::json& entry, const char* key)
{
    if (!entry.contains(key))
        return -1;
    const nlohmann::json& value = entry[key];
    if (value.is_number())
        return static_cast<int>(std::lround(value.get<double>()));
    const std::string text = value.get<std::string>();
    return text.empty() ? -1 : static_cast<int>(std::lround(std::stod(text)));
}

// An accidental's kind: its alteration in semitones (1 a sharp, -1 a flat, 0
// a natural); not known without one.
int AccidentalIdentity(const nlohmann::json& entry)
{
    if (!entry.contains("alteration"))
        return kAnyIdentity;
    const nlohmann::json& value = entry["alteration"];
    if (value.is_string() && value.get<std::string>().empty())
        return kAnyIdentity;
    const double tones =
        value.is_number() ? value.get<double>() : std::stod(value.get<std::string>());
    return static_cast<int>(std::lround(tones * 2));
}

// Whether a truth accidental lowers its note (a flat or double flat).
bool IsFlat(const nlohmann::json& entry)
{
    const int identity = AccidentalIdentity(entry);
    return identity != kAnyIdentity && identity < 0;
}

// A symbol as read, with its box and staff until its place is known.
struct Read {
    PlacedSymbol symbol;
    Box box;
    int staff = 0;
    // The row an accidental marks: its middle, a flat's bowl.
    double markY = 0;
};

class CTruthReader
{
public:
    CTruthReader(const nlohmann::json& truth, int fretboardStrings)
        : m_Truth(truth), m_nFretboardStrings(fretboardStrings)
    {
    }

    EngravedTruth Take()
    {
        readStaves();
        readSymbols();
        readClefs();
        readKeys();
        readBarlines();
        endEndingsAtBarlines();
        placeStarts();
        assignOwners();
        placeHeads();
        EngravedTruth result;
        result.staves = m_Staves;
        for (Read& r : m_Read) {
            r.symbol.x = r.box.Cx();
            r.symbol.y = r.box.Cy();
            r.symbol.space = spaceOf(r.staff);
            r.symbol.length = r.box.right - r.box.left;
            result.symbols.push_back(r.symbol);
        }
        return result;
    }

private:
    // Whether the recognition is asked to read a truth chord diagram: it
    // reads grids of the strings of its option only (0: any), so one of
    // other strings is no symbol it could miss.
    bool isAskedFor(const nlohmann::json& entry) const
    {
        const int strings = IntegerOf(entry, "strings");
        return m_nFretboardStrings == 0 || strings < 0 || strings == m_nFretboardStrings;
    }

    double spaceOf(int staff) const
    {
        return staff >= 0 && staff < static_cast<int>(m_Staves.size())
                   ? m_Staves[static_cast<std::size_t>(staff)].space
                   : 1.0;
    }

    int nearestStaff(double y) const
    {
        int best = 0;
        double nearest = std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < m_Staves.size(); ++i) {
            const double d = std::abs((m_Staves[i].y1 + m_Staves[i].y2) / 2 - y);
            if (d < nearest) {
                nearest = d;
                best = static_cast<int>(i);
            }
        }
        return best;
    }

    void readStaves()
    {
        for (const auto& staff : m_Truth["staves"]) {
            const auto& lines = staff["lines"];
            const auto& middle = lines[2];
            TruthStaff s;
            s.x1 = middle["x1"].get<double>();
            s.x2 = middle["x2"].get<double>();
            s.y1 = middle.contains("y1") ? middle["y1"].get<double>() : middle["y"].get<double>();
            s.y2 = middle.contains("y2") ? middle["y2"].get<double>() : middle["y"].get<double>();
            s.space = (lines[4]["y"].get<double>() - lines[0]["y"].get<double>()) / 4;
            m_Staves.push_back(s);
        }
        int system = 0;
        for (const auto& staves : m_Truth["systems"]) {
            for (const auto& staff : staves) {
                const int index = staff.get<int>();
                if (index >= 0 && index < static_cast<int>(m_Staves.size()))
                    m_Staves[static_cast<std::size_t>(index)].system = system;
            }
            ++system;
        }
    }

    void add(SymbolKind kind, const nlohmann::json& entry, WrittenNote note = {},
             int identity = kAnyIdentity)
    {
        if (kind == SymbolKind::Accidental)
            identity = AccidentalIdentity(entry);
        Read r;
        r.symbol.kind = kind;
        r.symbol.note = note;
        r.symbol.identity = identity;
        r.box = BoxOf(entry["box"]);
        r.staff = entry.contains("staff") ? entry["staff"].get<int>() : nearestStaff(r.box.Cy());
        r.markY = r.box.Cy();
        if (kind == SymbolKind::Accidental && IsFlat(entry))
            r.markY = r.box.bottom - kFlatBowlRise * spaceOf(r.staff);
        m_Read.push_back(r);
    }

    // A head beyond MIDI's keys (far above the staff on ledger lines)
    // is held to the key the program gives its place, which wraps the same
    // way; LilyPond's number lies outside what any MIDI key can say.
    static WrittenNote NoteOf(const nlohmann::json& entry)
    {
        int key = IntegerOf(entry, "midi");
        if (key >= kMidiKeys)
            key %= kMidiKeys;
        return {key, IntegerOf(entry, "log"), IntegerOf(entry, "dots")};
    }

    void readSymbols()
    {
        if (!m_Truth.contains("symbols"))
            return;
        const nlohmann::json& symbols = m_Truth["symbols"];
        const std::pair<const char*, SymbolKind> plain[] = {
            {"Stem", SymbolKind::Stem},
            {"Beam", SymbolKind::Beam},
            {"Flag", SymbolKind::Flag},
            {"Dots", SymbolKind::Dot},
            {"Accidental", SymbolKind::Accidental},
            {"DynamicText", SymbolKind::Dynamic},
            {"Hairpin", SymbolKind::Hairpin},
            {"Slur", SymbolKind::Slur},
            {"Tie", SymbolKind::Tie},
            {"Arpeggio", SymbolKind::Arpeggio},
            {"SustainPedal", SymbolKind::Pedal},
            {"ChordDiagram", SymbolKind::ChordDiagram},
            {"VoltaBracket", SymbolKind::Ending},
        };
        for (const auto& [name, kind] : plain)
            if (symbols.contains(name))
                for (const auto& entry : symbols[name])
                    if (kind != SymbolKind::ChordDiagram || isAskedFor(entry))
                        add(kind, entry);
        for (const char* name : {"NoteHead", "Rest"})
            if (symbols.contains(name))
                for (const auto& entry : symbols[name])
                    add(std::string(name) == "Rest" ? SymbolKind::Rest : SymbolKind::NoteHead,
                        entry, NoteOf(entry));
        if (symbols.contains("TimeSignature"))
            for (const auto& entry : symbols["TimeSignature"]) {
                const int numerator = IntegerOf(entry, "numerator");
                const int denominator = IntegerOf(entry, "denominator");
                add(SymbolKind::TimeSignature, entry, {},
                    numerator > 0 && denominator > 0 ? numerator * 100 + denominator
                                                     : kAnyIdentity);
            }
        readTuplets(symbols);
        readArticulations(symbols);
    }

    // The scripts the recognition reads as a chord's marks; ornaments
    // (trills, turns, mordents) are not among them.
    void readArticulations(const nlohmann::json& symbols)
    {
        if (!symbols.contains("Script"))
            return;
        for (const auto& entry : symbols["Script"]) {
            const int family = ArticulationFamilyOfGlyph(entry.value("glyph", ""));
            if (family != kAnyIdentity)
                add(SymbolKind::Articulation, entry, {}, family);
        }
    }

    // A tuplet is its bracket, or its number where it has none.
    void readTuplets(const nlohmann::json& symbols)
    {
        std::vector<Box> brackets;
        if (symbols.contains("TupletBracket"))
            for (const auto& entry : symbols["TupletBracket"]) {
                add(SymbolKind::Tuplet, entry);
                brackets.push_back(m_Read.back().box);
            }
        if (!symbols.contains("TupletNumber"))
            return;
        for (const auto& entry : symbols["TupletNumber"]) {
            const Box number = BoxOf(entry["box"]);
            const double space = spaceOf(entry.contains("staff") ? entry["staff"].get<int>()
                                                                 : nearestStaff(number.Cy()));
            const bool bracketed = std::any_of(brackets.begin(), brackets.end(), [&](const Box& b) {
                return number.Cx() > b.left && number.Cx() < b.right &&
                       std::abs(number.Cy() - b.Cy()) < kCancellationGap * space;
            });
            if (!bracketed)
                add(SymbolKind::Tuplet, entry);
        }
    }

    void readClefs()
    {
        for (const auto& clef : m_Truth["clefs"])
            add(SymbolKind::ClefChange, clef, {}, ClefFamilyOfGlyph(clef.value("glyph", "")));
    }

    void readKeys()
    {
        struct Key {
            Box box;
            int staff;
            int identity;
        };
        const auto keysOf = [](const nlohmann::json& list) {
            std::vector<Key> keys;
            for (const auto& key : list) {
                // Naturals erased from a cancellation until no more than half
                // are left cancel nothing: the key in force stays.
                if (key["accidentals"].empty() || !key.value("cancels", true))
                    continue;
                Box box = BoxOf(key["accidentals"][0]["box"]);
                for (const auto& a : key["accidentals"])
                    box = Union(box, BoxOf(a["box"]));
                keys.push_back({box, key["staff"].get<int>(),
                                key["sharps"].get<int>() - key["flats"].get<int>()});
            }
            return keys;
        };
        std::vector<Key> signatures = keysOf(m_Truth["key_signatures"]);
        // A cancellation joins the signature after it; alone it is a change
        // to no sharps or flats.
        for (const Key& cancellation : keysOf(m_Truth["key_cancellations"])) {
            const double space = spaceOf(cancellation.staff);
            auto next = std::find_if(signatures.begin(), signatures.end(), [&](const Key& k) {
                return k.staff == cancellation.staff && k.box.left >= cancellation.box.left &&
                       k.box.left - cancellation.box.right < kCancellationGap * space;
            });
            if (next != signatures.end())
                next->box = Union(next->box, cancellation.box);
            else
                signatures.push_back({cancellation.box, cancellation.staff, 0});
        }
        for (const Key& key : signatures) {
            Read r;
            r.symbol.kind = SymbolKind::KeyChange;
            r.symbol.identity = key.identity;
            r.box = key.box;
            r.staff = key.staff;
            m_Read.push_back(r);
        }
    }

    // The shapes of each barline of a staff joined.
    void readBarlines()
    {
        std::vector<std::pair<int, Box>> shapes;
        for (const auto& bar : m_Truth["barlines"]) {
            if (bar["kind"].get<std::string>() != "BarLine")
                continue;
            const double x = bar["x"].get<double>();
            const Box box{x, bar["top"].get<double>(), x + bar["width"].get<double>(),
                          bar["bottom"].get<double>()};
            shapes.emplace_back(nearestStaff(box.Cy()), box);
        }
        std::sort(shapes.begin(), shapes.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second.left < b.second.left;
        });
        for (std::size_t i = 0; i < shapes.size();) {
            const int staff = shapes[i].first;
            Box box = shapes[i].second;
            std::size_t j = i + 1;
            while (j < shapes.size() && shapes[j].first == staff &&
                   shapes[j].second.left - box.right < kBarlineGap * spaceOf(staff))
                box = Union(box, shapes[j++].second);
            Read r;
            r.symbol.kind = SymbolKind::Barline;
            r.box = box;
            r.staff = staff;
            m_Read.push_back(r);
            i = j;
        }
    }

    // An ending runs from barline to barline: each end of its bracket is
    // taken at the middle of the barline of its staff it stands at, as the
    // score's ending runs between the middles of its barlines (an open end
    // at the line's end stays at the bracket's end).
    void endEndingsAtBarlines()
    {
        for (Read& r : m_Read) {
            if (r.symbol.kind != SymbolKind::Ending)
                continue;
            for (double* end : {&r.box.left, &r.box.right}) {
                double nearest = kEndingAtBarline * spaceOf(r.staff);
                double at = *end;
                for (const Read& bar : m_Read)
                    if (bar.symbol.kind == SymbolKind::Barline && bar.staff == r.staff &&
                        std::abs(bar.box.Cx() - *end) <= nearest) {
                        nearest = std::abs(bar.box.Cx() - *end);
                        at = bar.box.Cx();
                    }
                *end = at;
            }
        }
    }

    // Clefs, keys and times before a staff's first note, rest or barline
    // stand at its start; the others are changes.
    void placeStarts()
    {
        // Notes far off a staff (ledger notes between systems) are named
        // after the nearer staff, which need not be theirs: only those on
        // or by the lines count.
        std::map<int, double> firstEvent;
        for (const Read& r : m_Read)
            if ((r.symbol.kind == SymbolKind::NoteHead || r.symbol.kind == SymbolKind::Rest ||
                 r.symbol.kind == SymbolKind::Barline) &&
                onStaff(r)) {
                auto [at, fresh] = firstEvent.emplace(r.staff, r.box.left);
                if (!fresh)
                    at->second = std::min(at->second, r.box.left);
            }
        for (Read& r : m_Read) {
            const auto first = firstEvent.find(r.staff);
            const bool atStart = first == firstEvent.end() || r.box.Cx() < first->second;
            if (atStart && r.symbol.kind == SymbolKind::ClefChange)
                r.symbol.kind = SymbolKind::Clef;
            else if (atStart && r.symbol.kind == SymbolKind::KeyChange)
                r.symbol.kind = SymbolKind::KeySignature;
            else if (!atStart && r.symbol.kind == SymbolKind::TimeSignature)
                r.symbol.kind = SymbolKind::TimeChange;
        }
    }

    // Each head on a line or in a space of its staff (counted in half
    // spaces from the middle line), and in a chord or alone.
    void placeHeads()
    {
        for (Read& r : m_Read) {
            if (r.symbol.kind != SymbolKind::NoteHead || r.staff < 0 ||
                r.staff >= static_cast<int>(m_Staves.size()))
                continue;
            const TruthStaff& s = m_Staves[static_cast<std::size_t>(r.staff)];
            const double run = s.x2 - s.x1;
            const double middle =
                run != 0 ? s.y1 + (r.box.Cx() - s.x1) * (s.y2 - s.y1) / run : s.y1;
            const long steps = std::lround((middle - r.box.Cy()) / (s.space / 2));
            r.symbol.place.onLine = steps % 2 == 0 ? 1 : 0;
            for (const Read& o : m_Read) {
                if (&o == &r || o.symbol.kind != SymbolKind::NoteHead || o.staff != r.staff)
                    continue;
                const double along = std::abs(o.box.Cx() - r.box.Cx()) / s.space;
                const double across = std::abs(o.box.Cy() - r.box.Cy()) / s.space;
                if (along < kChordAlong || (along < kSecondAlong && across < kSecondAcross))
                    r.symbol.place.chord = true;
            }
        }
    }

    // Whether the symbol's centre lies within a space of its staff's lines.
    bool onStaff(const Read& r) const
    {
        if (r.staff < 0 || r.staff >= static_cast<int>(m_Staves.size()))
            return false;
        const TruthStaff& s = m_Staves[static_cast<std::size_t>(r.staff)];
        const double middle = (s.y1 + s.y2) / 2;
        return std::abs(r.box.Cy() - middle) <= kNearStaff * s.space;
    }

    // The nearest symbol of `kinds` on the staff of `r` (of any staff with
    // `anyStaff`) that `fits` (the smaller the gap it gives, the nearer); -1
    // for none.
    template <typename Fits>
    int nearest(const Read& r, std::initializer_list<SymbolKind> kinds, Fits fits,
                bool anyStaff = false) const
    {
        int best = -1;
        double bestGap = std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < m_Read.size(); ++i) {
            const Read& o = m_Read[i];
            if ((!anyStaff && o.staff != r.staff) ||
                std::find(kinds.begin(), kinds.end(), o.symbol.kind) == kinds.end())
                continue;
            double gap = 0;
            if (fits(o, gap) && gap < bestGap) {
                bestGap = gap;
                best = static_cast<int>(i);
            }
        }
        return best;
    }

    // The row of a head's dot: its own in a space, the space above on a
    // line (a rest's, its middle).
    double dotRow(const Read& o) const
    {
        if (o.symbol.kind != SymbolKind::NoteHead || o.staff < 0 ||
            o.staff >= static_cast<int>(m_Staves.size()))
            return o.box.Cy();
        const TruthStaff& staff = m_Staves[static_cast<std::size_t>(o.staff)];
        const double along =
            staff.x2 != staff.x1 ? (o.box.Cx() - staff.x1) / (staff.x2 - staff.x1) : 0;
        const double middle = staff.y1 + (staff.y2 - staff.y1) * along;
        const double steps = std::lround((o.box.Cy() - middle) / (staff.space / 2));
        const bool onLine = static_cast<long>(steps) % 2 == 0;
        return onLine ? o.box.Cy() - staff.space / 2 : o.box.Cy();
    }

    void assignOwners()
    {
        for (Read& r : m_Read) {
            const double space = spaceOf(r.staff);
            if (r.symbol.kind == SymbolKind::Accidental) {
                // Of any staff: between two staves LilyPond names a head and
                // its accidental each after the staff nearer it, which need
                // not be the same one.
                r.symbol.owner = nearest(
                    r, {SymbolKind::NoteHead},
                    [&](const Read& head, double& gap) {
                        const double across = head.box.left - r.box.right;
                        const double rise = std::abs(head.box.Cy() - r.markY);
                        // Of a chord's heads on neighbouring rows, the level one.
                        gap = across + rise;
                        return rise <= kAccidentalRise * space && across >= -kOverlap * space &&
                               across <= kAccidentalReach * space;
                    },
                    true);
            } else if (r.symbol.kind == SymbolKind::Dot) {
                r.symbol.owner = nearest(
                    r, {SymbolKind::NoteHead, SymbolKind::Rest}, [&](const Read& o, double& gap) {
                        const double across = r.box.left - o.box.right;
                        const double rise =
                            o.symbol.kind == SymbolKind::Rest ? kRestDotRise : kDotRise;
                        // Of a chord's heads, the one whose dot row (the
                        // space above a head on a line) the dot stands in.
                        gap = across + std::abs(dotRow(o) - r.box.Cy());
                        return std::abs(o.box.Cy() - r.box.Cy()) <= rise * space &&
                               across >= -kOverlap * space && across <= kDotReach * space;
                    });
            } else if (r.symbol.kind == SymbolKind::Flag) {
                r.symbol.owner = nearest(r, {SymbolKind::Stem}, [&](const Read& stem, double& gap) {
                    gap = std::abs(r.box.left - stem.box.Cx());
                    const bool meets = r.box.top <= stem.box.bottom + kFlagReach * space &&
                                       r.box.bottom >= stem.box.top - kFlagReach * space;
                    return meets && gap <= kFlagReach * space;
                });
            }
        }
    }

    const nlohmann::json& m_Truth;
    int m_nFretboardStrings = 0;
    std::vector<TruthStaff> m_Staves;
    std::vector<Read> m_Read;
};

} // namespace

EngravedTruth ReadEngravedTruth(const nlohmann::json& truth, int fretboardStrings)
{
    return CTruthReader(truth, fretboardStrings).Take();
}

int ArticulationFamilyOfGlyph(const std::string& glyph)
{
    const std::pair<const char*, ArticulationFamily> families[] = {
        {"staccato", ArticulationFamily::Staccato},   {"staccatissimo", ArticulationFamily::Staccato},
        {"tenuto", ArticulationFamily::Tenuto},       {"sforzato", ArticulationFamily::Accent},
        {"marcato", ArticulationFamily::Accent},      {"ufermata", ArticulationFamily::Fermata},
        {"dfermata", ArticulationFamily::Fermata},    {"upbow", ArticulationFamily::Bowing},
        {"downbow", ArticulationFamily::Bowing},
    };
    for (const auto& [name, family] : families)
        if (glyph == name)
            return static_cast<int>(family);
    return kAnyIdentity;
}

int ClefFamilyOfGlyph(const std::string& glyph)
{
    const std::pair<const char*, int> families[] = {
        {"clefs.G", 1}, {"clefs.F", 2}, {"clefs.C", 3}, {"clefs.percussion", 4}};
    for (const auto& [prefix, family] : families)
        if (glyph.rfind(prefix, 0) == 0)
            return family;
    return kAnyIdentity;
}

int ClefFamilyOfCode(int code)
{
    // Clef codes 1..10: treble, bass, three C clefs, treble and bass an
    // octave up or down, percussion.
    constexpr int kFamilies[11] = {kAnyIdentity, 1, 2, 3, 3, 3, 1, 1, 2, 2, 4};
    return code >= 0 && code <= 10 ? kFamilies[code] : kAnyIdentity;
}
