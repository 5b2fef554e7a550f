#pragma once
// One MIDI output port as the timer library plays through it: a system
// device or a software synthesizer. The library opens a port before it
// sends to it and closes it when sound is switched off; it calls a port from
// one thread at a time.

#include <cstdint>
#include <string>

namespace platform
{

class IMidiOutput
{
public:
    virtual ~IMidiOutput() = default;
    // False when the device cannot be opened; the library then drops what it
    // would have sent there.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // One short message: the status byte in bits 0..7, data 1 in bits 8..15
    // and data 2 in bits 16..23; the status says how many data bytes count.
    // Only called while the port is open.
    virtual void Send(std::uint32_t message) = 0;
    // The name the device lists show.
    virtual std::string Name() const = 0;
};

} // namespace platform
