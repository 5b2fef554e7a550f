#include "symbol_matching.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

namespace
{

// Kinds that belong to another symbol and are paired through it.
bool IsOwnedKind(SymbolKind kind)
{
    return kind == SymbolKind::Accidental || kind == SymbolKind::Dot || kind == SymbolKind::Flag;
}

bool SameIdentity(int a, int b)
{
    return a == kAnyIdentity || b == kAnyIdentity || a == b;
}

// A head of another pitch costs this much more than one of the same pitch,
// less than any difference of place that still pairs.
constexpr double kOtherPitchCost = 0.5;
// A head of another written value costs this much more than one of the
// same value, less than another pitch: of two heads of one pitch at one
// place (a head two stems share) each pairs with its own value.
constexpr double kOtherValueCost = 0.25;
// Onsets pair within this many ticks (a 384th of a whole note: rounding of
// tuplets).
constexpr int kOnsetTicks = 1;

std::vector<int> IndicesOf(const std::vector<PlacedSymbol>& symbols, SymbolKind kind)
{
    std::vector<int> indices;
    for (std::size_t i = 0; i < symbols.size(); ++i)
        if (symbols[i].kind == kind)
            indices.push_back(static_cast<int>(i));
    return indices;
}

// A head's or rest's written value, "1/8." for a dotted eighth; nothing
// for the other kinds or an unknown value.
std::string ValueText(SymbolKind kind, const WrittenNote& note)
{
    if ((kind != SymbolKind::NoteHead && kind != SymbolKind::Rest) || note.log < 0)
        return "";
    return ", 1/" + std::to_string(1 << note.log) + std::string(std::max(note.dots, 0), '.');
}

// An articulation's family, which must agree for a pair: " (accent)".
std::string FamilyText(const PlacedSymbol& s)
{
    constexpr const char* kFamilies[] = {"staccato", "tenuto", "accent", "fermata", "bowing"};
    const int family = s.identity - static_cast<int>(ArticulationFamily::Staccato);
    if (s.kind != SymbolKind::Articulation || family < 0 || family >= static_cast<int>(std::size(kFamilies)))
        return {};
    return std::string(" (") + kFamilies[family] + ")";
}

// An accidental's kind by its alteration: " (sharp)".
std::string AccidentalText(int identity)
{
    constexpr const char* kKinds[] = {"double flat", "flat", "natural", "sharp", "double sharp"};
    constexpr int kFlattest = -2;
    const int kind = identity - kFlattest;
    if (identity == kAnyIdentity || kind < 0 || kind >= static_cast<int>(std::size(kKinds)))
        return {};
    return std::string(" (") + kKinds[kind] + ")";
}

// A time signature's reading: " (9/8)".
std::string TimeText(const PlacedSymbol& s)
{
    constexpr int kDenominators = 100; // identity: numerator * 100 + denominator
    if ((s.kind != SymbolKind::TimeSignature && s.kind != SymbolKind::TimeChange) ||
        s.identity == kAnyIdentity || s.identity < kDenominators)
        return {};
    return " (" + std::to_string(s.identity / kDenominators) + "/" +
           std::to_string(s.identity % kDenominators) + ")";
}

// A truth head's place, as the rhythm figures class it: ", on a line, in a
// chord"; nothing where it is not known (found heads, real pages).
std::string HeadPlaceText(const PlacedSymbol& s)
{
    if (s.kind != SymbolKind::NoteHead)
        return {};
    std::string text = s.place.onLine == 1   ? ", on a line"
                       : s.place.onLine == 0 ? ", in a space"
                                             : "";
    return s.place.chord ? text + ", in a chord" : text;
}

// A real page's head: its key, and whether the truth's note is a chord
// (", key 62, in a chord"), so a missed chord head can be found on the page.
std::string HeadKeyText(const MusicalSymbol& s)
{
    if (s.kind != SymbolKind::NoteHead)
        return {};
    const std::string text = ", key " + std::to_string(s.note.key);
    return s.place.chord ? text + ", in a chord" : text;
}

// Where a symbol held at both ends reaches: ", x 1230 to 1857".
std::string EndsText(const PlacedSymbol& s)
{
    if (!KindHeldAtBothEnds(s.kind))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, ", x %.0f to %.0f", s.x - s.length / 2, s.x + s.length / 2);
    return text;
}

