/*
 * Truth entries are turned into typed symbols, keys and notes, and detected boxes are scored
 * against them. A typical path runs from TruthSymbols, which selects one class, through
 * MatchSymbols, which pairs boxes and collects misses and extras, to ExpectSymbolMatch, which
 * prints the outcome and checks it against floors. The truth's fractional coordinates are kept for
 * matching and rounded only where an SRect is wanted.
 */
#include "symbol_truth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

SRect TruthSymbol::Rounded() const
{
    // Floor on the near edges and ceiling on the far ones keep the whole symbol inside: 10.2 to
    // 14.1 becomes 10 to 15.
    SRect rect;
    SetSRect(rect, static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
             static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom)));
    return rect;
}

SRect RoundedBox(const nlohmann::json& box)
{
    SRect rect;
    SetSRect(rect, static_cast<int>(std::floor(box[0].get<double>())), static_cast<int>(std::floor(box[1].get<double>())),
             static_cast<int>(std::ceil(box[2].get<double>())), static_cast<int>(std::ceil(box[3].get<double>())));
    return rect;
}

int TruthStaffOfPosition(const nlohmann::json& truth, double y, double position)
{
    int best = 0;
    double bestDistance = 0;
    for (std::size_t s = 0; s < truth["staves"].size(); ++s) {
        const auto& lines = truth["staves"][s]["lines"];
        const double middle = lines[2]["y"].get<double>();
        // Five lines span eight half spaces, so outer lines at 100 and 180 give a half space of
        // 10.
        const double half = (lines[4]["y"].get<double>() - lines[0]["y"].get<double>()) / 8;
        // Positions grow upward while rows grow downward, hence the minus: position 6 on a staff
        // with its middle line at 140 is expected at row 80. On equal distances the earlier staff
        // stays.
        const double distance = std::abs(middle - position * half - y);
        if (s == 0 || distance < bestDistance) {
            best = static_cast<int>(s);
            bestDistance = distance;
        }
    }
    return best;
}

int TruthClefCode(const std::string& glyph)
{
    if (glyph == "clefs.G")
        return 1;
    if (glyph == "clefs.F")
        return 2;
    return glyph == "clefs.C" ? 4 : 0;
}

std::vector<TruthKey> TruthKeySignatures(const nlohmann::json& truth)
{
    std::vector<TruthKey> keys;
    for (const auto& key : truth["key_signatures"]) {
        TruthKey k;
        k.staff = key["staff"].get<int>();
        k.flats = key["flats"].get<int>() > 0;
        // A positive flat count decides the kind, and the sharp count is read only without one.
        // Signatures whose count comes out as zero are dropped below.
        k.count = k.flats ? key["flats"].get<int>() : key["sharps"].get<int>();
        for (const auto& accidental : key["accidentals"])
            k.accidentals.push_back(RoundedBox(accidental["box"]));
        if (k.count > 0)
            keys.push_back(k);
    }
    return keys;
}

std::vector<EngravedNote> ReadEngravedNotes(const std::string& path)
{
    std::ifstream file(path);
    // A missing file fails the test without stopping it, and the list comes back empty.
    EXPECT_TRUE(file) << path << " is missing";
    std::vector<EngravedNote> notes;
    std::string line;
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        for (std::string field; std::getline(stream, field, '\t');)
            fields.push_back(field);
        // Fields are separated by tabs; lines that are too short or hold another event are passed
        // over before fields 2 and 3 are read.
        if (fields.size() < 4 || fields[1] != "note")
            continue;
        // stoi stops at the first character that is not a digit, so "16." gives denominator 16,
        // and counting the full stops gives one dot.
        notes.push_back({std::stoi(fields[2]), std::stoi(fields[3]),
                         static_cast<int>(std::count(fields[3].begin(), fields[3].end(), '.'))});
    }
    return notes;
}

std::vector<TruthSymbol> TruthSymbols(const nlohmann::json& truth, const std::string& name, const std::string& glyph)
{
    std::vector<TruthSymbol> symbols;
    // Reading an absent key from a const json object is undefined, so both levels are tested
    // first; a page without this class gives an empty list.
    if (!truth.contains("symbols") || !truth["symbols"].contains(name))
        return symbols;
    for (const auto& entry : truth["symbols"][name]) {
        TruthSymbol symbol;
        symbol.left = entry["box"][0].get<double>();
        symbol.top = entry["box"][1].get<double>();
        symbol.right = entry["box"][2].get<double>();
        symbol.bottom = entry["box"][3].get<double>();
        symbol.staff = entry["staff"].get<int>();
        if (entry.contains("glyph"))
            symbol.glyph = entry["glyph"].get<std::string>();
        // An entry without a glyph keeps an empty string, so it passes when no glyph is asked for
        // and is left out when one is.
        if (glyph.empty() || symbol.glyph == glyph)
            symbols.push_back(symbol);
    }
    return symbols;
}

SymbolMatch MatchSymbols(const std::vector<TruthSymbol>& truth, const std::vector<SRect>& found, double spacing)
{
    SymbolMatch match;
    match.truths = static_cast<int>(truth.size());
    match.found = static_cast<int>(found.size());
    // Boxes are served in the order of `found`, each taking the nearest truth still free, so an
    // earlier box can claim a symbol that a later one also overlaps.
    std::vector<bool> taken(truth.size(), false);
    for (const SRect& box : found) {
        // Dividing by 2.0 keeps the half pixel: edges 10 and 15 have their centre at 12.5.
        const double cx = (box.left + box.right) / 2.0;
        const double cy = (box.top + box.bottom) / 2.0;
        int best = -1;
        double bestDistance = 0;
        for (std::size_t k = 0; k < truth.size(); ++k) {
            const TruthSymbol& t = truth[k];
            const double distance = std::hypot(cx - (t.left + t.right) / 2, cy - (t.top + t.bottom) / 2);
            // Boxes that only touch at an edge count as overlapping. The distance limit is
            // inclusive too: at spacing 20, centres exactly 10 apart may still match.
            const bool overlaps = box.left <= t.right && t.left <= box.right && box.top <= t.bottom && t.top <= box.bottom;
            if (taken[k] || !overlaps || distance > spacing / 2)
                continue;
            if (best < 0 || distance < bestDistance) {
                best = static_cast<int>(k);
                bestDistance = distance;
            }
        }
        // Each found box ends up either matched or extra, so matched plus extras equals found,
        // just as matched plus misses equals truths.
        if (best < 0) {
            match.extras.push_back(box);
            continue;
        }
        taken[static_cast<std::size_t>(best)] = true;
        ++match.matched;
    }
    for (std::size_t k = 0; k < truth.size(); ++k)
        if (!taken[k])
            match.misses.push_back(truth[k]);
    return match;
}

void ExpectSymbolMatch(const SymbolMatch& match, double recallFloor, double precisionFloor, const std::string& what)
{
    std::cout << what << ": recall " << match.Recall() << " (" << match.matched << " of " << match.truths
              << "), precision " << match.Precision() << " (" << match.found << " found)\n";
    for (const TruthSymbol& miss : match.misses)
        std::cout << "  missed " << miss.left << "," << miss.top << " - " << miss.right << "," << miss.bottom
                  << " staff " << miss.staff << "\n";
    for (const SRect& extra : match.extras)
        std::cout << "  extra " << extra.left << "," << extra.top << " - " << extra.right << "," << extra.bottom
                  << "\n";
    // The lists are printed first and both checks are non-fatal, so a low recall does not hide a
    // low precision.
    EXPECT_GE(match.Recall(), recallFloor) << what;
    EXPECT_GE(match.Precision(), precisionFloor) << what;
}
