// The lists of enabled devices and the selection rules of the MIDI Devices
// dialog, without widgets.

#include "midi/playback/device_lists.h"

#include <gtest/gtest.h>

// Checks the device list helpers on plain values: the nth enabled device and its reverse, the
// correction of an output selection, and the items of a device combo. In the masks bit n stands
// for device n, so 0b0110 enables devices 1 and 2. The rows share no state.
TEST(DeviceListsTest, NthEnabledDeviceAndEnabledIndex)
{
    struct Row {
        const char* name;
        int k;
        std::uint8_t mask;
        int count;
        int nth;
    };
    // 0 is also the answer when nothing fits: 0b1000 enables device 3 alone, which is beyond the
    // three present.
    const Row nthRows[] = {
        {"first enabled", 0, 0b0110, 4, 1},
        {"second enabled", 1, 0b0110, 4, 2},
        {"too few: the last enabled", 5, 0b0110, 4, 2},
        {"no device enabled", 0, 0, 4, 0},
        {"enabled beyond the devices present", 0, 0b1000, 3, 0},
    };
    for (const Row& row : nthRows)
        EXPECT_EQ(NthEnabledDevice(row.k, row.mask, row.count), row.nth) << row.name;

    // Here k is a device number. The place is the count of enabled devices up to k, less one: for
    // device 3 that is 2 - 1 = 1, and for device 0 it is -1, raised to 0.
    const Row indexRows[] = {
        {"an enabled device's place", 2, 0b0110, 4, 1},
        {"a disabled device counts those before it", 3, 0b0110, 4, 1},
        {"never below 0", 0, 0b0110, 4, 0},
        {"beyond the devices", 4, 0b0110, 4, 0},
        {"nothing enabled", 2, 0, 4, 0},
    };
    for (const Row& row : indexRows)
        EXPECT_EQ(EnabledIndex(row.k, row.mask, row.count), row.nth) << row.name;
}

TEST(DeviceListsTest, OutputSelectionKeepsTheSynthesizerAloneOrChoosesIt)
{
    struct Row {
        const char* name;
        std::vector<bool> selected;
        std::vector<bool> fixed;
    };
    const Row rows[] = {
        {"the synthesizer with a device", {true, true}, {true, false}},
        {"nothing chosen", {false, false, false}, {true, false, false}},
        {"devices without the synthesizer", {false, true, true}, {false, true, true}},
        {"the synthesizer alone", {true, false}, {true, false}},
    };
    for (const Row& row : rows) {
        // The selection is corrected in place, so a copy of the constant row is passed.
        std::vector<bool> selected = row.selected;
        FixOutputSelection(selected);
        EXPECT_EQ(selected, row.fixed) << row.name;
    }
}

TEST(DeviceListsTest, ComboItems)
{
    using Items = std::vector<std::pair<std::string, int>>;
    const std::vector<std::string> names = {"Built-in Synthesizer", "Port A", "Port B"};
    struct Row {
        const char* name;
        std::uint8_t mask;
        bool all;
        int labels;
        Items items;
    };
    // The number beside a label is the device's own, not its place in the list: Port B keeps 2
    // though device 1 is left out. The labels value picks full names (2), letters (1) or numbers
    // (0).
    const Row rows[] = {
        {"all devices first", 0b101, true, 2,
         {{"All devices", 255}, {"Built-in Synthesizer", 0}, {"Port B", 2}}},
        {"a single enabled port shows only itself", 0b010, true, 1, {{"B", 1}}},
        {"numbers", 0b011, false, 0, {{"0", 0}, {"1", 1}}},
        {"nothing enabled", 0, true, 1, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MidiDeviceComboItems(names, row.mask, row.all, row.labels), row.items) << row.name;
    EXPECT_TRUE(MidiDeviceComboItems({}, 1, true, 1).empty()) << "no device present";
}