std::string PlaceText(const PlacedSymbol& s)
{
    char text[64];
    std::snprintf(text, sizeof text, "x %.0f y %.0f", s.x, s.y);
    return text + EndsText(s) + ValueText(s.kind, s.note) + HeadPlaceText(s) + FamilyText(s) + TimeText(s) +
           (s.kind == SymbolKind::Accidental ? AccidentalText(s.identity) : std::string());
}

std::string PlaceText(const MusicalSymbol& s)
{
    char text[96];
    std::snprintf(text, sizeof text, "system %d staff %d measure %d onset %d", s.system + 1,
                  s.staff + 1, s.measure + 1, s.onset);
    return text + ValueText(s.kind, s.note) + HeadKeyText(s);
}


bool SameValue(const WrittenNote& truth, const WrittenNote& found)
{
    return truth.log == found.log && truth.dots == found.dots;
}

// Why a head paired with the truth's reads another pitch, where both say
// where their pitches come from: another clef in force; the truth's pitch
// of another onset of the measure (`elsewhere`, on real pages: the found
// head most likely stands at the wrong onset, its pitch right); the head
// on another step; another key signature in force (no accidental on
// either); else an accidental.
std::string PitchCause(const WrittenNote& truth, const WrittenNote& found, const std::string& elsewhere)
{
    if (truth.clef < 0 || found.clef < 0 || truth.step < 0 || found.step < 0)
        return {};
    if (truth.clef != found.clef)
        return " (clef " + std::to_string(truth.clef) + " read as " + std::to_string(found.clef) + ")";
    if (!elsewhere.empty())
        return elsewhere;
    if (truth.step != found.step)
        return " (staff position)";
    if (truth.keySignature != found.keySignature && !truth.altered && !found.altered)
        return " (key " + std::to_string(truth.keySignature) + " read as " +
               std::to_string(found.keySignature) + ")";
    return " (accidental)";
}

// Where the truth has a head of `key` in the measure and staff of `head`
// at another onset, the nearest such onset as a cause; else nothing.
std::string OnsetOfPitch(const std::vector<MusicalSymbol>& truth, const MusicalSymbol& head, int key)
{
    int nearest = -1;
    for (const MusicalSymbol& s : truth)
        if (s.kind == SymbolKind::NoteHead && s.note.key == key && s.system == head.system &&
            s.staff == head.staff && s.measure == head.measure && s.onset != head.onset &&
            (nearest < 0 || std::abs(s.onset - head.onset) < std::abs(nearest - head.onset)))
            nearest = s.onset;
    if (nearest < 0)
        return {};
    return " (onset: the truth has key " + std::to_string(key) + " at onset " + std::to_string(nearest) + ")";
}

// Counts the head pairs that read the truth's pitch, and its value too;
// notes where the others stand (`places`, one a pair) and, where known,
// where the truth has the found pitch (`elsewhere`, one a pair or none).
void CountPitches(PageTally& tally, const std::vector<WrittenNote>& truth,
                  const std::vector<WrittenNote>& found, const std::vector<std::string>& places,
                  const std::vector<std::string>& elsewhere = {})
{
    for (std::size_t i = 0; i < truth.size(); ++i) {
        if (truth[i].key < 0)
            continue;
        if (truth[i].key != found[i].key) {
            tally.otherPitch.push_back(places[i] + ": key " + std::to_string(truth[i].key) +
                                       " read as " + std::to_string(found[i].key) +
                                       PitchCause(truth[i], found[i],
                                                  i < elsewhere.size() ? elsewhere[i] : std::string()));
            continue;
        }
        ++tally.pitchRight;
        tally.pitchAndValueRight += SameValue(truth[i], found[i]) ? 1 : 0;
    }
}

