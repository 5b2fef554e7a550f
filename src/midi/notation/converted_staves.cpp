/*
 * Builds the staff list from the channel masks: an entry per used channel when a single track is
 * split, otherwise entries in track order that share one filter.
 */
#include "midi/notation/converted_staves.h"

#include "midi/notation/note_streams.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"

namespace
{

constexpr int kChannels = 16;
constexpr std::uint32_t kNotationChannels = 0xFFFFu & ~(1u << kDrumChannel);

bool hasNotation(const CMidiTrack* track)
{
    return track != nullptr && (track->GetChannelMask() & kNotationChannels) != 0;
}

} // namespace

std::vector<ConvertedStaff> ConvertedStaves(const CMidiContext& doc, bool byChannel)
{
    const CMidiSequence& sequence = doc.GetSequence();
    const int tracks = sequence.GetTrackCount();
    std::vector<ConvertedStaff> staves;
    if (tracks == 1 && byChannel) {
        const std::uint32_t used = sequence.m_dwChannelMask & kNotationChannels;
        // Staves come in ascending channel order: a mask of 0x5 gives channels 0 and 2, and a song
        // of drums alone gives an empty list.
        for (int channel = 0; channel < kChannels; ++channel)
            if ((used & (1u << channel)) != 0)
                staves.push_back({0, static_cast<std::uint32_t>(channel)});
        return staves;
    }
    if (tracks == 1)
        return {{0, kAllButDrums}};
    if (hasNotation(sequence.GetTrackByNumber(0)))
        staves.push_back({0, kAllButDrums});
    // Later tracks are not tested as track 0 is, so one without notes still gets a staff.
    for (int n = 1; n < tracks; ++n)
        staves.push_back({n, kAllButDrums});
    return staves;
}
