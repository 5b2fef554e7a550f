#pragma once
// The command table: where each command of the program appears in the menus
// and on the toolbars, with its text, accelerator and icon. It is compiled in
// from resources/commands.tsv (whose head describes the format), so the menus
// and the toolbars of the main frame come from one place.

#include <string>
#include <string_view>
#include <vector>

struct MenuEntry {
    enum class Kind { Item, Separator, Recent, Windows };
    Kind kind = Kind::Item;
    std::vector<std::string> path; // captions from the menu bar down
    int id = 0;                    // Item only
    std::string text;              // Item only, with "&" mnemonics
    std::string accelerator;       // Item only, as "Ctrl+O"; may be empty
};

struct ToolbarButton {
    int id = 0; // 0: a gap between buttons
    std::string icon;
    std::string tip;
};

struct ToolbarEntry {
    int id = 0;
    int captionId = 0; // the string of its floating caption
    std::vector<ToolbarButton> buttons;
};

struct CommandTable {
    std::vector<MenuEntry> menu; // in the order the menus show them
    std::vector<ToolbarEntry> toolbars;
    std::vector<std::string> errors; // lines that could not be read
};

// Reads a table in the format of resources/commands.tsv.
CommandTable ParseCommandTable(std::string_view text);

// The program's own table, read once.
const CommandTable& GetCommandTable();

// The toolbar of the table with that id; null when there is none.
const ToolbarEntry* FindToolbar(const CommandTable& table, int id);
