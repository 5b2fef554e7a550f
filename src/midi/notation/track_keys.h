#pragma once
// The key signatures of one track of the song being converted, read once:
// stage 1 of the conversion asks for the key in force at every measure of
// every staff, and each answer of the track itself walks its events from
// the first. The track must not change while the object is used.

#include <cstdint>
#include <utility>
#include <vector>

class CMidiTrack;

class CTrackKeys
{
public:
    explicit CTrackKeys(const CMidiTrack& track);
    // The key at `tick` as CMidiTrack::GetKeySigAt reads it: that of the
    // last key-signature meta at or before the tick (a negative tick counts
    // as 0), its first byte as sharps (> 0) or flats (< 0); 0 when there is
    // none or that meta is not two bytes long.
    int KeyAt(std::int32_t tick) const;

private:
    // Each key-signature meta in the track's order: its tick and key.
    std::vector<std::pair<std::int32_t, int>> m_changes;
};
