/*
 * Turns the compiled-in text into a list sorted by id and answers lookups by binary search in it.
 * The views handed out point into that list, which does not change once built, so they need no
 * copy while the program runs. Placeholder filling builds a new string from any text, looked up or
 * passed in.
 */
#include "string_table.h"

#include "string_table_data.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

namespace platform
{
namespace
{

using Entry = std::pair<int, std::string>;

std::string unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        // Covers the escaped backslash; before any other character the backslash is dropped, so \q
        // gives q.
        default:
            out += text[i];
        }
    }
    return out;
}

// Parsed once, on first use, from the table text compiled into the program.
const std::vector<Entry>& entries()
{
    static const std::vector<Entry> table = [] {
        std::vector<Entry> parsed;
        std::string_view rest = kStringTableText;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            if (line.empty() || line.front() == '#')
                continue;
            const std::size_t tab = line.find('\t');
            int id = 0;
            const auto [ptr, ec] = std::from_chars(line.data(), line.data() + tab, id);
            if (tab == std::string_view::npos || ec != std::errc{} || ptr != line.data() + tab)
                continue;
            // Unescaping comes after the split into lines, so an escaped line feed cannot end an
            // entry early. Only the first tab separates; later ones belong to the text.
            parsed.emplace_back(id, unescape(line.substr(tab + 1)));
        }
        // The binary search in find needs this order. Being stable, the sort keeps entries of
        // equal id in table order, and the first of them is found.
        std::stable_sort(parsed.begin(), parsed.end(),
                         [](const Entry& a, const Entry& b) { return a.first < b.first; });
        return parsed;
    }();
    return table;
}

const Entry* find(int id)
{
    const auto& table = entries();
    auto it = std::lower_bound(table.begin(), table.end(), id,
                               [](const Entry& e, int key) { return e.first < key; });
    return it != table.end() && it->first == id ? &*it : nullptr;
}

} // namespace

std::string_view LoadString(int id)
{
    const Entry* e = find(id);
    return e ? std::string_view{e->second} : std::string_view{};
}

bool HasString(int id)
{
    return find(id) != nullptr;
}

std::string FormatText(std::string_view text, std::span<const std::string_view> args)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const std::size_t arg = static_cast<std::size_t>(next - '1');
        // With two arguments %2 gives args[1], while %3 has index 2 and is copied as it stands.
        // Inserted text is not scanned again, so a %1 inside an argument stays.
        if (text[i] == '%' && next >= '1' && next <= '9' && arg < args.size()) {
            out += args[arg];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FormatString(int id, std::initializer_list<std::string_view> args)
{
    return FormatText(LoadString(id), std::span{args.begin(), args.size()});
}

} // namespace platform
