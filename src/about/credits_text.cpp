/*
 * Turns credits pages between their stored and readable forms with one exclusive-or pass that
 * undoes itself.
 */
#include "about/credits_text.h"

#include "about/about_strings.h"
#include "platform/string_table.h"

namespace
{

// Below 32: see the header.
constexpr unsigned char kCreditsKey = 0x15;
constexpr unsigned char kLastControl = 31;

} // namespace

std::string ScrambleCreditsText(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        // Where char is signed, UTF-8 bytes above 127 are negative and would fail the comparison,
        // so they are compared as unsigned.
        const auto byte = static_cast<unsigned char>(c);
        if (byte > kLastControl)
            c = static_cast<char>(byte ^ kCreditsKey);
    }
    return result;
}

std::string CreditsStoredForm(std::string_view shown)
{
    std::string stored;
    // Scrambling comes first because it can create backslashes: 'I' (0x49) becomes 0x5C, which
    // must then be doubled.
    for (const char c : ScrambleCreditsText(shown)) {
        switch (c) {
        case '\\':
            stored += "\\\\";
            break;
        case '\r':
            stored += "\\r";
            break;
        case '\n':
            stored += "\\n";
            break;
        default:
            stored += c;
        }
    }
    return stored;
}

std::string CreditsPage(int page)
{
    return ScrambleCreditsText(platform::LoadString(IDS_CREDITS_FIRST_PAGE + page));
}
