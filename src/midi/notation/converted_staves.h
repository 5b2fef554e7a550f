#pragma once
// Which staves a conversion makes: a one-track song split by channel gets a
// staff per channel it uses, any other song a staff per track, the first
// track (tempo, key and time signatures) included only when it holds notes
// itself. Drums on channel 10 get no staff: a track's notes on channel 10
// are left out and its other notes kept.

#include <cstdint>
#include <vector>

class CMidiContext;

struct ConvertedStaff {
    int track = 0;
    // The channel, or kAllButDrums for the track's notes but the drums'.
    std::uint32_t channelFilter = 0;
};

std::vector<ConvertedStaff> ConvertedStaves(const CMidiContext& doc, bool byChannel);