// The classes of a truth head of written value `note` standing at `place`.
std::vector<HeadClass> ClassesOf(const WrittenNote& note, const HeadPlace& place)
{
    constexpr int kHalfLog = 1;
    constexpr int kWholeLog = 0;
    std::vector<HeadClass> classes;
    if (note.log < 0)
        return classes;
    const bool hollow = note.log <= kHalfLog;
    if (!hollow)
        classes.push_back(HeadClass::Filled);
    if (hollow && place.onLine == 0)
        classes.push_back(HeadClass::HollowInSpace);
    if (hollow && place.onLine == 1)
        classes.push_back(HeadClass::HollowOnLine);
    if (hollow && place.chord)
        classes.push_back(HeadClass::HollowInChord);
    if (note.log == kHalfLog && !place.chord)
        classes.push_back(HeadClass::HalfAlone);
    if (note.log == kWholeLog)
        classes.push_back(HeadClass::Whole);
    if (place.chord)
        classes.push_back(HeadClass::InChord);
    return classes;
}

// The rhythm figures of a page from its head and rest pairs (indices into
// the two lists): the truth's heads by class, found or not, and the rests
// by written value.
template <typename Symbol>
void CountRhythm(PageTally& tally, const std::vector<Symbol>& truth,
                 const std::vector<Symbol>& found, const std::vector<SymbolPair>& pairs)
{
    const auto restValue = [](const Symbol& s) {
        return s.kind == SymbolKind::Rest && s.note.log >= 0 && s.note.log < kRestValues
                   ? s.note.log
                   : -1;
    };
    std::vector<int> partner(truth.size(), -1);
    for (const SymbolPair& pair : pairs)
        partner[static_cast<std::size_t>(pair.truth)] = pair.found;
    for (std::size_t i = 0; i < truth.size(); ++i) {
        const Symbol& s = truth[i];
        if (s.kind == SymbolKind::NoteHead)
            for (HeadClass c : ClassesOf(s.note, s.place)) {
                ++tally.Of(c).truth;
                tally.Of(c).matched += partner[i] >= 0 ? 1 : 0;
            }
        const int value = restValue(s);
        if (value < 0)
            continue;
        KindTally& rests = tally.restValues[static_cast<std::size_t>(value)];
        ++rests.truth;
        if (partner[i] >= 0 && restValue(found[static_cast<std::size_t>(partner[i])]) == value)
            ++rests.matched;
    }
    for (const Symbol& s : found)
        if (restValue(s) >= 0)
            ++tally.restValues[static_cast<std::size_t>(restValue(s))].found;
}

} // namespace

std::vector<SymbolPair> PairCheapestFirst(int truths, int founds,
                                          const std::function<double(int, int)>& cost)
{
    std::vector<std::tuple<double, int, int>> candidates;
    for (int t = 0; t < truths; ++t)
        for (int f = 0; f < founds; ++f) {
            const double c = cost(t, f);
            if (c >= 0)
                candidates.emplace_back(c, t, f);
        }
    std::sort(candidates.begin(), candidates.end());
    std::vector<bool> truthTaken(static_cast<std::size_t>(truths), false);
    std::vector<bool> foundTaken(static_cast<std::size_t>(founds), false);
    std::vector<SymbolPair> pairs;
    for (const auto& [c, t, f] : candidates) {
        if (truthTaken[static_cast<std::size_t>(t)] || foundTaken[static_cast<std::size_t>(f)])
            continue;
        truthTaken[static_cast<std::size_t>(t)] = true;
        foundTaken[static_cast<std::size_t>(f)] = true;
        pairs.push_back({t, f});
    }
    return pairs;
}

