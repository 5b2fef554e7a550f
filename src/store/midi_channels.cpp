/*
 * Hands out MIDI port and channel pairs to voices and keeps the bookkeeping in the score context
 * in step with them. A walk steps through the pairs looking for one with a usage of 0, and its
 * position is stored between calls as the next proposal. New pairs are given through setPair,
 * which updates usage and the solo pair and then copies the settings of another voice on the same
 * pair. AssignMidiChannels joins the two: it clears the pairs of idle voices, then walks on for
 * each used voice that has none.
 */
#include "midi_channels.h"

#include "midi_ports.h"
#include "part_voice_access.h"
#include "used_voices.h"

#include <algorithm>

namespace
{

// Longer than any round trip of the walk, which sweeps the non-drum pairs of
// at most 32 ports up and down.
constexpr int kWalkLimit = 4 * kMidiPorts * kMidiChannels;

struct Walk {
    int m_nPort;
    int m_nChannel;
    int m_nDirection;
};

// Counts as at least one port even when no output is enabled, so a proposal on port 0 remains
// possible.
int proposalPorts(std::uint32_t mask)
{
    return std::clamp(EnabledOutputCount(mask), 1, kMidiPorts);
}

// Indexes the usage table unchecked, so a stored walk has to pass onWalk first.
bool isFree(const MidiBookkeeping& midi, const Walk& walk)
{
    return midi.m_abUsage[walk.m_nPort][walk.m_nChannel] == 0;
}

// Whether the stored proposal is one the walk can stand on.
bool onWalk(const Walk& walk, std::uint32_t mask)
{
    // A direction of 0 is refused too; AssignMidiChannels stores one to make the walk begin
    // afresh.
    return (walk.m_nDirection == 1 || walk.m_nDirection == -1) && walk.m_nPort >= 0 &&
           walk.m_nPort < proposalPorts(mask) && walk.m_nChannel >= 0 &&
           walk.m_nChannel < kMidiChannels && walk.m_nChannel != kDrumChannel;
}

// Steps on to the next free pair; when the walk comes back to where it began
// it stops there. Returns whether it stands on a free pair.
bool stepToFree(const MidiBookkeeping& midi, std::uint32_t mask, Walk& walk)
{
    const int startPort = walk.m_nPort;
    const int startChannel = walk.m_nChannel;
    for (int i = 0; i < kWalkLimit; ++i) {
        // Steps before it tests, so the pair it starts on is considered last. If that pair is free
        // and no other is, the walk ends there with true.
        StepPartChannel(mask, walk.m_nPort, walk.m_nChannel, walk.m_nDirection);
        if (isFree(midi, walk))
            return true;
        if (walk.m_nPort == startPort && walk.m_nChannel == startChannel)
            return false;
    }
    return false;
}

void storeWalk(MidiBookkeeping& midi, const Walk& walk)
{
    midi.m_bNextPort = static_cast<std::uint8_t>(walk.m_nPort);
    midi.m_bNextChannel = static_cast<std::uint8_t>(walk.m_nChannel);
    midi.m_nStep = static_cast<std::int16_t>(walk.m_nDirection);
}

Walk storedWalk(const MidiBookkeeping& midi)
{
    return {midi.m_bNextPort, midi.m_bNextChannel, midi.m_nStep};
}

// Gives one voice a pair (already a port, not a device index); see
// SetVoiceMidiChannel. Returns whether the pair changed.
bool setPair(ScoreContext* context, int scorePart, VoiceMidi& voice, int part, int v, int port,
             int channel)
{
    if (voice.m_bPort == port && voice.m_bChannel == channel)
        return false;
    MidiBookkeeping& midi = context->m_Midi;
    // The order matters: usage and the solo pair are looked up by the pair the voice still holds,
    // so both must be settled before the fields below are overwritten. Only voices in use are
    // counted.
    if (voice.m_bInUse != 0)
        DropPairUse(midi, voice);
    if (IsSoloPairOf(midi, voice))
        ClearSoloPair(midi);
    voice.m_bPort = static_cast<std::uint8_t>(port);
    voice.m_bChannel = static_cast<std::uint8_t>(channel);
    if (voice.m_bInUse != 0)
        AddPairUse(midi, voice);
    // Taking a pair away leaves the voice's settings alone, as there is no pair to match.
    if (HasPair(voice))
        AdoptSamePairSettings(context, scorePart, part, v);
    return true;
}

} // namespace

int SetVoiceMidiChannel(ScoreContext* context, int cursor, int part, int voice, int port,
                        int channel, int raw)
{
    int scorePart = -1;
    ScorePart* selected = RangeScorePart(context, cursor, part, &scorePart);
    VoiceRange range{};
    if (selected == nullptr || !ResolveVoiceRange(selected->m_aMidi[part], voice, range))
        return 0;
    // Both numbers are stored in a byte, where 256 would turn into 0.
    if (port < 0 || port > 255 || channel < 0 || channel > 255)
        return 0;
    // Unless `raw` is set, the port is a device index and needs converting; kNoAssignment is a
    // marker, not a device, and passes through.
    if (raw == 0 && port != kNoAssignment)
        port = DeviceToOutputPort(GetEnabledOutputMask(), port);
    int changed = 0;
    for (int v = range.m_nFirst; v <= range.m_nLast; ++v)
        if (setPair(context, scorePart, selected->m_aMidi[part][v], part, v, port, channel))
            changed = 1;
    return changed;
}

