// The channel settings of a MIDI document: resetting them, sending the
// channel setup to the outputs, solo and mute, and moving tracks off ports
// that are not enabled.

#include "midi/playback/mid_doc.h"

#include "midi/playback/midi_device_masks.h"
#include "midi/playback/playback_codes.h"
#include "midi/sequence/channel_events.h"

#include <bitset>
#include <stdexcept>

namespace
{

// Read as a key this would be port 15, channel 15; SendChannelSetup passes over it.
constexpr std::uint16_t kNoChannelKey = 0xFF;
constexpr std::uint8_t kMutedFlag = CMidiChannelSettings::kMuted;
constexpr int kMaxPort = 31;
// Bits 4 to 10 of a channel map word; the low four bits hold the channel.
constexpr std::uint16_t kPortBits = 0x07F0;

using playback::kPanColumns;
using playback::kProgramColumn;
using playback::kVolumeColumns;
// The console's columns of all of a key's settings.
constexpr int kAllColumns[2] = {2, 14};

// Packs the port into bits 24 to 28 and the channel into the low four bits of the status byte, so
// `message` must come with those bits clear. Key 0x23 with 0x7BB0 gives 0x02007BB3: port 2,
// channel 3.
std::uint32_t channelWord(std::uint16_t key, std::uint32_t message)
{
    return static_cast<std::uint32_t>(key >> 4 & 0x1F) << 24 | message | (key & 0x0F);
}

// Calls visit(port) for each port of the output mask byte, up to its highest
// set bit.
template <typename Visit> void forEachEnabledPort(Visit visit)
{
    const std::uint8_t mask = GetOutputMaskByte();
    // The shifted mask reaches zero after the highest set bit: mask 0x05 visits ports 0 and 2 and
    // stops at 3.
    for (int port = 0; port <= kMaxPort && (mask >> port) != 0; ++port) {
        if ((mask >> port) & 1)
            visit(port);
    }
}

int lowestEnabledPort()
{
    const std::uint8_t mask = GetOutputMaskByte();
    for (int port = 0; port < 8; ++port) {
        if ((mask >> port) & 1)
            return port;
    }
    // No output is enabled; RemapTrackPorts treats a negative port as nothing to do.
    return -1;
}

} // namespace

void CMidDoc::ResetPartSettings(bool keep)
{
    MakeCurrent();
    SendTimerMessage(0x86000000u, 0);
    // Runs while the entries still carry their flags: a program not marked as set is looked up
    // here and then survives the reset below, as does a transposition read from the score.
    SendChannelSetup(0, true, keep);
    SendTimerMessage(0x86000000u, 0);
    const bool keepTranspositions = keep && IsBound();
    // Each entry is replaced by a default one, and just the program and, for a bound document with
    // `keep`, the transposition are carried over.
    for (CMidiChannelSettings& entry : m_aChannelSettings) {
        CMidiChannelSettings reset;
        reset.bProgram = entry.bProgram;
        if (keepTranspositions)
            reset.chTranspose = entry.chTranspose;
        entry = reset;
    }
    m_wSoloKey = kNoKey;
    RefreshConsoleKey(kNoKey, kAllColumns[0], kAllColumns[1]);
}

