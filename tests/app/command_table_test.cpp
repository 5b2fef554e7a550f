/*
 * Checks the program's command table and the parsing of tab-separated lines into such a table. The
 * first two tests read what GetCommandTable returns: one gathers captions by menu and compares
 * their letters in pairs, the other looks up chosen commands and toolbars by id. The last test
 * gives ParseCommandTable a short text of good and bad lines and checks both what is kept and what
 * lands in errors.
 */
#include "app/command_table.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Returns the first Item with this id in table order; an entry of another kind is passed over even
// if its id matches. The pointer leads into the table's own menu vector, so it holds only while
// that table lives unchanged.
const MenuEntry* findItem(const CommandTable& table, int id)
{
    for (const MenuEntry& entry : table.menu) {
        if (entry.kind == MenuEntry::Kind::Item && entry.id == id)
            return &entry;
    }
    return nullptr;
}

// The letter a caption's "&" marks, lower case; 0 for none ("&&" is an
// ampersand).
char mnemonicOf(const std::string& caption)
{
    // "&&" is stepped over whole, so its second "&" cannot start a mark: "Save && E&xit" gives
    // 'x'. The size check keeps a lone "&" at the end from being taken as a mark.
    for (std::size_t at = caption.find('&'); at != std::string::npos && at + 1 < caption.size();
         at = caption.find('&', at + 2)) {
        if (caption[at + 1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[at + 1])));
    }
    return 0;
}

} // namespace

// The items and submenus of every menu, and the menus of the bar, each have
// a letter of their own, so a letter typed in an open menu always chooses
// one of them. Only captions the program has always had keep a shared
// letter.
TEST(CommandTable, EveryMenusLettersAreTheirOwn)
{
    // A pair matches by exact text and in this order only, the caption met first in the menu
    // standing first, because the loops below look up captions i and j with i < j.
    const std::vector<std::pair<std::string, std::string>> kept = {
        {"&Every Staff", "&Every Measure"},
        {"&Rewind", "Set Play &Range..."},
        {"System Mana&ger...", "&Guitar Chord Library..."},
    };
    // The captions shown in each menu, keyed by the menu's path (the bar's
    // is empty).
    std::map<std::vector<std::string>, std::vector<std::string>> menus;
    // Each item of a submenu brings the submenu's caption again; without the search for it, the
    // caption would clash with itself.
    const auto add = [&](const std::vector<std::string>& menu, const std::string& caption) {
        std::vector<std::string>& captions = menus[menu];
        if (!caption.empty() &&
            std::find(captions.begin(), captions.end(), caption) == captions.end())
            captions.push_back(caption);
    };
    for (const MenuEntry& entry : GetCommandTable().menu) {
        // The path {"&File", "Scan &Music"} puts "&File" in the bar's list and "Scan &Music" in
        // the list keyed {"&File"}; an item's own text then goes under the full path.
        for (std::size_t depth = 0; depth < entry.path.size(); ++depth)
            add({entry.path.begin(), entry.path.begin() + static_cast<std::ptrdiff_t>(depth)},
                entry.path[depth]);
        if (entry.kind == MenuEntry::Kind::Item)
            add(entry.path, entry.text);
    }
    // An almost empty table would otherwise pass, as the loops below would have little or nothing
    // to compare.
    ASSERT_GT(menus.size(), 20u);
    for (const auto& [menu, captions] : menus) {
        for (std::size_t i = 0; i < captions.size(); ++i) {
            for (std::size_t j = i + 1; j < captions.size(); ++j) {
                const char letter = mnemonicOf(captions[i]);
                const bool allowed = std::find(kept.begin(), kept.end(),
                                               std::pair{captions[i], captions[j]}) != kept.end();
                EXPECT_TRUE(letter == 0 || letter != mnemonicOf(captions[j]) || allowed)
                    << captions[i] << " and " << captions[j] << " in "
                    << (menu.empty() ? std::string{"the menu bar"} : menu.back());
            }
        }
    }
}

