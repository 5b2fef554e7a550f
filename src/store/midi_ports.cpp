/*
 * Converts between device bits and port ordinals by counting set bits, and walks (port, channel)
 * pairs up and down the enabled outputs. The stored mask is the only state here; the walk lives in
 * the caller's three variables, which StepPartChannelStart must set before the first step.
 */
#include "midi_ports.h"

#include <bit>

namespace
{

constexpr int kMaskBits = 32;
constexpr int kLastChannel = 15;

std::uint32_t g_dwEnabledOutputs = 1;

} // namespace

void SetEnabledOutputMask(std::uint32_t mask)
{
    g_dwEnabledOutputs = mask;
}

std::uint32_t GetEnabledOutputMask()
{
    return g_dwEnabledOutputs;
}

int EnabledOutputCount(std::uint32_t mask)
{
    return std::popcount(mask);
}

int OutputPortToDevice(std::uint32_t mask, int port)
{
    int last = 0;
    int ordinal = 0;
    for (int device = 0; device < kMaskBits; ++device) {
        if ((mask >> device & 1u) == 0)
            continue;
        // With mask 0b1010, port 1 gives device 3; port 5 is never reached and falls through to
        // the last enabled device, also 3.
        if (ordinal >= port)
            return device;
        last = device;
        ++ordinal;
    }
    return last;
}

int DeviceToOutputPort(std::uint32_t mask, int device)
{
    if (device <= 0)
        return 0;
    const bool enabled = device < kMaskBits && (mask >> device & 1u) != 0;
    // Shifting by 32 or more is undefined, so a device past the mask counts all its bits. With
    // mask 0b1010, device 3 has one enabled device below it and gives port 1; disabled device 2
    // gives 1 - 1 = 0.
    const std::uint32_t below = device < kMaskBits ? mask & ((1u << device) - 1u) : mask;
    const int port = std::popcount(below) - (enabled ? 0 : 1);
    return port < 0 ? 0 : port;
}

void StepPartChannelStart(int& port, int& channel, int& direction)
{
    port = 0;
    channel = 0;
    direction = 1;
}

void StepPartChannel(std::uint32_t mask, int& port, int& channel, int& direction)
{
    int next = channel + direction;
    if (next == kDrumChannel)
        next += direction;
    if (next < 0) {
        if (port > 0) {
            --port;
            channel = kLastChannel;
        } else {
            channel = 1;
            direction = 1;
        }
        return;
    }
    if (next <= kLastChannel) {
        channel = next;
        return;
    }
    if (port < EnabledOutputCount(mask) - 1) {
        ++port;
        channel = 0;
    } else {
        // Turning at 14 keeps channel 15 from coming twice in a row: 14, 15, 14. An empty mask
        // also turns here, so the walk stays on port 0.
        channel = kLastChannel - 1;
        direction = -1;
    }
}
