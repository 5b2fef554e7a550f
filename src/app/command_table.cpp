/*
 * Parses the tab-separated command table into menu entries and toolbars. The text is cut into
 * lines, each line into fields, and the first field together with the field count decides what the
 * line means. Order matters: buttons and gaps go to the toolbar read last. A line that does not
 * fit is collected in the errors, and reading goes on with the next.
 */
#include "app/command_table.h"

#include "command_table_data.h"

#include <charconv>

namespace
{

// Keeps empty parts, so "a||b" gives three, and an empty text gives one empty part; the result is
// never empty. The parts are views into the text, which must outlive them.
std::vector<std::string_view> splitOn(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// The whole field must be a number: "12x", an empty field and "-3" all fail. Zero passes, so
// callers that need a real command id test for it themselves.
bool readId(std::string_view text, int& id)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    return error == std::errc{} && end == text.data() + text.size() && id >= 0;
}

std::vector<std::string> menuPath(std::string_view text)
{
    std::vector<std::string> path;
    for (const std::string_view caption : splitOn(text, '|'))
        path.emplace_back(caption);
    return path;
}

// One line; false when it cannot be read.
bool readLine(const std::vector<std::string_view>& f, CommandTable& table)
{
    // Reading f[0] is sound because splitOn returns at least one part.
    const std::string_view kind = f[0];
    if (kind == "menu" && (f.size() == 4 || f.size() == 5)) {
        MenuEntry entry;
        entry.path = menuPath(f[1]);
        entry.text = f[3];
        if (f.size() == 5)
            entry.accelerator = f[4];
        // The checks come before the push, so a rejected line leaves no half-filled entry in the
        // table.
        if (!readId(f[2], entry.id) || entry.id == 0 || entry.text.empty())
            return false;
        table.menu.push_back(std::move(entry));
        return true;
    }
    if ((kind == "separator" || kind == "recent" || kind == "windows") && f.size() == 2) {
        MenuEntry entry;
        entry.kind = kind == "separator" ? MenuEntry::Kind::Separator
                     : kind == "recent"  ? MenuEntry::Kind::Recent
                                         : MenuEntry::Kind::Windows;
        entry.path = menuPath(f[1]);
        table.menu.push_back(std::move(entry));
        return true;
    }
    if (kind == "toolbar" && f.size() == 3) {
        ToolbarEntry toolbar;
        if (!readId(f[1], toolbar.id) || !readId(f[2], toolbar.captionId))
            return false;
        table.toolbars.push_back(std::move(toolbar));
        return true;
    }
    // What remains belongs to a toolbar, so a button or gap before the first toolbar line is an
    // error.
    if (table.toolbars.empty())
        return false;
    if (kind == "button" && f.size() == 4) {
        ToolbarButton button;
        button.icon = f[2];
        button.tip = f[3];
        if (!readId(f[1], button.id) || button.id == 0 || button.icon.empty())
            return false;
        table.toolbars.back().buttons.push_back(std::move(button));
        return true;
    }
    if (kind == "gap" && f.size() == 1) {
        // A default button has id 0, which is what marks a gap; that is why a button line with id
        // 0 is refused above.
        table.toolbars.back().buttons.emplace_back();
        return true;
    }
    return false;
}

} // namespace

CommandTable ParseCommandTable(std::string_view text)
{
    CommandTable table;
    for (std::string_view line : splitOn(text, '\n')) {
        // Lines may end in CR LF; a CR left on would become part of the last field.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (!readLine(splitOn(line, '\t'), table))
            table.errors.emplace_back(line);
    }
    return table;
}

const CommandTable& GetCommandTable()
{
    // Parsed at the first call and kept until the program ends, so references to it and pointers
    // from FindToolbar stay valid.
    static const CommandTable table = ParseCommandTable(kCommandTableText);
    return table;
}

const ToolbarEntry* FindToolbar(const CommandTable& table, int id)
{
    for (const ToolbarEntry& toolbar : table.toolbars) {
        if (toolbar.id == id)
            return &toolbar;
    }
    return nullptr;
}