std::vector<SymbolPair> MatchPlaced(const std::vector<PlacedSymbol>& truth,
                                    const std::vector<PlacedSymbol>& found, SymbolKind kind)
{
    const std::vector<int> t = IndicesOf(truth, kind);
    const std::vector<int> f = IndicesOf(found, kind);
    const double tolerance = KindTolerance(kind);
    std::vector<SymbolPair> pairs = PairCheapestFirst(
        static_cast<int>(t.size()), static_cast<int>(f.size()), [&](int i, int j) {
            const PlacedSymbol& a = truth[static_cast<std::size_t>(t[static_cast<std::size_t>(i)])];
            const PlacedSymbol& b = found[static_cast<std::size_t>(f[static_cast<std::size_t>(j)])];
            if (!SameIdentity(a.identity, b.identity))
                return -1.0;
            const bool along = KindPlacedAlongOnly(kind);
            double apart = along ? std::abs(a.x - b.x) : std::hypot(a.x - b.x, a.y - b.y);
            // The farther of the two ends: centres apart plus half the
            // difference of the lengths.
            if (KindHeldAtBothEnds(kind))
                apart += std::abs(a.length - b.length) / 2;
            const double distance = apart / a.space;
            if (distance > tolerance || (along && std::abs(a.y - b.y) / a.space > kAcrossTolerance))
                return -1.0;
            const bool otherPitch = kind == SymbolKind::NoteHead && a.note.key != b.note.key;
            const bool otherValue = kind == SymbolKind::NoteHead && !SameValue(a.note, b.note);
            return distance + ((otherPitch ? kOtherPitchCost : 0.0) + (otherValue ? kOtherValueCost : 0.0)) *
                                  tolerance;
        });
    for (SymbolPair& pair : pairs)
        pair = {t[static_cast<std::size_t>(pair.truth)], f[static_cast<std::size_t>(pair.found)]};
    return pairs;
}

namespace
{

// Records the symbols of both lists that `paired` leaves out.
template <typename Symbol>
void NoteUnpaired(PageTally& tally, const std::vector<Symbol>& truth,
                  const std::vector<Symbol>& found, const std::vector<bool>& truthPaired,
                  const std::vector<bool>& foundPaired)
{
    for (std::size_t i = 0; i < truth.size(); ++i)
        if (!truthPaired[i] && tally.Measured(truth[i].kind))
            tally.unpaired.push_back({truth[i].kind, true, PlaceText(truth[i])});
    for (std::size_t i = 0; i < found.size(); ++i)
        if (!foundPaired[i] && tally.Measured(found[i].kind))
            tally.unpaired.push_back({found[i].kind, false, PlaceText(found[i])});
}

// A barline stands on the staff of a symbol within this many of its
// spaces of the barline's centre (the staff's middle line): half a staff
// and two spaces more, a whole rest hanging a space above the middle.
constexpr double kSameStaffSpaces = 4;
// Whether `rest` is a found whole rest in a measure of the truth's page
// that holds no head and no rest: between two barlines of its staff,
// nothing printed between them nearer its staff than any other staff's
// barlines (a note on ledger lines far below is the measure's; a turned
// page's barlines of the same staff stand at other heights).
bool FillsAnEmptyMeasure(const std::vector<PlacedSymbol>& truth, const PlacedSymbol& rest)
{
    constexpr int kWholeLog = 0;
    if (rest.kind != SymbolKind::Rest || rest.note.log != kWholeLog)
        return false;
    const PlacedSymbol* left = nullptr;
    const PlacedSymbol* right = nullptr;
    for (const PlacedSymbol& bar : truth) {
        if (bar.kind != SymbolKind::Barline || std::abs(bar.y - rest.y) > kSameStaffSpaces * bar.space)
            continue;
        if (bar.x < rest.x && (left == nullptr || bar.x > left->x))
            left = &bar;
        if (bar.x > rest.x && (right == nullptr || bar.x < right->x))
            right = &bar;
    }
    if (left == nullptr || right == nullptr)
        return false;
    const double middle = (left->y + right->y) / 2;
    const auto ours = [&](const PlacedSymbol& s) {
        return std::none_of(truth.begin(), truth.end(), [&](const PlacedSymbol& bar) {
            return bar.kind == SymbolKind::Barline &&
                   std::abs(bar.y - middle) > kSameStaffSpaces * bar.space &&
                   std::abs(s.y - bar.y) < std::abs(s.y - middle);
        });
    };
    return std::none_of(truth.begin(), truth.end(), [&](const PlacedSymbol& s) {
        return (s.kind == SymbolKind::NoteHead || s.kind == SymbolKind::Rest) && s.x > left->x &&
               s.x < right->x && ours(s);
    });
}

// File > Recognize writes a whole rest into every measure it finds empty
// (the driver fills them after the last page); where the page prints a
// measure holding nothing at all, that rest is the score's reading of the
// empty measure, not a rest read where none stands: `found` without such
// rests (and what they own), the owners of the others renumbered.
std::vector<PlacedSymbol> WithoutEmptyMeasureRests(const std::vector<PlacedSymbol>& truth,
                                                   const std::vector<PlacedSymbol>& found)
{
    std::vector<int> renumbered(found.size(), -1);
    std::vector<PlacedSymbol> kept;
    for (std::size_t i = 0; i < found.size(); ++i)
        if (!FillsAnEmptyMeasure(truth, found[i])) {
            renumbered[i] = static_cast<int>(kept.size());
            kept.push_back(found[i]);
        }
    std::vector<PlacedSymbol> result;
    for (PlacedSymbol s : kept) {
        if (IsOwnedKind(s.kind) && s.owner >= 0) {
            s.owner = renumbered[static_cast<std::size_t>(s.owner)];
            if (s.owner < 0)
                continue;
        }
        result.push_back(s);
    }
    return result;
}

} // namespace

