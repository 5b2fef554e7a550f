/*
 * Converts one character at a time by way of its code point. Bytes 0x80 to 0x9F are looked up in
 * kHigh in both directions; other bytes equal their code points. A round trip can lose data: the
 * unassigned byte 0x81 becomes U+FFFD and comes back as a question mark.
 */
#include "platform/text_codepage.h"

#include <cstdint>

namespace
{

// Code points of bytes 0x80..0x9F; 0 marks the unassigned ones.
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, enough because the caller passes nothing above 0xFFFD. The euro
// sign, 0x20AC, becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char toCp1252(char32_t c)
{
    // Code points 0x80 to 0x9F are left out: as bytes they would mean the characters of kHigh, so
    // they end as '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] != 0 && kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto b = static_cast<std::uint8_t>(ch);
        if (b >= 0x80 && b < 0xA0)
            appendUtf8(out, kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : 0xFFFD);
        else
            appendUtf8(out, b);
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        // The sequence's last byte, at i + extra, must lie inside the text: a lone C3 at the end
        // gives '?'.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0)) {
            out += '?';
            ++i;
            continue;
        }
        // The mask keeps the lead byte's own 5, 4 or 3 bits for 1, 2 or 3 following bytes.
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                ok = false;
            c = (c << 6) | (next & 0x3F);
        }
        // Only the lead byte is skipped and the rest is read afresh: E2 41 42 gives ?AB.
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        out += toCp1252(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}