int CMidDoc::SendChannelSetup(std::int32_t tick, bool force, bool fromScore)
{
    MakeCurrent();
    // INT_MAX asks for the current play position; if that is INT_MAX too, the setup is made for
    // tick 0.
    if (tick == INT_MAX)
        tick = m_nPlayPosition == INT_MAX ? 0 : m_nPlayPosition;
    CMidiSequence& sequence = GetSequence();
    // Several tracks can share a key. The first one in track order sets it up and later ones are
    // skipped, so the transposition comes from that first track's part.
    std::bitset<kChannelKeys> done;
    for (int slot = sequence.GetFirstTrackIndex(); slot != CMidiSequence::kNoTrack;
         slot = sequence.GetNextTrackIndex(slot)) {
        CMidiTrack& track = *sequence.GetTrackBySlot(slot);
        for (int channel = 0; channel < 16; ++channel) {
            if (!((track.GetChannelMask() >> channel) & 1))
                continue;
            // The low 11 bits are the key, seven for the port and four for the channel. The range
            // test that follows keeps it inside both the bitset and the settings array.
            const auto key = static_cast<std::uint16_t>(track.GetChannelMapEntry(channel) & 0x7FF);
            if (key == kNoChannelKey || key >= kChannelKeys || done[key])
                continue;
            done[key] = true;
            CMidiChannelSettings& entry = m_aChannelSettings[key];

            // Score parts are consulted for a setup at the start of a bound document; at any other
            // tick the transposition stays as it is.
            if (IsBound() && tick == 0) {
                // The low byte of the voice pair is the part, and 0xFF means none, which gives a
                // transposition of 0 below.
                const int part = track.GetVoicePair(channel) & 0xFF;
                int scorePart = 0;
                int voice = 0;
                TrackToPartVoice(slot, scorePart, voice);
                if (part != 0xFF && scorePart >= 0 && scorePart <= 254 && voice >= 0 &&
                    voice <= 254)
                    SelectWorkScorePart(scorePart);
                if (fromScore)
                    entry.chTranspose =
                        static_cast<std::int8_t>(part == 0xFF ? 0 : GetPartTransposition(part));
            }

            // A setting flagged as set is neither looked up nor sent again, not even with `force`.
            // The same holds for volume and pan below.
            if (!(entry.bFlags & CMidiChannelSettings::kProgramSet)) {
                const CProgramEvent* found =
                    AsProgramEvent(sequence.FindProgramChangeAt(*this, key, tick));
                const std::uint8_t program = found != nullptr ? found->GetData1() : 0;
                // Without `force`, a message goes out just for a value that differs from the
                // stored one, so repeated setups stay quiet.
                if (program != entry.bProgram || force) {
                    entry.bProgram = program;
                    RefreshConsoleKey(key, kProgramColumn, kProgramColumn);
                    // All notes off, controller 123, goes ahead of the program change on the same
                    // channel.
                    SendTimerMessage(channelWord(key, 0x7BB0), 0);
                    // Program 40 on key 0x12 gives 0x010028C2: port 1, data byte 0x28, status
                    // 0xC2.
                    SendTimerMessage(channelWord(key, std::uint32_t{program} << 8 | 0xC0), 0);
                }
            }
            if (!(entry.bFlags & CMidiChannelSettings::kVolumeSet)) {
                const CControlEvent* found =
                    AsControlEvent(sequence.FindControlChangeAt(*this, 7, key, tick));
                // A channel without a volume event up to the tick gets 100. On key 0x03 that is
                // sent as 0x006407B3.
                const std::uint8_t volume = found != nullptr ? found->GetData2() : 100;
                if (volume != entry.bVolume || force) {
                    entry.bVolume = volume;
                    RefreshConsoleKey(key, kVolumeColumns[0], kVolumeColumns[1]);
                    SendTimerMessage(channelWord(key, std::uint32_t{volume} << 16 | 0x07B0), 0);
                }
            }
            if (!(entry.bFlags & CMidiChannelSettings::kPanSet)) {
                const CControlEvent* found =
                    AsControlEvent(sequence.FindControlChangeAt(*this, 10, key, tick));
                // 64 is the centre of the pan range, used when no pan event is found.
                const std::uint8_t pan = found != nullptr ? found->GetData2() : 64;
                if (pan != entry.bPan || force) {
                    entry.bPan = pan;
                    RefreshConsoleKey(key, kPanColumns[0], kPanColumns[1]);
                    SendTimerMessage(channelWord(key, std::uint32_t{pan} << 16 | 0x0AB0), 0);
                }
            }
        }
    }
    return 1;
}

// ---- Solo and mute ----------------------------------------------------------------

void CMidDoc::Solo(std::uint16_t key)
{
    MakeCurrent();
    forEachEnabledPort([&](int port) {
        for (int channel = 0; channel < 16; ++channel) {
            const auto k = static_cast<std::uint16_t>(port << 4 | channel);
            CMidiChannelSettings& entry = m_aChannelSettings[k];
            // The soloed key loses its mute flag and the others on enabled ports gain it; the
            // remaining flag bits are kept. Mutes set before the solo are therefore not
            // remembered.
            entry.bFlags = static_cast<std::uint8_t>(
                k == key ? entry.bFlags & ~kMutedFlag : entry.bFlags | kMutedFlag);
            SendTimerMessage(channelWord(k, 0x7BB0), 0);
            // The key sits from bit 12 up and the flags fill the low byte, so key 0x21 contributes
            // 0x21000.
            SendTimerMessage(0x81000000u | std::uint32_t{k} << 12 | entry.bFlags, 0);
        }
    });
    m_wSoloKey = key;
}

