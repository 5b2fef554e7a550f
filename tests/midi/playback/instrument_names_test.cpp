// The twelve name sets: which set names what, the numbers shown where a set
// has no name, the custom sets reading the user's names, and the names
// through an output port's instrument definitions.

#include "midi/playback/custom_instrument_names.h"
#include "midi/playback/instrument_names.h"
#include "midi/playback/port_instrument_names.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// Checks how a set number and a program or key become a name: directly, into a fixed buffer, from
// the user's custom names, and through the definitions of an output port. Sets 0 to 5 are for
// programs and 6 to 11 for drums, but either kind can be asked for either name. The custom names
// and the output device table are shared by the process, so one test clears the names first and
// the PortNames fixture puts the table back.
struct NameRow {
    const char* name;
    bool drum;        // a drum key, else a program
    int number;       // the program or key
    int set;          // the name set asked
    std::string text; // what it reads
};

TEST(InstrumentNames, EachSetNamesItsProgramsAndKeys)
{
    // Programs and keys count from 0 but are shown from 1, so program 5 reads 6 in the numeric
    // set. Sets 11 and 12 have no program names, and program 7 falls back to 8 in the same way. A
    // key without a name reads as empty instead, except in the numeric drum set.
    const NameRow rows[] = {
        {"Numeric shows the program counted from 1", false, 5, 4, "6"},
        {"General Midi drums name no key below 35", true, 20, 7, ""},
        {"the numeric drum set shows the key counted from 1", true, 20, 10, "21"},
        {"MT32 has its own names", false, 0, 1, "Acou Piano 1"},
        {"MT32's last program", false, 127, 1, "Jungle Tune"},
        {"General Midi", false, 0, 0, "Grand Piano"},
        {"Roland GS names programs as General Midi", false, 0, 2, "Grand Piano"},
        {"Yamaha XG names programs as General Midi", false, 0, 3, "Grand Piano"},
        {"No Drums names programs as General Midi", false, 0, 6, "Grand Piano"},
        {"General Midi Drums names programs", false, 0, 7, "Grand Piano"},
        {"Roland GS Drums names programs", false, 0, 8, "Grand Piano"},
        {"Yamaha XG Drums names programs", false, 0, 9, "Grand Piano"},
        {"numeric drums name programs as General Midi", false, 0, 10, "Grand Piano"},
        {"General Midi's last program", false, 127, 0, "Gun Shot"},
        {"the first drum key", true, 35, 7, "Acou Bass Drum"},
        {"the last drum key", true, 81, 8, "Open Triangle"},
        {"beyond the last drum key", true, 82, 9, ""},
        {"No Drums names no key", true, 40, 6, ""},
        {"an instrument set names no key", true, 40, 0, ""},
        {"the custom drum set never names a program", false, 7, 11, "8"},
        {"a set beyond the twelve names no program", false, 7, 12, "8"},
        {"a set beyond the twelve names no key", true, 40, -1, ""},
    };
    for (const NameRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.drum ? DrumName(row.number, row.set) : InstrumentName(row.number, row.set),
                  row.text);
    }
}

TEST(InstrumentNames, SetNamesComeFromTheStringTable)
{
    // Both 5 and 11 read Custom, one for programs and one for drums. 12 is the first number past
    // the sets.
    EXPECT_EQ(LoadSetName(0), "General Midi");
    EXPECT_EQ(LoadSetName(5), "Custom");
    EXPECT_EQ(LoadSetName(7), "General Midi Drums");
    EXPECT_EQ(LoadSetName(11), "Custom");
    EXPECT_EQ(LoadSetName(12), "");
}

TEST(InstrumentNames, TheBufferCutsAndTerminates)
{
    // Filled to the last byte with no terminator, so that the string comparison can tell whether
    // one is written.
    char buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    // Six bytes hold five characters and the terminator. The result is the length written, not the
    // 11 characters of the full name.
    EXPECT_EQ(LoadInstrumentName(0, buffer, sizeof buffer, 0), 5);
    EXPECT_STREQ(buffer, "Grand");
    // A missing name must still empty the buffer, which holds Grand from the call before.
    EXPECT_EQ(LoadDrumName(20, buffer, sizeof buffer, 7), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LoadInstrumentName(0, buffer, 0, 0), 0) << "a buffer of no bytes is left alone";
}

