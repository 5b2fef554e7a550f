#pragma once
// A window that messages are posted to: the timer library posts its playback
// messages to one, and a MIDI document posts its display messages to the
// score view through one. Post only queues the message for the window's own
// thread; it may be called from any thread and must not wait for the window.
//
// The application queues each message to its main frame (or view); tests
// drain a queue of their own.

#include <cstdint>

namespace platform
{

class IMessageTarget
{
public:
    virtual ~IMessageTarget() = default;
    virtual void Post(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) = 0;
};

} // namespace platform