int AdoptSamePairSettings(ScoreContext* context, int scorePart, int part, int voice)
{
    if (part < 0 || part >= kMaxParts || voice < 0 || voice >= kVoicesPerPart)
        return 0;
    // The lock is held through the whole search, because `target` points into this score part.
    LockedScorePart own(context, scorePart);
    if (own.Get() == nullptr)
        return 0;
    VoiceMidi& target = own.Get()->m_aMidi[part][voice];
    if (!HasPair(target))
        return 0;
    return ForEachScorePart(context,
                            [&](int, ScorePart& candidate) {
                                for (auto& voices : candidate.m_aMidi) {
                                    for (const VoiceMidi& other : voices) {
                                        // The voice itself is skipped by address, as it would
                                        // otherwise match its own pair. The first match wins and
                                        // ends the search, and voices not in use count as matches
                                        // too.
                                        if (&other == &target || !SamePair(other, target))
                                            continue;
                                        CopyVoiceSettings(target, other);
                                        return true;
                                    }
                                }
                                return false;
                            })
               ? 1
               : 0;
}

int FirstFreeMidiChannel(ScoreContext* context, int* port, int* channel)
{
    if (context == nullptr)
        return 0;
    const std::uint32_t mask = GetEnabledOutputMask();
    MidiBookkeeping& midi = context->m_Midi;
    Walk walk{};
    StepPartChannelStart(walk.m_nPort, walk.m_nChannel, walk.m_nDirection);
    // When no pair is free the walk is put back on the start pair, which is then proposed although
    // it is taken. The function still returns 1.
    if (!isFree(midi, walk) && !stepToFree(midi, mask, walk))
        StepPartChannelStart(walk.m_nPort, walk.m_nChannel, walk.m_nDirection);
    // The stored position is the proposed pair itself, so a following NextFreeMidiChannel gives
    // the same pair while it stays free.
    storeWalk(midi, walk);
    if (port != nullptr)
        *port = walk.m_nPort;
    if (channel != nullptr)
        *channel = walk.m_nChannel;
    return 1;
}

int NextFreeMidiChannel(ScoreContext* context, int* port, int* channel)
{
    if (context == nullptr)
        return 0;
    const std::uint32_t mask = GetEnabledOutputMask();
    MidiBookkeeping& midi = context->m_Midi;
    Walk walk = storedWalk(midi);
    // The stored pair may have become invalid or been taken since the last call, so it is tested
    // again before it is given out.
    if (!onWalk(walk, mask)) {
        FirstFreeMidiChannel(context, nullptr, nullptr);
        walk = storedWalk(midi);
    } else if (!isFree(midi, walk)) {
        stepToFree(midi, mask, walk);
    }
    if (port != nullptr)
        *port = walk.m_nPort;
    if (channel != nullptr)
        *channel = walk.m_nChannel;
    // Handing out a pair does not mark it as used, so the walk moves on now to keep the next call
    // from proposing it again while others are free.
    stepToFree(midi, mask, walk);
    storeWalk(midi, walk);
    return 1;
}

int AssignMidiChannels(ScoreContext* context)
{
    if (context == nullptr)
        return 0;
    MidiBookkeeping& midi = context->m_Midi;
    midi.m_bNextPort = 0;
    midi.m_bNextChannel = 0;
    // A step of 0 fails onWalk, so the first NextFreeMidiChannel below restarts from the
    // beginning.
    midi.m_nStep = 0;
    ClearSoloPair(midi);
    // All stale pairs go first, so that no voice given a pair below adopts the
    // settings of a voice that is about to lose the same pair.
    ForEachScorePart(context, [](int, ScorePart& scorePart) {
        for (auto& voices : scorePart.m_aMidi) {
            for (VoiceMidi& voice : voices) {
                // Voices in use keep their pairs, and so does any voice on the drum channel, which
                // the walk never proposes.
                if (voice.m_bInUse != 0 || voice.m_bChannel == kDrumChannel)
                    continue;
                // Written directly, not through setPair: idle voices have no usage to drop, and
                // the solo pair is already cleared.
                voice.m_bPort = kNoAssignment;
                voice.m_bChannel = kNoAssignment;
            }
        }
        return false;
    });
    ForEachScorePart(context, [context](int index, ScorePart& scorePart) {
        UsedVoiceTable used;
        CollectUsedVoices(scorePart, used);
        for (int p = 0; p < MasterPartCount(scorePart.m_Master); ++p) {
            for (int v = 0; v < kVoicesPerPart; ++v) {
                VoiceMidi& voice = scorePart.m_aMidi[p][v];
                // Voices that kept their pair in the first pass are left as they are.
                if (used[p][v] == 0 || HasPair(voice))
                    continue;
                int port = 0;
                int channel = 0;
                NextFreeMidiChannel(context, &port, &channel);
                // Usage rises only for voices marked in use; for the others it is the walk's
                // moving on that spreads them over different pairs.
                setPair(context, index, voice, p, v, port, channel);
            }
        }
        return false;
    });
    return 1;
}