TEST(CommandTable, TheProgramsTableIsWhole)
{
    const CommandTable& table = GetCommandTable();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(table.errors.empty()) << table.errors.front();

    // The accelerators and places of the menus.
    struct Row {
        int id;
        const char* text;
        const char* accelerator;
        const char* menu;
    };
    const Row rows[] = {
        {57601, "&Open...", "Ctrl+O", "&File"},
        {57600, "&New VOV...", "Ctrl+N", "&File"},
        {32928, "Reset Tools an&d Palettes", "F1", "&View"},
        {32867, "&Acquire...", "", "&File"},
        {32851, "Transpose", "Ctrl+T", "&Edit"},
        {32888, "Score &Header...", "", "&Edit"},
        {57351, "Error Chec&k", "Ctrl+E", "&Edit"},
        {335, "On My &Computer...", "", "&Help"},
        {57632, "&Delete", "Del", "&Edit"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const MenuEntry* entry = findItem(table, row.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text, row.text);
        EXPECT_EQ(entry->accelerator, row.accelerator);
        EXPECT_EQ(entry->path.front(), row.menu);
    }
    // The Reserved palette holds no tool a person can use: View > Palettes
    // offers the ten others only.
    EXPECT_EQ(findItem(table, 16394), nullptr);
    EXPECT_NE(findItem(table, 16393), nullptr);
    const MenuEntry* scan = findItem(table, 32950);
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->path, (std::vector<std::string>{"&File", "Scan &Music", "&Choose Interface"}));

    // The six toolbars of the frame, each button with an icon of our own.
    for (const int id : {128, 131, 133, 134, 901, 16395}) {
        const ToolbarEntry* toolbar = FindToolbar(table, id);
        ASSERT_NE(toolbar, nullptr) << id;
        for (const ToolbarButton& button : toolbar->buttons) {
            // Gaps stand in the same list as buttons; an entry with id 0 has no icon to look for.
            if (button.id == 0)
                continue;
            const std::filesystem::path icon =
                std::filesystem::path(ORVANTA_ICONS_DIR) / (button.icon + ".svg");
            EXPECT_TRUE(std::filesystem::is_regular_file(icon)) << icon;
        }
    }
    EXPECT_EQ(FindToolbar(table, 999), nullptr);
    // The loop above has already asserted that toolbar 134 exists.
    const ToolbarEntry* orvanta = FindToolbar(table, 134);
    EXPECT_EQ(orvanta->buttons.size(), 17u) << "15 buttons and 2 gaps";
}

TEST(CommandTable, LinesThatCannotBeReadAreReported)
{
    // The same button line comes twice: before any toolbar line it is an error, after "toolbar
    // 128" it is accepted. The carriage return ending the last line does not spoil the separator.
    const CommandTable table = ParseCommandTable("# a comment\n"
                                                 "menu\t&File\t57601\t&Open...\tCtrl+O\n"
                                                 "menu\t&File\tabc\t&Bad id\n"
                                                 "menu\t&File\t0\tZero\n"
                                                 "button\t57601\topen\tOpen\n"
                                                 "toolbar\t128\t65\n"
                                                 "button\t57601\topen\tOpen\n"
                                                 "button\t57602\t\tNo icon\n"
                                                 "gap\n"
                                                 "frobnicate\t1\n"
                                                 "separator\t&File\r\n");
    // The two menu entries are the "&Open..." item and the separator; the toolbar's two are the
    // accepted button and the gap.
    EXPECT_EQ(table.menu.size(), 2u);
    ASSERT_EQ(table.toolbars.size(), 1u);
    EXPECT_EQ(table.toolbars[0].buttons.size(), 2u);
    // Rejected lines are kept whole, without their line ends, in the order of the text.
    EXPECT_EQ(table.errors,
              (std::vector<std::string>{"menu\t&File\tabc\t&Bad id", "menu\t&File\t0\tZero",
                                        "button\t57601\topen\tOpen", "button\t57602\t\tNo icon",
                                        "frobnicate\t1"}));
}
