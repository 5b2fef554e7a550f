/*
 * Takes a chord symbol apart from left to right, each step cutting what it recognised off the
 * front of a working copy so that the next starts at the remainder. The order is root, tonality,
 * extension, then the rest up to a slash, and last the bass after it. Root and bass share one
 * reader and so one encoding. A part that is absent leaves its field 0 or empty.
 */
#include "niff/import/niff_chord_name.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string_view>

namespace
{

constexpr std::string_view kLetters = "CDEFGAB";
constexpr int kSharp = 0x40;
constexpr int kFlat = 0x80;
// Tonalities in the order they are tried: a longer one before its prefix.
constexpr std::array<std::string_view, 7> kTonalities = {"maj", "ma",  "min", "mi",
                                                         "m",   "dim", "aug"};

// Only the text is folded to lower case, so the prefix must be given in lower case.
bool startsWithNoCase(const std::string& text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// The note letter at the text's start with its sharp or flat, taken off.
int takeRoot(std::string& text)
{
    if (text.empty())
        return 0;
    const auto letter = kLetters.find(char(std::toupper(static_cast<unsigned char>(text[0]))));
    if (letter == std::string_view::npos)
        return 0;
    // B with a flat gives 7 | 0x80 = 0x87.
    int root = int(letter) + 1;
    text.erase(0, 1);
    if (!text.empty() && (text[0] == '#' || text[0] == 'b')) {
        root |= text[0] == '#' ? kSharp : kFlat;
        text.erase(0, 1);
    }
    return root;
}

} // namespace

NiffChordName ParseChordName(const std::string& source)
{
    NiffChordName name;
    const auto first = source.find_first_not_of(" \t\r\n");
    std::string text = first == std::string::npos
                           ? std::string()
                           : source.substr(first, source.find_last_not_of(" \t\r\n") - first + 1);
    for (char& c : text)
        if (c == '@')
            c = 'b';
    name.nRoot = takeRoot(text);
    for (const std::string_view tonality : kTonalities)
        if (startsWithNoCase(text, tonality)) {
            // Copied from the text, not the table, so "M" and "m" both match yet stay distinct in
            // the result.
            name.strTonality = text.substr(0, tonality.size());
            text.erase(0, tonality.size());
            break;
        }
    if (startsWithNoCase(text, "sus")) {
        name.strExtension = text.substr(0, 3);
        text.erase(0, 3);
    } else {
        // No digits leaves the extension empty. "Bbm7/F" reaches here as "7/F", giving "7" and
        // leaving "/F".
        std::size_t digits = 0;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
            ++digits;
        name.strExtension = text.substr(0, digits);
        text.erase(0, digits);
    }
    const auto slash = text.find('/');
    // Without a slash the count is npos, which takes the whole remainder.
    name.strAugmentation = text.substr(0, slash);
    if (slash != std::string::npos) {
        std::string bass = text.substr(slash + 1);
        name.nBass = takeRoot(bass);
    }
    return name;
}