PageTally TallyPlaced(const std::vector<PlacedSymbol>& truth,
                      const std::vector<PlacedSymbol>& read)
{
    const std::vector<PlacedSymbol> found = WithoutEmptyMeasureRests(truth, read);
    PageTally tally;
    tally.measured.fill(true);
    std::vector<bool> truthPaired(truth.size(), false);
    std::vector<bool> foundPaired(found.size(), false);
    std::map<int, int> owners; // truth index -> found index of every pair
    std::vector<WrittenNote> truthHeads;
    std::vector<WrittenNote> foundHeads;
    std::vector<std::string> places;
    std::vector<SymbolPair> rhythmPairs; // heads and rests
    for (SymbolKind kind : AllSymbolKinds()) {
        if (IsOwnedKind(kind))
            continue;
        for (const SymbolPair& pair : MatchPlaced(truth, found, kind)) {
            if (kind == SymbolKind::NoteHead || kind == SymbolKind::Rest)
                rhythmPairs.push_back(pair);
            owners[pair.truth] = pair.found;
            truthPaired[static_cast<std::size_t>(pair.truth)] = true;
            foundPaired[static_cast<std::size_t>(pair.found)] = true;
            if (kind == SymbolKind::NoteHead) {
                truthHeads.push_back(truth[static_cast<std::size_t>(pair.truth)].note);
                foundHeads.push_back(found[static_cast<std::size_t>(pair.found)].note);
                places.push_back(PlaceText(truth[static_cast<std::size_t>(pair.truth)]));
            }
            ++tally.Of(kind).matched;
        }
    }
    CountPitches(tally, truthHeads, foundHeads, places);
    CountRhythm(tally, truth, found, rhythmPairs);
    for (const PlacedSymbol& s : truth)
        ++tally.Of(s.kind).truth;
    for (const PlacedSymbol& s : found)
        ++tally.Of(s.kind).found;

    // An owned symbol is found when its owner's partner owns one of its kind.
    std::map<std::pair<SymbolKind, int>, int> foundByOwner;
    std::map<int, int> foundAccidentalOf; // owner -> the found accidental's kind
    for (const PlacedSymbol& s : found)
        if (IsOwnedKind(s.kind) && s.owner >= 0) {
            ++foundByOwner[{s.kind, s.owner}];
            if (s.kind == SymbolKind::Accidental)
                foundAccidentalOf[s.owner] = s.identity;
        }
    for (std::size_t i = 0; i < truth.size(); ++i) {
        const PlacedSymbol& s = truth[i];
        if (!IsOwnedKind(s.kind) || s.owner < 0)
            continue;
        const auto partner = owners.find(s.owner);
        if (partner == owners.end())
            continue;
        const auto owned = foundByOwner.find({s.kind, partner->second});
        if (owned != foundByOwner.end() && owned->second > 0) {
            --owned->second;
            ++tally.Of(s.kind).matched;
            truthPaired[i] = true;
            const auto read = foundAccidentalOf.find(partner->second);
            if (s.kind == SymbolKind::Accidental && read != foundAccidentalOf.end() &&
                !SameIdentity(s.identity, read->second))
                tally.otherAccidental.push_back(PlaceText(s) + " read as" +
                                                AccidentalText(read->second));
        }
    }
    // The found owned symbols left over are those no truth symbol took.
    for (std::size_t i = 0; i < found.size(); ++i)
        if (IsOwnedKind(found[i].kind)) {
            const auto left = foundByOwner.find({found[i].kind, found[i].owner});
            foundPaired[i] =
                found[i].owner >= 0 && (left == foundByOwner.end() || left->second <= 0);
            if (!foundPaired[i] && left != foundByOwner.end())
                --left->second;
        }
    NoteUnpaired(tally, truth, found, truthPaired, foundPaired);
    return tally;
}

