// The song's timing: the time base from the file header, the current timing
// at a tick, and the tempo, time-signature, key-signature and SMPTE-offset
// events of track 0.

#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_sequence.h"

#include <algorithm>
#include <climits>

namespace
{

// The MIDI clocks (24 a quarter note) of one beat of denominator power
// `power`, the value other programs expect in a time signature's third byte.
int midiClocksPerBeat(int power)
{
    // The clamp keeps the shift count in range, and the outer max keeps the result above 0, which
    // the time-signature code below reads as "not given". Power 2 gives 96 >> 2 = 24 clocks, power
    // 3 gives 12.
    return std::max(96 >> std::clamp(power, 0, kMaxDenominatorPower), 1);
}

} // namespace

// An SMPTE division fixes the ticks of a second, any other division the ticks of a whole note.
// UpdateTimingAt later derives the other half from the tempo, so each branch sets up what that
// method takes as given.
void CMidiSequence::SetTimeBaseFromHeader(CMidiContext& ctx)
{
    const std::uint16_t division = m_Header.m_wDivision;
    ctx.m_bSmpte = (division & 0x8000) != 0;
    if (ctx.m_bSmpte) {
        ctx.SetTimerWholeNoteTicks(384);
        // The high byte is the frame rate, negated in two's complement. Division 0xE728 has 0xE7 =
        // -25, so 25 frames a second, and 0x28 = 40 ticks a frame, which makes a time base of
        // 1000.
        int fps = -static_cast<std::int8_t>(division >> 8);
        if (fps == 0)
            fps = 30;
        ctx.m_nFramesPerSecond = static_cast<std::int8_t>(fps);
        ctx.SetTimerTimeBase(static_cast<std::uint16_t>(fps * (division & 0xFF)));
        if (ctx.m_wFileTimeBase == 0)
            ctx.SetTimerTimeBase(192);
        return;
    }
    // Ticks per quarter above 16383 do not fit the 16-bit whole-note ticks;
    // they wrap as the stored value always did and fall back to 384 at 0.
    auto wholeNote = static_cast<std::uint16_t>((division & 0x7FFF) * 4);
    // Division 0 arrives here, and so does 16384, whose product 65536 wraps to 0. Division 480
    // gives 1920.
    if (wholeNote == 0)
        wholeNote = 384;
    ctx.SetTimerWholeNoteTicks(wholeNote);
    ctx.SetTimerTimeBase(192);
    ctx.m_nFramesPerSecond = 0;
}

// A tempo, numerator or denominator power of 0 asks for the value in force at `tick`. Results go
// to the context's current fields; a call for tick 0 also makes them the file-level values that
// later calls fall back on.
void CMidiSequence::UpdateTimingAt(CMidiContext& ctx, std::int32_t tick, std::uint32_t tempo,
                                   int numerator, int denominatorPower)
{
    if (tempo == 0)
        GetTempoAt(ctx, tempo, tick);
    if (tempo == 0)
        tempo = CMidiContext::kDefaultTempo;
    // The tempo is in microseconds a quarter note, so four make a whole note. The products below
    // need 64 bits: 3840 ticks times 1000000 already exceeds a signed 32-bit integer.
    const std::int64_t wholeNoteMicros = std::int64_t{tempo} * 4;
    if (ctx.m_bSmpte) {
        if (ctx.m_wTimeBase == 0)
            ctx.m_wTimeBase = ctx.m_wFileTimeBase;
        // Ticks a second times the length of a whole note in seconds, rounded to nearest. Time
        // base 1000 at tempo 500000 gives 2000.
        const std::int64_t ticks =
            (std::int64_t{ctx.m_wTimeBase} * wholeNoteMicros + 500000) / 1000000;
        ctx.m_wWholeNoteTicks =
            static_cast<std::uint16_t>(std::clamp<std::int64_t>(ticks, 1, 0xFFFF));
    } else {
        if (ctx.m_wWholeNoteTicks == 0)
            ctx.m_wWholeNoteTicks = ctx.m_wFileWholeNoteTicks;
        // Here the whole note's ticks are fixed and the ticks of a second follow the tempo: 1920
        // ticks in 2000000 microseconds give 960. The clamp to at least 1 matters because a stored
        // 0 counts as unset.
        const std::int64_t base =
            (std::int64_t{ctx.m_wWholeNoteTicks} * 1000000 + 500000) / wholeNoteMicros;
        ctx.m_wTimeBase = static_cast<std::uint16_t>(std::clamp<std::int64_t>(base, 1, 0xFFFF));
    }
    // One missing part replaces both, so a power of 0 passed in for a whole-note beat is looked up
    // too. The clocks and thirty-seconds are fetched only because the call returns them.
    if (numerator == 0 || denominatorPower == 0) {
        int clocks = 0;
        int thirtySeconds = 0;
        GetTimeSigAt(ctx, numerator, denominatorPower, clocks, thirtySeconds, tick);
    }
    ctx.m_bNumerator = static_cast<std::uint8_t>(numerator);
    ctx.m_bDenominatorPower =
        static_cast<std::uint8_t>(std::clamp(denominatorPower, 0, kMaxDenominatorPower));
    if (tick == 0) {
        ctx.m_wFileTimeBase = ctx.m_wTimeBase;
        ctx.m_wFileWholeNoteTicks = ctx.m_wWholeNoteTicks;
        ctx.m_bFileNumerator = ctx.m_bNumerator;
        ctx.m_bFileDenominatorPower = ctx.m_bDenominatorPower;
    }
}

