#pragma once
// The playback tables of the program's "VOVDocument" block
// (vov_document_block.h): the volume of each dynamics mark kind, the tempo
// of each tempo-word kind, and the amounts new performance marks take.
// The score-to-MIDI conversion reads them for every note, so the getters
// are plain reads of the block: no lock, no settings lookup. UI thread only.
//
// The block comes from the user's settings file, so a volume may hold any
// byte; it reaches a MIDI data byte (a velocity or a controller-7 volume),
// which takes 0..127 only. Volumes are held to that range where they are
// read and where they are set.

#include "platform/vov_document_block.h"

#include <algorithm>
#include <array>
#include <cstdint>

inline constexpr int kDynamicsKinds = 16;       // dynamics mark kinds 0..15
inline constexpr int kTempoWordKinds = 8;       // tempo-word kinds 1..8
inline constexpr int kMidiDataMax = 127;        // the largest MIDI data byte
inline constexpr int kOtherDynamicsVolume = 85; // a kind outside the table
inline constexpr int kOtherTempoWordBpm = 120;  // a kind outside the table
inline constexpr int kTempoWordBpmStep = 30;    // built-in tempo: kind x 30 bpm

inline constexpr std::size_t kDynamicsVolumeByte = 57; // bytes 57..72
inline constexpr std::size_t kTempoWordByte = 74;      // 16-bit words 74..89
inline constexpr std::size_t kMarkingValueByte = 99;   // byte 19 of new slurs and hairpins
inline constexpr std::size_t kStaccatoByte = 104;
inline constexpr std::size_t kTenutoByte = 105;
inline constexpr std::size_t kFermataByte = 106;
inline constexpr std::size_t kAccentByte = 107;

// The volumes the program ships with, by dynamics kind: 1 and 2 are the
// crescendo and diminuendo words, 11 and 12 the accents of one chord.
inline constexpr std::array<std::uint8_t, kDynamicsKinds> kBuiltInDynamicsVolumes = {
    0, 0, 0, 45, 55, 65, 75, 85, 95, 105, 115, 110, 110, 35, 125, 80};

inline int ClampMidiData(int value)
{
    return std::clamp(value, 0, kMidiDataMax);
}

// The volume of a dynamics mark kind: the table's for 0..15, else 85.
inline int GetDynamicsVelocity(int kind)
{
    if (kind < 0 || kind >= kDynamicsKinds)
        return kOtherDynamicsVolume;
    return ClampMidiData(g_VovDocBlock.Byte(kDynamicsVolumeByte + static_cast<std::size_t>(kind)));
}
// The built-in volume of a kind: the shipped table's for 0..15, else 85.
inline int GetDefaultDynamicsVelocity(int kind)
{
    return kind >= 0 && kind < kDynamicsKinds
               ? kBuiltInDynamicsVolumes[static_cast<std::size_t>(kind)]
               : kOtherDynamicsVolume;
}
// Stores the volume of a kind 0..15 (held to 0..127); other kinds change
// nothing.
void SetDynamicsVelocity(int kind, int value);

// The tempo of a tempo-word kind in beats per minute: the table's for 1..8,
// else 120.
inline int GetTempoMarkBpm(int kind)
{
    if (kind < 1 || kind > kTempoWordKinds)
        return kOtherTempoWordBpm;
    return g_VovDocBlock.Word(kTempoWordByte + 2 * static_cast<std::size_t>(kind - 1));
}
// The built-in tempo of a kind: kind x 30 for 1..8, else 120.
inline int GetTempoMarkDefaultBpm(int kind)
{
    return kind >= 1 && kind <= kTempoWordKinds ? kind * kTempoWordBpmStep : kOtherTempoWordBpm;
}
// Stores the tempo of a kind 1..8; other kinds change nothing.
void SetTempoMarkBpm(int kind, int bpm);

// What new marks take: the value of a new slur's or hairpin's byte 19, and
// the performance amounts of new staccato, tenuto, fermata and accent marks.
inline std::uint8_t GetDefaultMarkingValue()
{
    return g_VovDocBlock.Byte(kMarkingValueByte);
}
inline std::uint8_t GetDefaultStaccato()
{
    return g_VovDocBlock.Byte(kStaccatoByte);
}
inline std::uint8_t GetDefaultTenuto()
{
    return g_VovDocBlock.Byte(kTenutoByte);
}
inline std::uint8_t GetDefaultFermata()
{
    return g_VovDocBlock.Byte(kFermataByte);
}
inline std::uint8_t GetDefaultAccent()
{
    return g_VovDocBlock.Byte(kAccentByte);
}
