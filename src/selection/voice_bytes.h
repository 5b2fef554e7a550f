#pragma once
// What voice mode and the chord voice change share about a stem's voice
// byte (byte 19) and the markings' voice words, on the stave of cursor 0.

#include <cstdint>

// Both work on cursor 0's stave.
inline constexpr int kVoiceRow = 0;
// Byte 19 bit 6: a voice the user chose, kept apart from the one the
// program assigns (Default Voices takes it back).
inline constexpr std::uint8_t kUserVoice = 0x40;
// Byte 19 bit 7 is not the voice's and is kept.
inline constexpr std::uint8_t kOtherVoiceBits = 0x80;
// The marking type under which a tie's two records keep their voice word
// (bytes 20-21).
inline constexpr int kTieMarking = 19;