// Inserts a tempo event into track 0. Without a track, or with a tempo too large for three bytes,
// it returns 0xFFFF, where the other inserts here return 0 for a missing track.
std::uint16_t CMidiSequence::InsertMetaAt(CMidiContext& ctx, std::uint32_t tempo, std::int32_t tick,
                                          bool forward, bool replace, std::uint16_t hint,
                                          std::uint8_t reference, bool notify)
{
    CMidiTrack* track = m_aTracks.empty() ? nullptr : m_aTracks.front().get();
    if (track == nullptr || tempo >= 0x1000000)
        return 0xFFFF;
    if (tempo == 0) {
        // Turns the current timing back into a tempo, the reverse of UpdateTimingAt: 1920 * 250000
        // / 960 = 500000.
        tempo = ctx.m_wTimeBase != 0
                    ? static_cast<std::uint32_t>(std::uint64_t{ctx.m_wWholeNoteTicks} * 250000 /
                                                 ctx.m_wTimeBase)
                    : CMidiContext::kDefaultTempo;
        tempo = std::min<std::uint32_t>(tempo, 0xFFFFFF);
    }
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(tempo >> 16),
                                   static_cast<std::uint8_t>(tempo >> 8),
                                   static_cast<std::uint8_t>(tempo)};
    CMetaEvent event(kMetaTempo, 3, bytes);
    event.SetTimeOffset(std::max(tick, 0));
    // Values below 4 mark the points of the tempo controller.
    if (tempo < 4) {
        event.SetBarOffset(-1);
        event.SetTempoPercentage(reference);
    }
    // No return may stand between this call and EndEditGroup, or the group would stay open.
    BeginEditGroup(ctx, nullptr, 0);
    const std::uint16_t h =
        event.InsertInTrack(ctx, *track, forward, replace, hint, 0, false, true);
    EndEditGroup(ctx, nullptr, 0);
    // Done before the notification, so that whoever handles it finds the measures already fitted.
    ctx.FitMeasuresToSongLength();
    if (notify)
        ctx.NotifyControls(kControlSongLength, 0);
    return h;
}