void CMidDoc::Unsolo()
{
    MakeCurrent();
    forEachEnabledPort([&](int port) {
        for (int channel = 0; channel < 16; ++channel) {
            const auto k = static_cast<std::uint16_t>(port << 4 | channel);
            CMidiChannelSettings& entry = m_aChannelSettings[k];
            // Clears the mute of each key on the enabled ports, including one that was muted
            // without a solo.
            entry.bFlags = static_cast<std::uint8_t>(entry.bFlags & ~kMutedFlag);
            SendTimerMessage(0x81000000u | std::uint32_t{k} << 12 | entry.bFlags, 0);
        }
    });
    m_wSoloKey = kNoKey;
}

// Works the solo key out again from the mute flags instead of relying on the stored one, since the
// flags or the enabled ports may have changed.
std::uint16_t CMidDoc::GetSoloKey()
{
    std::uint16_t found = kNoKey;
    int unmuted = 0;
    forEachEnabledPort([&](int port) {
        for (int channel = 0; channel < 16; ++channel) {
            const auto k = static_cast<std::uint16_t>(port << 4 | channel);
            if (!(m_aChannelSettings[k].bFlags & kMutedFlag)) {
                found = k;
                ++unmuted;
            }
        }
    });
    // Exactly one unmuted key counts as a solo. None, or two and more, gives kNoKey.
    m_wSoloKey = unmuted == 1 ? found : kNoKey;
    return m_wSoloKey;
}

// ---- Ports ------------------------------------------------------------------------

void CMidDoc::RemapTrackPorts(int track, int port)
{
    // With no output enabled there is nowhere to move a track, so its map is left alone.
    const std::uint8_t mask = GetOutputMaskByte();
    if (mask == 0)
        return;
    // 0xFF asks for the lowest enabled port. A port given outright is checked for range but not
    // against the mask.
    if (port == 0xFF)
        port = lowestEnabledPort();
    // A key holds 7 port bits but there are settings for ports 0..31 only.
    if (port < 0 || port > kMaxPort)
        return;
    CMidiTrack* target = nullptr;
    try {
        target = GetSequence().GetTrackBySlot(track);
    } catch (const std::out_of_range&) {
        return;
    }
    if (target == nullptr)
        return;
    for (int channel = 0; channel < 16; ++channel) {
        const std::uint16_t word = target->GetChannelMapEntry(channel);
        const int current = (word & kPortBits) >> 4;
        // The mask has bits for ports 0 to 7, so an entry on a higher port counts as not enabled
        // and is moved.
        if (current < 8 && ((mask >> current) & 1))
            continue;
        // The channel and the bits above the port are kept: with port 0 as target, 0x0035 becomes
        // 0x0005.
        target->SetChannelMapEntry(
            channel, static_cast<std::uint16_t>((word & ~kPortBits) | port << 4));
    }
}

void CMidDoc::RemapDisabledPorts()
{
    const CMidiSequence& sequence = GetSequence();
    for (int slot = sequence.GetFirstTrackIndex(); slot != CMidiSequence::kNoTrack;
         slot = sequence.GetNextTrackIndex(slot))
        RemapTrackPorts(slot, 0xFF);
}

// Counts channel entries, not tracks: a track with two used channels mapped to the key adds 2.
int CMidDoc::CountKeyUsers(std::uint16_t key) const
{
    const CMidiSequence& sequence = GetSequence();
    int users = 0;
    for (int slot = sequence.GetFirstTrackIndex(); slot != CMidiSequence::kNoTrack;
         slot = sequence.GetNextTrackIndex(slot)) {
        const CMidiTrack& track = *sequence.GetTrackBySlot(slot);
        for (int channel = 0; channel < 16; ++channel) {
            if (((track.GetChannelMask() >> channel) & 1) &&
                (track.GetChannelMapEntry(channel) & 0x7FF) == key)
                ++users;
        }
    }
    return users;
}
