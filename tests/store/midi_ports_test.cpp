/*
 * Checks how MIDI output ports and channels map onto the devices enabled in a 32-bit mask. Tables
 * drive single steps of the walk over port and channel pairs and both directions of the port and
 * device mapping, and one test follows the walk through a whole sweep. A port is an index among
 * the set bits, so mask 0b101 has ports 0 and 1.
 */
#include "store/midi_ports.h"

#include <gtest/gtest.h>

TEST(MidiPorts, OneOutputIsEnabledUntilTheApplicationSaysOtherwise)
{
    EXPECT_EQ(GetEnabledOutputMask(), 1u);
}

TEST(MidiPorts, StepPartChannelEdges)
{
    struct Row {
        const char* name;
        std::uint32_t mask;
        int port, channel, direction;
        int nextPort, nextChannel, nextDirection;
    };
    // Channel 9 is the drum channel. In the row with mask 0b101 two bits are set, so port 1 is the
    // last and channel 15 turns back to 14; counted by bit number, port 2 would still follow.
    const Row rows[] = {
        {"8 upwards skips the drum channel", 1, 0, 8, 1, 0, 10, 1},
        {"10 downwards skips the drum channel", 1, 0, 10, -1, 0, 8, -1},
        {"an ordinary step up", 1, 0, 3, 1, 0, 4, 1},
        {"past 15 the next enabled port begins at 0", 0b11, 0, 15, 1, 1, 0, 1},
        {"15 on the last enabled port turns round", 0b11, 1, 15, 1, 1, 14, -1},
        {"ports count enabled devices, not device numbers", 0b101, 1, 15, 1, 1, 14, -1},
        {"with one port, 15 turns round", 1, 0, 15, 1, 0, 14, -1},
        {"with no enabled output the walk stays on port 0", 0, 0, 15, 1, 0, 14, -1},
        {"before 0 the previous port continues at 15", 0b11, 1, 0, -1, 0, 15, -1},
        {"before 0 on port 0 the walk restarts upwards at 1", 0b11, 0, 0, -1, 0, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // StepPartChannel writes its results back into these three arguments, so the const row is
        // copied first.
        int port = row.port;
        int channel = row.channel;
        int direction = row.direction;
        StepPartChannel(row.mask, port, channel, direction);
        EXPECT_EQ(port, row.nextPort);
        EXPECT_EQ(channel, row.nextChannel);
        EXPECT_EQ(direction, row.nextDirection);
    }
}

TEST(MidiPorts, AWalkSweepsUpOverEveryNonDrumPairThenBackDown)
{
    const std::uint32_t mask = 0b1101; // three enabled devices: ports 0..2
    // Values the start can't produce, so the checks pass only if StepPartChannelStart sets all
    // three.
    int port = -1;
    int channel = -1;
    int direction = 0;
    StepPartChannelStart(port, channel, direction);
    EXPECT_EQ(port, 0);
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(direction, 1);
    int expectedPort = 0;
    int expectedChannel = 0;
    // The start is the first of 3 * 15 pairs, 15 being the 16 channels less the drum one, so 44
    // steps end on port 2, channel 15.
    for (int visited = 1; visited < 3 * 15; ++visited) {
        expectedChannel = expectedChannel == 8 ? 10 : expectedChannel + 1;
        if (expectedChannel == 16) {
            ++expectedPort;
            expectedChannel = 0;
        }
        StepPartChannel(mask, port, channel, direction);
        ASSERT_EQ(port, expectedPort) << "step " << visited;
        ASSERT_EQ(channel, expectedChannel) << "step " << visited;
    }
    EXPECT_EQ(port, 2);
    EXPECT_EQ(channel, 15);
    // Another 44 steps lead back. The first goes from 15 to 14 and flips the direction; one more
    // than 44 would turn upwards again.
    for (int back = 0; back < 3 * 15 - 1; ++back) {
        StepPartChannel(mask, port, channel, direction);
        ASSERT_NE(channel, 9);
        ASSERT_EQ(direction, -1);
    }
    EXPECT_EQ(port, 0);
    EXPECT_EQ(channel, 0);
}

TEST(MidiPorts, PortsAndDevices)
{
    struct Row {
        const char* name;
        std::uint32_t mask;
        int port;   // OutputPortToDevice(mask, port) == device
        int device; // and DeviceToOutputPort(mask, device) == portOfDevice
        int portOfDevice;
    };
    // Mask 0b1011 enables devices 0, 1 and 3. Port 7 falls back to device 3, whose own port is 2,
    // so the way back needs its own column.
    const Row rows[] = {
        {"first enabled device", 0b1011, 0, 0, 0},
        {"second", 0b1011, 1, 1, 1},
        {"a disabled device is skipped", 0b1011, 2, 3, 2},
        {"fewer enabled devices: the last enabled", 0b1011, 7, 3, 2},
        {"a negative port: the first enabled", 0b1010, -1, 1, 0},
        {"no enabled device gives device 0", 0, 3, 0, 0},
        {"the 32nd device", 0x80000001u, 1, 31, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OutputPortToDevice(row.mask, row.port), row.device);
        EXPECT_EQ(DeviceToOutputPort(row.mask, row.device), row.portOfDevice);
    }

    struct Disabled {
        const char* name;
        std::uint32_t mask;
        int device;
        int port;
    };
    // Under 0b1011, device 2 follows devices 0 and 1 and so shares port 1 with device 1. Device 40
    // lies past the mask's 32 bits and gets port 2, the last.
    const Disabled disabled[] = {
        {"a disabled device takes the port of the enabled one before it", 0b1011, 2, 1},
        {"never below 0", 0b1010, 0, 0},
        {"a device beyond the mask: the last port", 0b1011, 40, 2},
        {"a negative device", 0b1011, -3, 0},
    };
    for (const Disabled& row : disabled) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DeviceToOutputPort(row.mask, row.device), row.port);
    }
}
