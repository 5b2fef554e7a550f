#pragma once
// Numbers that several parts of the MIDI document share: the message that
// tells the score view to draw the notes it queued, the codes of the
// console's notifications, and the console's columns of a key's settings.

#include <cstdint>

namespace playback
{

inline constexpr std::uint32_t kDrawQueuedNotes = 0x605;

inline constexpr int kControlTransport = 12; // the transport state changed
inline constexpr int kControlStopped = 17;   // the player stopped

inline constexpr int kProgramColumn = 7;
inline constexpr int kVolumeColumns[2] = {10, 11};
inline constexpr int kPanColumns[2] = {12, 13};

} // namespace playback
