#pragma once
// Output ports and the stepping of (port, channel) pairs over the enabled MIDI
// output devices.
//
// A port is the ordinal of a device among the enabled outputs (port 0 is the
// first enabled device); the mask has one bit per output device, bit 0 the
// first. Channel index 9 is the drum channel: stepping never lands on it. The
// functions are pure over the mask they are given; the store keeps the mask
// that the application last reported, so that the store's own operations can
// map and step ports without reaching into the MIDI layers above it.

#include <cstdint>

inline constexpr int kDrumChannel = 9;

// The enabled-output mask the store's operations use. Until the application
// reports its devices, one output is enabled (mask 1).
void SetEnabledOutputMask(std::uint32_t mask);
std::uint32_t GetEnabledOutputMask();

// Number of enabled output devices in the mask.
int EnabledOutputCount(std::uint32_t mask);

// Device index of the enabled device whose ordinal is `port`; the last enabled
// device when fewer are enabled; 0 when none is enabled. A negative port
// names the first enabled device.
int OutputPortToDevice(std::uint32_t mask, int port);

// The port of a device: the number of enabled devices before it, one less when
// the device itself is disabled, never below 0.
int DeviceToOutputPort(std::uint32_t mask, int device);

// Where a stepping starts: port 0, channel 0, direction +1.
void StepPartChannelStart(int& port, int& channel, int& direction);

// One step of the pair in its direction (+1 or -1). Channel 9 is stepped over
// both ways. Past channel 15 the next enabled port begins at channel 0; at
// the last enabled port the walk turns round (channel 14, direction -1).
// Before channel 0 the previous port continues at channel 15; at port 0 the
// walk turns round (channel 1, direction +1). Successive steps therefore
// sweep up over every non-drum pair of the enabled ports and back down.
void StepPartChannel(std::uint32_t mask, int& port, int& channel, int& direction);