TEST(InstrumentNames, CustomSetsReadTheUsersNames)
{
    // Other tests in the same process may have left names, and program 5 has to be unnamed below.
    for (int i = 0; i < kCustomNameCount; ++i) {
        SetCustomInstrumentName(i, "");
        SetCustomDrumName(i, "");
    }
    SetCustomInstrumentName(4, "Harmonium");
    SetCustomDrumName(36, std::string(70, 'd'));
    EXPECT_EQ(InstrumentName(4, kCustomInstrumentSet), "Harmonium");
    EXPECT_EQ(DrumName(36, kCustomDrumSet), std::string(kCustomNameLength, 'd'))
        << "a name holds at most 63 characters";
    EXPECT_EQ(InstrumentName(5, kCustomInstrumentSet), "") << "an unnamed custom program is empty";
    // Setting a program out of range stores nothing, and the lookup answers with the number from
    // 1, 128 + 1 = 129.
    SetCustomInstrumentName(128, "Nowhere");
    EXPECT_EQ(InstrumentName(128, kCustomInstrumentSet), "129") << "only 0..127 are custom";
}

} // namespace

namespace
{

// Ports 0..1 present: port 1 names MT32 programs in its bank 1, and its
// bank 2 makes channel 1 a drum channel of the Roland GS kit.
class PortNames : public ::testing::Test
{
protected:
    // The initializer copies the table before the body changes it; the destructor needs that copy
    // to restore it.
    PortNames() : m_Saved(GetOutputDeviceTable())
    {
        MidiOutputTable& table = GetOutputDeviceTable();
        table = {};
        table.nCount = 2;
        // A definition holds a program set, a drum set and a mask of drum channels with bit n for
        // channel n: 0x0200 is channel 9 and 0x0002 channel 1, counted from 0.
        table.aRows[1].aDefinitions = {{}, {1, 7, 0x0200}, {0, 8, 0x0002}};
        // Row 5 is past the two ports present. If port 5 were read from here, program 0 would show
        // as 1 and the drum set as 10, which the fallback row would catch.
        table.aRows[5].aDefinitions = {{4, 10, 0}};
    }
    ~PortNames() override { GetOutputDeviceTable() = m_Saved; }

    MidiOutputTable m_Saved;
};

struct PortRow {
    const char* name;
    int port;
    int index;
    int program;
    std::string instrument; // LoadPortInstrumentName
    int drumSet;            // GetPortDrumSet
};

TEST_F(PortNames, LookupsGoThroughThePortsDefinition)
{
    // The last row needs two fallbacks: port -1 reads port 0, and bank 1 is beyond that port's
    // single default definition.
    const PortRow rows[] = {
        {"a port's default definition", 1, 0, 0, "Grand Piano", 7},
        {"a bank of its own", 1, 1, 0, "Acou Piano 1", 7},
        {"a bank beyond the port's reads its definition 0", 1, 9, 0, "Grand Piano", 7},
        {"a port beyond those present reads port 0", 5, 0, 0, "Grand Piano", 7},
        {"a negative port reads port 0", -1, 1, 127, "Gun Shot", 7},
    };
    for (const PortRow& row : rows) {
        SCOPED_TRACE(row.name);
        char name[64];
        const int length = LoadPortInstrumentName(name, sizeof name, row.program, row.port, row.index);
        // Built from the returned length, not up to the terminator, so a wrong length fails as
        // well.
        EXPECT_EQ(std::string(name, static_cast<std::size_t>(length)), row.instrument);
        EXPECT_EQ(GetPortDrumSet(row.port, row.index), row.drumSet);
    }
    char name[64];
    // Definition 2 of port 1 has drum set 8, which supplies the name of key 38.
    EXPECT_EQ(std::string(name, static_cast<std::size_t>(LoadPortDrumName(name, sizeof name, 38, 1, 2))),
              "Acou Snare");
}

} // namespace