PageTally TallyMusical(const std::vector<MusicalSymbol>& truth,
                       const std::vector<MusicalSymbol>& found)
{
    PageTally tally;
    for (SymbolKind kind : AllSymbolKinds())
        tally.measured[KindIndex(kind)] = KindInGoldenNotes(kind);
    for (const MusicalSymbol& s : truth)
        ++tally.Of(s.kind).truth;
    for (const MusicalSymbol& s : found)
        if (KindInGoldenNotes(s.kind))
            ++tally.Of(s.kind).found;
    const std::vector<SymbolPair> pairs = PairCheapestFirst(
        static_cast<int>(truth.size()), static_cast<int>(found.size()), [&](int i, int j) {
            const MusicalSymbol& a = truth[static_cast<std::size_t>(i)];
            const MusicalSymbol& b = found[static_cast<std::size_t>(j)];
            if (a.kind != b.kind || a.system != b.system || a.staff != b.staff ||
                a.measure != b.measure || !SameIdentity(a.identity, b.identity))
                return -1.0;
            if ((a.onset < 0) != (b.onset < 0))
                return -1.0;
            const int apart = std::abs(a.onset - b.onset);
            if (apart > kOnsetTicks)
                return -1.0;
            const bool otherPitch = a.kind == SymbolKind::NoteHead && a.note.key != b.note.key;
            const bool otherValue = a.kind == SymbolKind::NoteHead && !SameValue(a.note, b.note);
            return apart + (otherPitch ? kOtherPitchCost : 0.0) + (otherValue ? kOtherValueCost : 0.0);
        });
    std::vector<WrittenNote> truthHeads;
    std::vector<WrittenNote> foundHeads;
    std::vector<std::string> places;
    std::vector<std::string> elsewhere;
    std::vector<bool> truthPaired(truth.size(), false);
    std::vector<bool> foundPaired(found.size(), false);
    for (const SymbolPair& pair : pairs) {
        truthPaired[static_cast<std::size_t>(pair.truth)] = true;
        foundPaired[static_cast<std::size_t>(pair.found)] = true;
        const MusicalSymbol& a = truth[static_cast<std::size_t>(pair.truth)];
        ++tally.Of(a.kind).matched;
        if (a.kind == SymbolKind::NoteHead) {
            const MusicalSymbol& b = found[static_cast<std::size_t>(pair.found)];
            truthHeads.push_back(a.note);
            foundHeads.push_back(b.note);
            places.push_back(PlaceText(a));
            elsewhere.push_back(a.note.key == b.note.key ? std::string() : OnsetOfPitch(truth, a, b.note.key));
        }
    }
    CountPitches(tally, truthHeads, foundHeads, places, elsewhere);
    CountRhythm(tally, truth, found, pairs);
    NoteUnpaired(tally, truth, found, truthPaired, foundPaired);
    return tally;
}