// A missing track or event leaves the four bytes at 0, and the defaults below turn them into 4/4
// with 24 clocks and 8 thirty-seconds a quarter.
void CMidiSequence::GetTimeSigAt(CMidiContext& ctx, int& numerator, int& denominatorPower,
                                 int& clocks, int& thirtySeconds, std::int32_t tick) const
{
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    CMidiTrack* track = m_aTracks.empty() ? nullptr : m_aTracks.front().get();
    if (track != nullptr) {
        const CMetaEvent probe(kMetaTimeSignature, 0, nullptr);
        const std::uint16_t h = probe.FindSame(ctx, *track, true, false, std::max(tick, 0), 0);
        if (const CMetaEvent* meta = AsMetaEvent(track->EventAt(h))) {
            for (std::uint32_t i = 0; i < 4; ++i)
                bytes[i] = meta->GetByte(i);
        }
    }
    numerator = bytes[0] != 0 ? bytes[0] : 4;
    int power = bytes[1];
    // Power 0 counts as missing only beside a numerator of 0: bytes 3, 0 mean 3/1, while 0, 0 mean
    // 4/4.
    if ((bytes[0] == 0 && bytes[1] == 0) || (power & 0x80))
        power = 2;
    denominatorPower = std::min(power, kMaxDenominatorPower);
    clocks = bytes[2] != 0 ? bytes[2] : midiClocksPerBeat(denominatorPower);
    thirtySeconds = bytes[3] != 0 ? bytes[3] : 8;
}

std::uint16_t CMidiSequence::InsertTimeSigAt(CMidiContext& ctx, int numerator, int denominatorPower,
                                             int clocks, int thirtySeconds, std::int32_t tick)
{
    CMidiTrack* track = m_aTracks.empty() ? nullptr : m_aTracks.front().get();
    if (track == nullptr)
        return 0;
    // Must precede the numerator's default, which would hide that both parts were missing. The
    // defaults match GetTimeSigAt: 0, 0 is stored as 4, 2, 24, 8 and 6, 3 as 6, 3, 12, 8.
    if ((denominatorPower & 0x80) || (numerator == 0 && denominatorPower == 0))
        denominatorPower = 2;
    if (numerator == 0)
        numerator = 4;
    denominatorPower = std::clamp(denominatorPower, 0, kMaxDenominatorPower);
    if (clocks == 0)
        clocks = midiClocksPerBeat(denominatorPower);
    if (thirtySeconds == 0)
        thirtySeconds = 8;
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(numerator), static_cast<std::uint8_t>(denominatorPower),
        static_cast<std::uint8_t>(clocks), static_cast<std::uint8_t>(thirtySeconds)};
    CMetaEvent event(kMetaTimeSignature, 4, bytes);
    event.SetTimeOffset(std::max(tick, 0));
    BeginEditGroup(ctx, nullptr, 0);
    const std::uint16_t h = event.InsertInTrack(ctx, *track, true, true, 0, 0, false, true);
    EndEditGroup(ctx, nullptr, 0);
    return h;
}

std::uint16_t CMidiSequence::InsertKeySig(CMidiContext& ctx, int key, int minor, std::int32_t tick)
{
    CMidiTrack* track = m_aTracks.empty() ? nullptr : m_aTracks.front().get();
    return track != nullptr ? track->InsertKeySig(ctx, key, minor, tick) : 0;
}

std::uint16_t CMidiSequence::SetInitialKey(CMidiContext& ctx, int key)
{
    CMidiTrack* track = m_aTracks.empty() ? nullptr : m_aTracks.front().get();
    return track != nullptr ? track->SetInitialKey(ctx, key) : 0;
}

// The offset goes to tick 0, with each part cut to its low 8 bits. Forward and replace are passed
// as true, as in InsertTimeSigAt.
std::uint16_t CMidiSequence::InsertSmpteOffset(CMidiContext& ctx, int hours, int minutes,
                                               int seconds, int frames, int fractions)
{
    CMidiTrack* track = m_aTracks.empty() ? nullptr : m_aTracks.front().get();
    if (track == nullptr)
        return 0;
    const std::uint8_t bytes[5] = {
        static_cast<std::uint8_t>(hours), static_cast<std::uint8_t>(minutes),
        static_cast<std::uint8_t>(seconds), static_cast<std::uint8_t>(frames),
        static_cast<std::uint8_t>(fractions)};
    CMetaEvent event(kMetaSmpteOffset, 5, bytes);
    event.SetTimeOffset(0);
    BeginEditGroup(ctx, nullptr, 0);
    const std::uint16_t h = event.InsertInTrack(ctx, *track, true, true, 0, 0, false, true);
    EndEditGroup(ctx, nullptr, 0);
    return h;
}
