#pragma once
// One MIDI output port as the timer library plays through it: a system
// device or a software synthesizer. The library opens a port before it
// sends to it and closes it when sound is switched off; it releases it when
// the output mask drops it. It calls a port from one thread at a time.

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
    // Why the last Open failed, in the device's words; empty when it did not.
    virtual std::string OpenError() const { return {}; }
    // The port's left and right volumes (0..127, 80 at first), for a device
    // that scales its own sound by them.
    virtual void SetVolume(int /*left*/, int /*right*/) {}
    // Whether the device has a volume of its own for each side, which
    // commands 0x83 and 0x84 set apart.
    virtual bool HasSideVolumes() const { return false; }
    // The output mask dropped the port: a device that keeps a stream open
    // across Close lets it go.
    virtual void Release() {}
};

} // namespace platform
